// The manual pages quilledit(1) and quillview(1) as installed: man renders
// them without a warning, and the editor's tells where its files live, every
// setting with its default, how 8-bit files are read and what its errors say.

#include "InstalledFiles.h"
#include "TestText.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using quillery::test::installDir;
using quillery::test::installedPrograms;
using quillery::test::manualPagePath;
using quillery::test::runTool;
using quillery::test::text;
using quillery::test::ToolRun;

// The environment of a reader's terminal: 80 columns, UTF-8.
QProcessEnvironment readerEnvironment()
{
    // Starting from the system environment keeps PATH and the rest, so the tools are still found;
    // insert replaces a value that is already set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    // LC_ALL outranks LANG and the other LC_ variables, so the output is UTF-8 on any machine, as
    // renderedSections decodes it.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // MANPAGER outranks PAGER in man, so both go: the tester's own pager must not shape the
    // output.
    environment.remove(QStringLiteral("MANPAGER"));
    environment.remove(QStringLiteral("PAGER"));
    return environment;
}

// The page as man shows it, its sections by their headings, each section's
// text with one blank between words.
QMap<QString, QString> renderedSections(const QString& page)
{
    // With -l man takes the argument as a file, not as a name to look up in the installed manuals.
    // The outcome of the run is not checked here: without output the map holds only the empty
    // heading, and the caller's check for a section fails.
    const ToolRun run =
        runTool(QStringLiteral("man"), {QStringLiteral("-l"), page}, readerEnvironment());
    QMap<QString, QString> sections;
    QString heading;
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        // Man sets headings in the first column and indents the text below them. The page's top
        // and bottom lines start there too and become headings of their own, which does no harm.
        // The test for an empty line must come first, since at(0) needs a character.
        if (!line.isEmpty() && !line.at(0).isSpace()) {
            heading = line.trimmed();
            continue;
        }
        // The trailing blank joins wrapped lines, so "Close without" and "saving them?" on two
        // lines are found as one phrase. An empty line adds a second blank, so a phrase cannot run
        // across a paragraph break.
        sections[heading] += line.simplified() + QLatin1Char(' ');
    }
    return sections;
}

// Both are needed: man formats its pages through groff, and one test also calls groff directly.
bool manInstalled()
{
    return quillery::test::toolInstalled(QStringLiteral("man")) &&
           quillery::test::toolInstalled(QStringLiteral("groff"));
}

} // namespace

// Warnings go to the error output and need not change the exit code, so each run must both end
// with 0 and leave that output empty.
TEST(ManualPages, RenderWithoutWarnings)
{
    if (!manInstalled())
        GTEST_SKIP() << "man (Debian package man-db) or groff (groff-base) is not installed";
    for (const auto& program : installedPrograms()) {
        const QString page = manualPagePath(installDir(), program);
        ASSERT_TRUE(QFileInfo(page).isFile()) << "no manual page " << text(page);

        const ToolRun man = runTool(QStringLiteral("man"),
                                    {QStringLiteral("-l"), QStringLiteral("--warnings"), page},
                                    readerEnvironment());
        ASSERT_TRUE(man.finished) << "man did not finish";
        EXPECT_EQ(man.exitCode, 0) << text(program.name);
        EXPECT_EQ(man.err.toStdString(), "") << text(program.name);
        // A page that renders to nothing would also give no warnings, so some real text must have
        // come out.
        EXPECT_TRUE(man.out.contains("NAME")) << man.out.toStdString();

        // groff with every warning on catches what man's own selection lets by.
        const ToolRun groff = runTool(QStringLiteral("groff"),
                                      {QStringLiteral("-ww"), QStringLiteral("-man"),
                                       QStringLiteral("-Tutf8"), QStringLiteral("-z"), page},
                                      readerEnvironment());
        ASSERT_TRUE(groff.finished) << "groff did not finish";
        EXPECT_EQ(groff.exitCode, 0) << text(program.name);
        // The -z option suppresses the formatted page, which leaves only the messages to check.
        EXPECT_EQ(groff.err.toStdString(), "") << text(program.name);
    }
}

TEST(ManualPages, TheEditorsPageTellsItsFilesSettingsAndErrors)
{
    if (!manInstalled())
        GTEST_SKIP() << "man (Debian package man-db) or groff (groff-base) is not installed";
    // The editor must stay first in installedPrograms(); VersionTest.cpp relies on the same order.
    const QString page = manualPagePath(installDir(), installedPrograms().first());
    ASSERT_TRUE(QFileInfo(page).isFile()) << "no manual page " << text(page);
    const QMap<QString, QString> sections = renderedSections(page);

    struct Expectation {
        const char* section;
        const char* phrase;
    };
    // Phrases are compared with the rendered text, not the page's source, and case counts. A row
    // ties its phrase to the section only, not to the key in the row above it.
    const Expectation expected[] = {
        {"FILES", "quilledit.INI"},
        {"FILES", "beside the program"},
        {"FILES", "SaveDir"},
        {"FILES", ".mnt"},
        // Every key of the settings file, with its default.
        {"SETTINGS", "[Options]"},
        {"SETTINGS", "Company"},
        {"SETTINGS", "Default: Harnock."},
        {"SETTINGS", "Custom1Value"},
        {"SETTINGS", "Custom2Value"},
        {"SETTINGS", "Custom3Value"},
        {"SETTINGS", "Custom4Value"},
        {"SETTINGS", "Custom5Value"},
        {"SETTINGS", "Custom6Value"},
        {"SETTINGS", "Custom1, Custom2, Custom3, Custom4, Custom5 and Custom6"},
        {"SETTINGS", "GoalSales"},
        {"SETTINGS", "Default: 10,000."},
        {"SETTINGS", "GoalProd"},
        {"SETTINGS", "Default: 13,500."},
        {"SETTINGS", "AutoEmail"},
        {"SETTINGS", "Default: true."},
        {"SETTINGS", "HostAddress"},
        {"SETTINGS", "EmailFrom"},
        {"SETTINGS", "Default: minutes@harnock.example."},
        {"SETTINGS", "EmailSubject"},
        {"SETTINGS", "Default: Minutes Email."},
        {"SETTINGS", "SaveDir"},
        {"SETTINGS", "Default: the program's own folder."},
        {"SETTINGS", "[Emails]"},
        {"SETTINGS", "TO not specified."},
        {"8-BIT FILES", "valid UTF-8 is read as UTF-8"},
        {"8-BIT FILES", "Windows-1252"},
        {"DIAGNOSTICS", "message box"},
        {"DIAGNOSTICS", "keeps running"},
        {"DIAGNOSTICS", "Unable to write to"},
        {"DIAGNOSTICS", "The options could not be saved. Close without saving them?"},
        {"DIAGNOSTICS", "File access denied."},
        {"EXIT STATUS", "Quit/Save"},
    };
    for (const Expectation& e : expected) {
        const QString section = QString::fromLatin1(e.section);
        // A missing section ends the test here, and the message lists the headings that were
        // found.
        ASSERT_TRUE(sections.contains(section))
            << "no section " << e.section
            << "; sections: " << text(QStringList(sections.keys()).join(QStringLiteral(", ")));
        // A missing phrase lets the loop go on, so one run reports them all.
        EXPECT_TRUE(sections.value(section).contains(QString::fromUtf8(e.phrase)))
            << e.section << " lacks \"" << e.phrase << "\": " << text(sections.value(section));
    }
}
