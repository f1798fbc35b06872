// The applications menu entries and the software catalogue descriptions that
// the install step writes: the entries must start the installed programs in
// their own folder and show their icons, and both must pass the desktop's own
// checks.

#include "InstalledFiles.h"
#include "TempDir.h"
#include "TestText.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using quillery::test::installDir;
using quillery::test::installedPrograms;
using quillery::test::manualPagePath;
using quillery::test::metainfoPath;
using quillery::test::readDesktopEntry;
using quillery::test::readMetainfo;
using quillery::test::text;
using quillery::test::toolInstalled;

// The program of an Exec value that holds one quoted argument and nothing
// else; empty for any other form.
QString quotedProgram(const QString& exec)
{
    if (exec.size() < 2 || !exec.startsWith(QLatin1Char('"')) || !exec.endsWith(QLatin1Char('"')))
        return {};
    QString program;
    for (qsizetype i = 1; i < exec.size() - 1; ++i) {
        QChar c = exec.at(i);
        if (c == QLatin1Char('\\') && i + 1 < exec.size() - 1)
            c = exec.at(++i);
        else if (c == QLatin1Char('%') && i + 1 < exec.size() - 1 &&
                 exec.at(i + 1) == QLatin1Char('%'))
            ++i;
        program += c;
    }
    return program;
}

// desktop-file-validate's complaints about `paths`, or nothing. It also
// prints its hints when it accepts a file: any output counts.
std::string validatorComplaints(const QStringList& paths)
{
    const quillery::test::ToolRun run =
        quillery::test::runTool(QStringLiteral("desktop-file-validate"), paths);
    if (!run.finished)
        return "desktop-file-validate did not finish";
    const QByteArray output = run.out + run.err;
    if (run.exitCode != 0 || !output.trimmed().isEmpty())
        return output.toStdString();
    return {};
}

// appstreamcli's errors and warnings about the metainfo files `paths`, or
// nothing; it passes a file with remarks of the "info" kind only (such as an
// id whose top-level domain it does not know, as our .example).
std::string metainfoComplaints(const QStringList& paths)
{
    const quillery::test::ToolRun run = quillery::test::runTool(
        QStringLiteral("appstreamcli"),
        QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")} + paths);
    if (!run.finished)
        return "appstreamcli did not finish";
    if (run.exitCode != 0)
        return (run.out + run.err).toStdString();
    return {};
}

// The icon sizes that the sources hold for `program` (icons/<program>-<size>.png).
QList<int> iconSizes(const QString& program)
{
    QList<int> sizes;
    const QRegularExpression pattern(QStringLiteral("^%1-([0-9]+)\\.png$").arg(program));
    const QDir icons(QStringLiteral(QUILLERY_SOURCE_DIR "/desktop/icons"));
    for (const QString& name : icons.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            sizes.append(match.captured(1).toInt());
    }
    return sizes;
}

} // namespace

TEST(DesktopEntries, TheReadyFolderHoldsAnEntryThatStartsEachProgramInItsFolder)
{
    QStringList entries;
    for (const auto& program : installedPrograms()) {
        const QString installed = QDir(installDir()).filePath(program.name);
        const QString entryPath = installed + QStringLiteral(".desktop");
        ASSERT_TRUE(QFileInfo(installed).isExecutable())
            << "no installed " << text(program.name) << " in " << text(installDir())
            << "; run cmake --install <build folder> before the tests";
        ASSERT_TRUE(QFileInfo::exists(entryPath)) << "no entry " << text(entryPath);
        entries.append(entryPath);

        const QMap<QString, QString> entry = readDesktopEntry(entryPath);
        EXPECT_EQ(text(entry.value(QStringLiteral("Type"))), "Application") << text(program.name);
        EXPECT_EQ(entry.value(QStringLiteral("Name")), program.title);
        EXPECT_EQ(text(quotedProgram(entry.value(QStringLiteral("Exec")))), text(installed))
            << "Exec=" << text(entry.value(QStringLiteral("Exec")));
        EXPECT_EQ(text(entry.value(QStringLiteral("TryExec"))), text(installed));
        EXPECT_EQ(QDir(entry.value(QStringLiteral("Path"))), QDir(installDir()))
            << text(program.name) << " starts in " << text(entry.value(QStringLiteral("Path")));

        const QString icon = entry.value(QStringLiteral("Icon"));
        EXPECT_TRUE(QFileInfo(icon).isAbsolute()) << "Icon=" << text(icon);
        const QImage picture(icon);
        EXPECT_FALSE(picture.isNull()) << "the icon " << text(icon) << " cannot be read";
        EXPECT_EQ(picture.width(), picture.height()) << text(icon);
    }
    if (!toolInstalled(QStringLiteral("desktop-file-validate")))
        GTEST_SKIP() << "desktop-file-validate (Debian package desktop-file-utils) is not "
                        "installed; the entries were checked by this test alone";
    EXPECT_EQ(validatorComplaints(entries), "");
}

// Each program is described for software catalogues under an id made of the
// product's web address turned round, and names its menu entry.
TEST(DesktopEntries, TheReadyFolderDescribesEachProgramForSoftwareCatalogues)
{
    QStringList files;
    for (const auto& program : installedPrograms()) {
        const QString path = metainfoPath(installDir(), program);
        const std::optional<quillery::test::Metainfo> metainfo = readMetainfo(path);
        ASSERT_TRUE(metainfo) << "no readable metainfo " << text(path);
        files.append(path);
        EXPECT_EQ(metainfo->id, program.catalogueId);
        EXPECT_EQ(metainfo->name, program.title);
        EXPECT_EQ(metainfo->launchable, program.name + QStringLiteral(".desktop"));
    }
    if (!toolInstalled(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "appstreamcli (Debian package appstream) is not installed; the "
                        "descriptions were checked by this test alone";
    EXPECT_EQ(metainfoComplaints(files), "");
}

// A prefix such as /usr/local puts the entries, every icon size and the
// descriptions, manual pages and licence where the desktop and its tools look
// for them. Installed into a staging folder (DESTDIR), as a package build
// does, so that nothing outside the test's folder is touched.
TEST(DesktopEntries, ANormalPrefixAlsoFillsTheApplicationsMenu)
{
    const quillery::test::TempDir stage;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage.path());
    const quillery::test::ToolRun install =
        quillery::test::runTool(QStringLiteral(QUILLERY_CMAKE),
                                {QStringLiteral("--install"), QStringLiteral(QUILLERY_BUILD_DIR),
                                 QStringLiteral("--prefix"), QStringLiteral("/usr/local")},
                                environment);
    ASSERT_TRUE(install.finished) << "cmake --install did not finish";
    ASSERT_EQ(install.exitCode, 0) << (install.out + install.err).toStdString();

    const QString prefix = stage.path() + QStringLiteral("/usr/local");
    const QString share = prefix + QStringLiteral("/share/");
    QStringList entries;
    QStringList metainfoFiles;
    for (const auto& program : installedPrograms()) {
        const QString entryPath =
            share + QStringLiteral("applications/") + program.name + QStringLiteral(".desktop");
        entries.append(entryPath);
        const QMap<QString, QString> entry = readDesktopEntry(entryPath);
        ASSERT_FALSE(entry.isEmpty()) << "no entry " << text(entryPath);
        EXPECT_EQ(text(quotedProgram(entry.value(QStringLiteral("Exec")))),
                  "/usr/local/" + text(program.name));
        EXPECT_EQ(text(entry.value(QStringLiteral("Path"))), "/usr/local");
        EXPECT_EQ(entry.value(QStringLiteral("Icon")), program.name)
            << "the icon comes from the icon theme";

        const QList<int> sizes = iconSizes(program.name);
        EXPECT_FALSE(sizes.isEmpty()) << "no icons of " << text(program.name) << " in the sources";
        for (const int size : sizes) {
            const QString icon = share + QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size) +
                                 program.name + QStringLiteral(".png");
            EXPECT_EQ(QImage(icon).size(), QSize(size, size)) << text(icon);
        }
        if (QFileInfo::exists(QStringLiteral(QUILLERY_SOURCE_DIR "/desktop/icons/") + program.name +
                              QStringLiteral(".svg"))) {
            const QString svg = share + QStringLiteral("icons/hicolor/scalable/apps/") +
                                program.name + QStringLiteral(".svg");
            EXPECT_TRUE(QFileInfo(svg).isFile()) << "no scalable icon " << text(svg);
        }

        const QString metainfo = metainfoPath(prefix, program);
        EXPECT_TRUE(readMetainfo(metainfo)) << "no readable metainfo " << text(metainfo);
        metainfoFiles.append(metainfo);
        const QString page = manualPagePath(prefix, program);
        EXPECT_TRUE(QFileInfo(page).isFile()) << "no manual page " << text(page);
        EXPECT_TRUE(QFileInfo(prefix + QLatin1Char('/') + program.name).isExecutable());
    }
    for (const char* name : {"LICENSE", "copyright"}) {
        const QString doc = share + QStringLiteral("doc/quillery/") + QLatin1String(name);
        EXPECT_TRUE(QFileInfo(doc).isFile()) << "no " << text(doc);
    }
    if (!toolInstalled(QStringLiteral("desktop-file-validate")) ||
        !toolInstalled(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "desktop-file-validate (Debian package desktop-file-utils) or "
                        "appstreamcli (appstream) is not installed";
    EXPECT_EQ(validatorComplaints(entries), "");
    EXPECT_EQ(metainfoComplaints(metainfoFiles), "");
}
