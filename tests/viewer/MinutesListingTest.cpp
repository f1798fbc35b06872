#include "ErrorOf.h"
#include "FileNames.h"
#include "MinutesListing.h"
#include "MinutesText.h"
#include "TempDir.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// The entries of `folder` that match "*.mnt" in any case, in the order in
// which the C library's directory reading yields them.
QStringList readdirOrder(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (::fnmatch("*.mnt", entry->d_name, FNM_CASEFOLD) == 0)
            names.append(fileNameFromBytes(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

QString folderOf(const test::TempDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

} // namespace

TEST(MinutesListing, AFolderWithoutMinutesGivesTodayOnly)
{
    const test::TempDir dir;
    EXPECT_EQ(chooserList(folderOf(dir)), QStringList{QStringLiteral("Today")});
    dir.write(QStringLiteral("notes.txt"), "x");
    dir.write(QStringLiteral("031202.mnt.bak"), "x");
    dir.write(QStringLiteral("mnt"), "x");
    dir.write(QStringLiteral("031202.mntx"), "x");
    EXPECT_EQ(chooserList(folderOf(dir)), QStringList{QStringLiteral("Today")});
    EXPECT_EQ(chooserList(dir.file(QStringLiteral("missing/"))),
              QStringList{QStringLiteral("Today")});
}

TEST(MinutesListing, EveryKindOfMatchingEntryIsListedInTheFileSystemsOrder)
{
    const test::TempDir dir;
    const QStringList matching = {
        QStringLiteral("031202.mnt"),     QStringLiteral(".hidden.mnt"),
        QStringLiteral("UPPER.MNT"),      QStringLiteral("Mixed.Mnt"),
        QStringLiteral("folder.mnt"),     QStringLiteral("dangling.mnt"),
        QStringLiteral("pipe.mnt"),       QStringLiteral(".mnt"),
        QStringLiteral("with space.mnt"),
    };
    for (const char* name : {"031202.mnt", ".hidden.mnt", "UPPER.MNT", "Mixed.Mnt",
                             "with space.mnt", ".mnt", "other.txt"})
        dir.write(QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/inner.mnt")));
    ASSERT_TRUE(
        QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("dangling.mnt"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe.mnt"))).constData(), 0600),
              0);

    const QStringList listed = listMinutesFiles(folderOf(dir));
    EXPECT_EQ(listed, readdirOrder(dir.path())) << "unsorted, in the order the folder is read";
    QStringList sortedListed = listed;
    QStringList sortedMatching = matching;
    sortedListed.sort();
    sortedMatching.sort();
    EXPECT_EQ(sortedListed, sortedMatching);

    QStringList expectedChooser = listed;
    expectedChooser.prepend(QStringLiteral("Today"));
    EXPECT_EQ(chooserList(folderOf(dir)), expectedChooser);
}

TEST(MinutesListing, ANameThatIsNotUtf8IsListedAndOpens)
{
    const test::TempDir dir;
    const QByteArray windowsName = "M\xfcller \x80.mnt";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + windowsName;
    {
        std::FILE* file = std::fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("Meeting Minutes for M\xfcller\r\n", file);
        std::fclose(file);
    }
    const QStringList listed = listMinutesFiles(folderOf(dir));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(displayFileName(listed.first()), QStringLiteral("M\u00fcller \u20ac.mnt"));
    EXPECT_EQ(readMinutesText(folderOf(dir) + listed.first()),
              QStringLiteral("Meeting Minutes for M\u00fcller\r\n"));
}

TEST(MinutesListing, TodaysPathJoinsFolderDateAndExtension)
{
    EXPECT_EQ(minutesPathFor(QStringLiteral("/srv/minutes/"), QDate(2004, 3, 5)),
              QStringLiteral("/srv/minutes/030504.mnt"));
    EXPECT_EQ(minutesPathFor(QStringLiteral("/srv/"), QDate(2002, 12, 31)),
              QStringLiteral("/srv/123102.mnt"));
}

TEST(MinutesListing, OnlyAnEntryThatIsNoFolderCountsAsAFile)
{
    const test::TempDir dir;
    const QString file = dir.write(QStringLiteral("031202.mnt"), "");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    EXPECT_TRUE(minutesFileExists(file)) << "an empty file is a file";
    EXPECT_FALSE(minutesFileExists(dir.file(QStringLiteral("folder.mnt"))));
    EXPECT_FALSE(minutesFileExists(dir.file(QStringLiteral("missing.mnt"))));
    EXPECT_FALSE(minutesFileExists(QString()));
}

TEST(MinutesText, TheTextEndsAtTheFirstZeroByteAndKeepsEveryOtherByte)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"empty", QByteArray(), QString()},
        {"line ends as they stand", QByteArray("a\r\nb\nc\rd\r\n"),
         QStringLiteral("a\r\nb\nc\rd\r\n")},
        {"zero in the middle", QByteArray("before\r\n\0after\r\n", 17),
         QStringLiteral("before\r\n")},
        {"zero first", QByteArray("\0text", 5), QString()},
        {"UTF-8", QByteArray("caf\xc3\xa9"), QStringLiteral("caf\u00e9")},
        {"a file that is not UTF-8 reads as Windows-1252", QByteArray("M\xfcller \x80\x93\x81z\xff"),
         QStringLiteral("M\u00fcller \u20ac\u201c\u0081z\u00ff")},
        {"one invalid byte makes the whole file Windows-1252", QByteArray("caf\xc3\xa9 \xe9"),
         QStringLiteral("caf\u00c3\u00a9 \u00e9")},
        {"the whole file decides, also after the zero byte", QByteArray("caf\xc3\xa9\0\xe9", 7),
         QStringLiteral("caf\u00c3\u00a9")},
        {"a byte-order mark is kept", QByteArray("\xef\xbb\xbfx"), QStringLiteral("\ufeffx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minutesText(c.bytes), c.text) << c.name;
}

TEST(MinutesText, ReadingReportsTheFullPathAndTheSystemsDescription)
{
    const test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    const QString missing = dir.file(QStringLiteral("missing.mnt"));
    const QString folder = dir.file(QStringLiteral("folder.mnt"));

    EXPECT_EQ(errorOf([&] { (void)readMinutesText(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    EXPECT_EQ(errorOf([&] { (void)readMinutesText(folder); }),
              "Cannot open file \"" + folder.toStdString() + "\". Is a directory");
    EXPECT_EQ(errorOf([&] { (void)readMinutesText(QString()); }),
              "Cannot open file \"\". No such file or directory");
    EXPECT_FALSE(QFile::exists(missing));
}
