// Each program's version is set once, in CMake. The program names itself with
// it, and everything that is installed or built with the program carries the
// same: its menu entry, its catalogue description, its manual page and its
// Windows version data.

#include "EditorInfo.h"
#include "InstalledFiles.h"
#include "TempDir.h"
#include "TestText.h"
#include "ViewerInfo.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using quillery::test::InstalledProgram;
using quillery::test::text;

// The version data of the program's Windows resource script, as the
// resource compiler sees it after the preprocessor (which is the C one; the
// script's own <windows.h> is a stand-in, since only the version lines
// matter here). Empty when there is no preprocessor.
QString preprocessedResourceScript(const InstalledProgram& program, const QString& folder)
{
    const quillery::test::TempDir stub;
    stub.write(QStringLiteral("windows.h"), {});
    const quillery::test::ToolRun run = quillery::test::runTool(
        QStringLiteral("cpp"), {QStringLiteral("-P"), QStringLiteral("-I") + stub.path(),
                                QStringLiteral("-I" QUILLERY_BUILD_DIR "/") + folder,
                                QStringLiteral(QUILLERY_SOURCE_DIR "/") + folder +
                                    QLatin1Char('/') + program.name + QStringLiteral(".rc")});
    if (!run.finished || run.exitCode != 0)
        return QStringLiteral("cpp failed: ") + QString::fromLocal8Bit(run.err);
    // One blank between words, so that lines compare whatever their layout.
    return QString::fromLocal8Bit(run.out).simplified();
}

struct ProgramCase {
    InstalledProgram program;
    quillery::ApplicationInfo reported; // what the program names itself with
    QString sourceFolder;
};

} // namespace

TEST(ProgramVersions, EachProgramAndWhatIsInstalledWithItCarryTheVersionSetInCMake)
{
    const QList<InstalledProgram>& programs = quillery::test::installedPrograms();
    const ProgramCase cases[] = {
        {programs.at(0), quillery::editorInfo(), QStringLiteral("editor")},
        {programs.at(1), quillery::viewerInfo(), QStringLiteral("viewer")},
    };
    for (const ProgramCase& c : cases) {
        const InstalledProgram& program = c.program;
        const QString version = program.version;
        SCOPED_TRACE(text(program.name) + " " + text(version));
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                        .match(version)
                        .hasMatch());

        EXPECT_EQ(c.reported.version, version);
        EXPECT_EQ(c.reported.title, program.title);
        EXPECT_EQ(text(c.reported.organization), "Harnock Inc.");

        const QString folder = quillery::test::installDir();
        const QString entry = QDir(folder).filePath(program.name + QStringLiteral(".desktop"));
        EXPECT_EQ(
            quillery::test::readDesktopEntry(entry).value(QStringLiteral("X-Quillery-Version")),
            version)
            << text(entry);

        const QString metainfo = quillery::test::metainfoPath(folder, program);
        const auto description = quillery::test::readMetainfo(metainfo);
        ASSERT_TRUE(description) << "no readable " << text(metainfo);
        EXPECT_EQ(description->releases, QStringList{version}) << text(metainfo);

        const QString page = quillery::test::manualPagePath(folder, program);
        const QString pageSource = QString::fromUtf8(quillery::test::readBytes(page));
        const QRegularExpressionMatch heading =
            QRegularExpression(QStringLiteral("^\\.TH .*$"), QRegularExpression::MultilineOption)
                .match(pageSource);
        EXPECT_TRUE(heading.captured().contains(program.title + QLatin1Char(' ') + version))
            << text(page) << ": " << text(heading.captured());

        if (!quillery::test::toolInstalled(QStringLiteral("cpp"))) {
            ADD_FAILURE() << "no C preprocessor (cpp) to read the Windows version data with";
            continue;
        }
        const QString resources = preprocessedResourceScript(program, c.sourceFolder);
        QString numbers = version;
        numbers.replace(QLatin1Char('.'), QLatin1Char(','));
        EXPECT_TRUE(resources.contains(QStringLiteral("FILEVERSION ") + numbers))
            << text(resources);
        EXPECT_TRUE(
            resources.contains(QStringLiteral("VALUE \"FileVersion\", \"%1\"").arg(version)))
            << text(resources);
        EXPECT_TRUE(resources.contains(
            QStringLiteral("VALUE \"ProductVersion\", \"" QUILLERY_PRODUCT_VERSION "\"")))
            << text(resources);
        EXPECT_TRUE(resources.contains(
            QStringLiteral("VALUE \"FileDescription\", \"%1\"").arg(program.title)))
            << text(resources);
    }
}
