// The portable archive that cpack makes of the ready folder, as it is copied
// onto the shared drive: both programs side by side with their menu entries,
// icons, descriptions, manual pages and licence, and nothing of the tests.

#include "InstalledFiles.h"
#include "TempDir.h"
#include "TestText.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using quillery::test::runTool;
using quillery::test::text;
using quillery::test::ToolRun;

// The desktop entry `name` inside `archive`, read from the archive itself.
QMap<QString, QString> archivedEntry(const QString& archive, const QString& name,
                                     const quillery::test::TempDir& scratch)
{
    const ToolRun run = runTool(QStringLiteral("tar"), {QStringLiteral("-xzOf"), archive, name});
    return quillery::test::readDesktopEntry(
        scratch.write(QStringLiteral("entry.desktop"), run.out));
}

} // namespace

TEST(PortableArchive, HoldsTheReadyFolderWithEntriesThatNameTheSharedFolder)
{
    if (!quillery::test::toolInstalled(QStringLiteral("tar")))
        GTEST_SKIP() << "tar is not installed";
    const quillery::test::TempDir packages;
    const ToolRun cpack = runTool(QStringLiteral(QUILLERY_CPACK),
                                  {QStringLiteral("--config"),
                                   QStringLiteral(QUILLERY_BUILD_DIR "/CPackConfig.cmake"),
                                   QStringLiteral("-B"), packages.path()});
    ASSERT_TRUE(cpack.finished) << "cpack did not finish";
    ASSERT_EQ(cpack.exitCode, 0) << (cpack.out + cpack.err).toStdString();
    const QStringList archives =
        QDir(packages.path()).entryList({QStringLiteral("*.tar.gz")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << text(archives.join(QStringLiteral(", ")));
    const QString archive = QDir(packages.path()).filePath(archives.first());

    const ToolRun listing = runTool(QStringLiteral("tar"), {QStringLiteral("-tzf"), archive});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    // One top folder, which unpacks with --strip-components=1 into the
    // shared folder; the files below it as the ready folder holds them.
    QSet<QString> files;
    QSet<QString> tops;
    for (const QString& line : QString::fromUtf8(listing.out).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        tops.insert(line.left(slash));
        if (slash >= 0 && !line.endsWith(QLatin1Char('/')))
            files.insert(line.mid(slash + 1));
    }
    ASSERT_EQ(tops.size(), 1) << text(QStringList(tops.values()).join(QStringLiteral(", ")));
    const QString top = *tops.begin();

    QStringList expected = {QStringLiteral("LICENSE"), QStringLiteral("copyright"),
                            QStringLiteral("share/doc/quillery/LICENSE"),
                            QStringLiteral("share/doc/quillery/copyright")};
    for (const auto& program : quillery::test::installedPrograms()) {
        expected << program.name << program.name + QStringLiteral(".desktop")
                 << program.name + QStringLiteral(".png")
                 << QStringLiteral("share/man/man1/") + program.name + QStringLiteral(".1")
                 << QStringLiteral("share/metainfo/") + program.catalogueId +
                        QStringLiteral(".metainfo.xml");
    }
    // The editor's mail module, which it loads from beside itself.
    expected << QStringLiteral("quilledit-mail.so");
    for (const QString& name : expected)
        EXPECT_TRUE(files.contains(name)) << "the archive lacks " << text(name);
    const QRegularExpression development(QStringLiteral("(_tests|(^|/)bench_|(^|/)fuzz_)"));
    for (const QString& name : files)
        EXPECT_FALSE(development.match(name).hasMatch()) << "the archive holds " << text(name);

    // The entries start the programs where the archive is unpacked, not in
    // the folder in which cpack put it together.
    const QString shared = QStringLiteral(QUILLERY_SHARED_FOLDER);
    const quillery::test::TempDir scratch;
    for (const auto& program : quillery::test::installedPrograms()) {
        const QMap<QString, QString> entry = archivedEntry(
            archive, top + QLatin1Char('/') + program.name + QStringLiteral(".desktop"), scratch);
        EXPECT_EQ(entry.value(QStringLiteral("Exec")),
                  QLatin1Char('"') + shared + QLatin1Char('/') + program.name + QLatin1Char('"'));
        EXPECT_EQ(entry.value(QStringLiteral("Path")), shared);
        EXPECT_EQ(entry.value(QStringLiteral("Icon")),
                  shared + QLatin1Char('/') + program.name + QStringLiteral(".png"));
    }
}
