/*
 * Checks how a folder of minutes is listed, ordered and named, and how the bytes of such a file
 * turn into text. The listing tests make real entries in a temporary folder, because the results
 * depend on what a file system can hold: its own reading order, folders, pipes and dangling links,
 * and names that are not UTF-8. The text tests follow two routes over the same bytes:
 * minutesText() gives the text with its line ends as they stand, and forEachShownPiece() hands on
 * the view's text piece by piece, with line separators inside a paragraph. withLineFeeds() brings
 * both to one form, so that the tests can ask whether the two routes hold the same lines.
 */
#include "MinutesListing.h"
#include "ErrorOf.h"
#include "FileNames.h"
#include "MinutesText.h"
#include "TempDir.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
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
    // The C functions take a path as bytes, so the name goes through Qt's encoding for file names
    // first.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return names;
    // The order depends on the file system and cannot be written into a test, so it is read here
    // at run time and compared with what the listing gives.
    while (const dirent* entry = ::readdir(dir)) {
        // Without FNM_PERIOD the star also matches a leading dot and an empty string, so
        // ".hidden.mnt" and ".mnt" count. FNM_CASEFOLD lets "UPPER.MNT" in.
        if (::fnmatch("*.mnt", entry->d_name, FNM_CASEFOLD) == 0)
            names.append(fileNameFromBytes(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

// The listing functions get their folder with the slash at its end, since a file name is appended
// to it directly, as in folderOf(dir) + listed.first().
QString folderOf(const test::TempDir& dir)
{
    return dir.path() + QLatin1Char('/');
}

} // namespace

TEST(MinutesListing, AFolderWithoutMinutesGivesTodayOnly)
{
    const test::TempDir dir;
    EXPECT_EQ(chooserList(folderOf(dir)), QStringList{QStringLiteral("Today")});
    // Four near misses of "*.mnt": an extension after it, no dot before it, and a longer extension
    // that begins like it. None may show up in the chooser.
    dir.write(QStringLiteral("notes.txt"), "x");
    dir.write(QStringLiteral("031202.mnt.bak"), "x");
    dir.write(QStringLiteral("mnt"), "x");
    dir.write(QStringLiteral("031202.mntx"), "x");
    EXPECT_EQ(chooserList(folderOf(dir)), QStringList{QStringLiteral("Today")});
    // A folder that does not exist gives the same list as an empty one, not an error.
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
    // "other.txt" is the one name here that must stay out of the list.
    for (const char* name : {"031202.mnt", ".hidden.mnt", "UPPER.MNT", "Mixed.Mnt",
                             "with space.mnt", ".mnt", "other.txt"})
        dir.write(QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    // This adds "sub", which does not match, and a matching name one level down, which must not
    // appear: the listing does not descend into folders.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/inner.mnt")));
    // The target of the link does not exist. A listing that follows links and asks about the
    // target would lose this entry.
    ASSERT_TRUE(
        QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("dangling.mnt"))));
    // Opening a pipe to read can block until a writer comes, so an entry like this has to be
    // listed without being opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("pipe.mnt"))).constData(), 0600),
              0);

    // The folder must not change between this listing and the reading in readdirOrder(), or the
    // two orders could differ.
    const QStringList listed = listMinutesFiles(folderOf(dir));
    EXPECT_EQ(listed, readdirOrder(dir.path())) << "unsorted, in the order the folder is read";
    // The check above takes its expected names from the folder itself. Sorting copies of both
    // lists checks against the names written out in the test, whatever order the folder gave.
    QStringList sortedListed = listed;
    QStringList sortedMatching = matching;
    sortedListed.sort();
    sortedMatching.sort();
    EXPECT_EQ(sortedListed, sortedMatching);

    // "Today" stands first and takes no part in the sorting. A dot comes before the digits and the
    // digits before the letters, and "Mixed.Mnt" falls between "folder.mnt" and "pipe.mnt" because
    // case does not count.
    const QStringList expectedChooser = {
        QStringLiteral("Today"),        QStringLiteral(".hidden.mnt"),
        QStringLiteral(".mnt"),         QStringLiteral("031202.mnt"),
        QStringLiteral("dangling.mnt"), QStringLiteral("folder.mnt"),
        QStringLiteral("Mixed.Mnt"),    QStringLiteral("pipe.mnt"),
        QStringLiteral("UPPER.MNT"),    QStringLiteral("with space.mnt"),
    };
    EXPECT_EQ(chooserList(folderOf(dir)), expectedChooser) << "the chooser sorts them by name";
}

// The chooser lists the files as a Windows folder does: by name, a letter
// and its capital alike, each character ordered by its capital letter (so
// "_" after the letters), and the names that read alike one after the other
// in the same order every time.
TEST(MinutesListing, TheChooserListsTheFilesByNameAsAWindowsFolderDoes)
{
    const test::TempDir dir;
    // The names are bytes, because "M\xfcller.mnt" is not valid UTF-8. Its neighbour spells the
    // same name in UTF-8, so the two are different files that read alike. "a.mnt" and "A.mnt" are
    // two files only where the file system tells case apart.
    const QByteArray names[] = {
        "zz.mnt",
        "_first.mnt",
        "b.mnt",
        "Zeta.mnt",
        "a.mnt",
        "A.mnt",
        "ab.mnt",
        "120101.MNT",
        "Muller.mnt",
        "M\xfcller.mnt",
        "M\xc3\xbcller.mnt",
        "031202.mnt",
        "~.mnt",
        "B2.mnt",
        "b10.mnt",
    };
    for (const QByteArray& name : names) {
        // fopen() takes the name byte for byte, so no conversion can change the invalid one on its
        // way to the disk.
        std::FILE* file =
            std::fopen((QFile::encodeName(dir.path()) + '/' + name).constData(), "wb");
        ASSERT_NE(file, nullptr) << name.constData();
        std::fclose(file);
    }
    QStringList shown;
    for (const QString& item : chooserList(folderOf(dir)))
        shown.append(displayFileName(item));
    // "_" is 0x5F, after "Z" (0x5A) but before "a" (0x61), so it follows the letters only when
    // they are compared as capitals. "b10" comes before "B2" because "1" is less than "2": digits
    // are compared one by one, not as numbers. "Muller" comes before the names with the umlaut, as
    // U is 0x55 and the capital umlaut 0xDC.
    EXPECT_EQ(shown, (QStringList{
                         QStringLiteral("Today"),
                         QStringLiteral("031202.mnt"),
                         QStringLiteral("120101.MNT"),
                         QStringLiteral("A.mnt"),
                         QStringLiteral("a.mnt"),
                         QStringLiteral("ab.mnt"),
                         QStringLiteral("b.mnt"),
                         QStringLiteral("b10.mnt"),
                         QStringLiteral("B2.mnt"),
                         QStringLiteral("Muller.mnt"),
                         QStringLiteral("M\u00fcller.mnt"),
                         QStringLiteral("M\u00fcller.mnt"),
                         QStringLiteral("Zeta.mnt"),
                         QStringLiteral("zz.mnt"),
                         QStringLiteral("_first.mnt"),
                         QStringLiteral("~.mnt"),
                     }));
    // Of the two that read alike, the one whose name is UTF-8 comes first.
    const QStringList listed = chooserList(folderOf(dir));
    // Places 10 and 11 hold the two names that look the same. They are compared as the listing
    // returns them, since displayFileName() would make them equal and hide a swap.
    EXPECT_EQ(listed[10], QStringLiteral("M\u00fcller.mnt"));
    EXPECT_EQ(listed[11], fileNameFromBytes("M\xfcller.mnt"));

    // Both pairs start with the small letter first and must come out with the capital first. A
    // sort that merely kept equal names in their incoming order would fail here, so the tie needs
    // a rule of its own.
    QStringList alike = {QStringLiteral("b.mnt"), QStringLiteral("B.mnt"), QStringLiteral("a.MNT"),
                         QStringLiteral("A.mnt")};
    sortAsWindowsListing(alike);
    EXPECT_EQ(alike, (QStringList{QStringLiteral("A.mnt"), QStringLiteral("a.MNT"),
                                  QStringLiteral("B.mnt"), QStringLiteral("b.mnt")}));
}

TEST(MinutesListing, ANameThatIsNotUtf8IsListedAndOpens)
{
    const test::TempDir dir;
    // In Windows-1252 the byte 0xFC is a small u with an umlaut and 0x80 is the euro sign. Neither
    // is valid UTF-8 where it stands here.
    const QByteArray windowsName = "M\xfcller \x80.mnt";
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + windowsName;
    {
        // The file is closed before it is read again, since the text may sit in the stream's
        // buffer until then.
        std::FILE* file = std::fopen(path.constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("Meeting Minutes for M\xfcller\r\n", file);
        std::fclose(file);
    }
    const QStringList listed = listMinutesFiles(folderOf(dir));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(displayFileName(listed.first()), QStringLiteral("M\u00fcller \u20ac.mnt"));
    // The name as listed, not the one for display, must lead back to the same bytes on disk. The
    // display name would be encoded as UTF-8 and name another file.
    EXPECT_EQ(readMinutesText(folderOf(dir) + listed.first()),
              QStringLiteral("Meeting Minutes for M\u00fcller\r\n"));
}

TEST(MinutesListing, TodaysPathJoinsFolderDateAndExtension)
{
    // The name is month, day and two digits of the year, each padded with a zero: 5 March 2004
    // gives 030504.
    EXPECT_EQ(minutesPathFor(QStringLiteral("/srv/minutes/"), QDate(2004, 3, 5)),
              QStringLiteral("/srv/minutes/030504.mnt"));
    // With day 31 the order is beyond doubt, because 31 cannot be a month.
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
    // An empty path is no file, and asking about it is allowed.
    EXPECT_FALSE(minutesFileExists(QString()));
}

// A UTF-8 file that a Windows viewer has commented in its code page, and a
// Windows file that a viewer here has commented in UTF-8: each line reads in
// its own encoding, whatever line end it has.
TEST(MinutesText, EachLineReadsInItsOwnEncoding)
{
    // Some literals are split after a byte such as \x9f, because the "e" that follows would be
    // read as one more hex digit. The case with a zero byte gives its length, 16, as the
    // constructor would otherwise stop at the zero.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"a Windows-1252 comment after UTF-8 minutes",
         QByteArray("Gr\xc3\xbc\xc3\x9f"
                    "e an J\xc3\xbcrgen\r\n\r\nGr\xfc\xdf"
                    "e zur\xfc"
                    "ck \x80 5\r\n"),
         QStringLiteral(
             "Gr\u00fc\u00dfe an J\u00fcrgen\r\n\r\nGr\u00fc\u00dfe zur\u00fcck \u20ac 5\r\n")},
        {"a UTF-8 comment after Windows-1252 minutes",
         QByteArray("M\xfcller \x93ok\x94\r\n\r\nJ\xc3\xbcrgen \xe2\x82\xac\r\n"),
         QStringLiteral("M\u00fcller \u201cok\u201d\r\n\r\nJ\u00fcrgen \u20ac\r\n")},
        {"lines ended by LF and by CR alone",
         QByteArray("caf\xc3\xa9\nM\xfcller\rna\xc3\xafve\r\r\n\xe9t\xe9"),
         QStringLiteral("caf\u00e9\nM\u00fcller\rna\u00efve\r\r\n\u00e9t\u00e9")},
        {"a line up to the zero byte", QByteArray("caf\xc3\xa9\r\nM\xfcller\0\xc3\xa9", 16),
         QStringLiteral("caf\u00e9\r\nM\u00fcller")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(minutesText(c.bytes), c.text) << c.name;
        QString shown;
        // 4096 is longer than the text of any case, so the lines are joined with separators, which
        // the next step turns into line feeds.
        forEachShownPiece(c.bytes, 4096, [&shown](QString&& piece) { shown += piece; });
        shown.replace(QChar::LineSeparator, u'\n');
        QString text = c.text;
        // The pair CR LF is replaced before the single CR. "\r\r\n" thus becomes two line feeds;
        // in the other order it would become three.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        EXPECT_EQ(shown, text) << c.name << ": the view's text";
    }
}

TEST(MinutesText, TheTextEndsAtTheFirstZeroByteAndKeepsEveryOtherByte)
{
    // Some rules behind the cases: 0x81 has no character in Windows-1252 and reads as U+0081. One
    // invalid byte changes how its whole line reads, so a valid UTF-8 pair beside it turns into
    // two characters. The encoding is decided by the bytes before the zero byte, so an invalid
    // byte after it has no effect.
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
        {"a file that is not UTF-8 reads as Windows-1252",
         QByteArray("M\xfcller \x80\x93\x81z\xff"),
         QStringLiteral("M\u00fcller \u20ac\u201c\u0081z\u00ff")},
        {"one invalid byte makes the whole line Windows-1252", QByteArray("caf\xc3\xa9 \xe9"),
         QStringLiteral("caf\u00c3\u00a9 \u00e9")},
        {"the bytes shown decide, not those after the zero byte",
         QByteArray("caf\xc3\xa9\0\xe9", 7), QStringLiteral("caf\u00e9")},
        {"a byte-order mark is kept", QByteArray("\xef\xbb\xbfx"), QStringLiteral("\ufeffx")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minutesText(c.bytes), c.text) << c.name;
}

namespace {

// The pieces that forEachShownPiece() hands on, one after the other.
QStringList shownPieces(const QByteArray& bytes, qsizetype paragraphLength)
{
    // The pieces are kept apart so that a test can look at where they end; joined, they are the
    // whole text of the view.
    QStringList pieces;
    forEachShownPiece(bytes, paragraphLength, [&](QString&& piece) { pieces.append(piece); });
    return pieces;
}

// The text with every line end, and every character that a view shows as
// one, as a line feed.
QString withLineFeeds(QString text)
{
    // "a\r\nb" and "a", U+2028, "b" both become "a\nb", so texts that differ just in their kind of
    // line end compare equal.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

TEST(MinutesText, TheShownTextJoinsShortLinesIntoParagraphsAndKeepsEveryLine)
{
    const QString separator(QChar::LineSeparator);
    // A line with right-to-left letters or a bidi control such as U+200F gets a line feed on both
    // sides. The line before it therefore ends its paragraph too, however short that is.
    const struct {
        const char* name;
        QByteArray bytes;
        // With length 5, "abc" and its line end make 4, so "d" joins the paragraph and then ends
        // it. "efgh" and its line end make 5, which is enough at once. "i" and "j" stay together
        // to the end of the text.
        qsizetype paragraphLength;
        // The line end that closes the whole text is a line feed, not a separator, as in "d\n" for
        // the first case with lines.
        QString shown;
    } cases[] = {
        {"empty", QByteArray(), 4, QString()},
        {"every kind of line end is one character", QByteArray("a\r\nb\nc\rd\r\n"), 100,
         "a" + separator + "b" + separator + "c" + separator + "d\n"},
        {"a paragraph ends after the line that reaches its length",
         QByteArray("abc\r\nd\r\nefgh\r\ni\r\nj"), 5,
         "abc" + separator + "d\nefgh\ni" + separator + "j"},
        {"empty lines are lines", QByteArray("\r\n\r\nx\r\n\r\n"), 100,
         separator + separator + "x" + separator + "\n"},
        {"a line written from right to left is a paragraph of its own",
         QByteArray("one\r\n\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2\r\ntwo\r\nthree\r\n"), 100,
         QStringLiteral("one\n\u05e9\u05dc\u05d5\u05dd 2\ntwo") + separator + "three\n"},
        {"so is one with a bidi control character", QByteArray("a\r\nb\xe2\x80\x8f\r\nc"), 100,
         QStringLiteral("a\nb\u200f\nc")},
        {"the text ends at the first zero byte", QByteArray("a\r\nb\0c\r\nd", 9), 100,
         "a" + separator + "b"},
        {"each line's own encoding", QByteArray("a\xc3\xa9\r\nM\xfcller\0\xc3\xa9", 14), 100,
         QStringLiteral("a\u00e9") + separator + QStringLiteral("M\u00fcller")},
    };
    for (const auto& c : cases) {
        const QStringList pieces = shownPieces(c.bytes, c.paragraphLength);
        EXPECT_EQ(pieces.join(QString()), c.shown) << c.name;
        // This check does without the expected text: wherever the paragraphs are cut, the view
        // must hold the same lines as minutesText().
        EXPECT_EQ(withLineFeeds(pieces.join(QString())), withLineFeeds(minutesText(c.bytes)))
            << c.name;
    }
}

TEST(MinutesText, AFileOfManyMegabytesIsShownInPiecesThatEndParagraphs)
{
    // Lines of both encodings and of every line end, in every piece.
    QByteArray bytes;
    const QByteArray lines[] = {"Press 2 down.\r\n", "M\xfcller\n", "\r",
                                "Parts due Friday, J\xc3\xbcrgen.\r\n"};
    // The four lines take 15, 7, 1 and 28 bytes, 51 a round. After 61680 rounds the size is
    // 3145680, still below the limit of 3145728, and the next round passes it with its last line.
    // The loop therefore ends on a full round, with as many lines of one name as of the other.
    // Changing a line's length can upset that.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += lines[i % 4];
    // A last line without a line end, and not UTF-8, must still reach the view.
    bytes += "\xe9";

    const QStringList pieces = shownPieces(bytes, 4096);
    // With fewer pieces the loop below would say little about where one piece ends and the next
    // begins.
    ASSERT_GE(pieces.size(), 3);
    // The last piece is left out, because the text ends without a line end.
    for (const QString& piece : pieces.first(pieces.size() - 1))
        EXPECT_TRUE(piece.endsWith(QLatin1Char('\n')));
    const QString shown = pieces.join(QString());
    EXPECT_EQ(withLineFeeds(shown), withLineFeeds(minutesText(bytes)));
    // A line cut in two at the edge of a piece, or read in the wrong encoding, would spoil one of
    // the names and make the counts differ.
    EXPECT_EQ(shown.count(QStringLiteral("M\u00fcller")),
              shown.count(QStringLiteral("J\u00fcrgen")));
    // About one paragraph end for every 4096 characters.
    const qsizetype paragraphs = shown.count(QLatin1Char('\n'));
    // A paragraph can run past 4096 by at most about one line, here 26 characters with its end, so
    // dividing by 4200 leaves room.
    EXPECT_GE(paragraphs, shown.size() / 4200);
    // The end of a piece also ends a paragraph, perhaps a short one, so one more is allowed for
    // each piece.
    EXPECT_LE(paragraphs, shown.size() / 4096 + pieces.size());
}

TEST(MinutesText, ReadingReportsTheFullPathAndTheSystemsDescription)
{
    const test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    const QString missing = dir.file(QStringLiteral("missing.mnt"));
    const QString folder = dir.file(QStringLiteral("folder.mnt"));

    // The endings are the C library's texts for ENOENT and EISDIR, so these comparisons count on
    // messages that are not translated.
    EXPECT_EQ(errorOf([&] { (void)readMinutesText(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    EXPECT_EQ(errorOf([&] { (void)readMinutesText(folder); }),
              "Cannot open file \"" + folder.toStdString() + "\". Is a directory");
    EXPECT_EQ(errorOf([&] { (void)readMinutesText(QString()); }),
              "Cannot open file \"\". No such file or directory");
    // A failed read must not leave a new, empty file behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(MinutesListing, NamesAreSortedNewestDayFirst)
{
    // The day is fixed, because the century of a two-digit year is worked out from it. With the
    // real date the expected order would change over the years.
    const QDate today(2002, 3, 12);
    QStringList names = {
        QStringLiteral("notes.mnt"),  QStringLiteral("031102.mnt"), QStringLiteral("123198.mnt"),
        QStringLiteral("031202.MNT"), QStringLiteral("010103.mnt"), QStringLiteral("023002.mnt"),
        QStringLiteral("a31202.mnt"), QStringLiteral("010102.mnt"),
    };
    sortNewestFirst(names, today);
    // The names that give no day come last, in the order of their names: "0", "a", "n".
    EXPECT_EQ(names, (QStringList{
                         QStringLiteral("031202.MNT"),
                         QStringLiteral("031102.mnt"),
                         QStringLiteral("010102.mnt"),
                         // 1998, then 1903: a year ahead of today's is a century back.
                         QStringLiteral("123198.mnt"),
                         QStringLiteral("010103.mnt"),
                         // No day: 30 February, a letter, a name of words.
                         QStringLiteral("023002.mnt"),
                         QStringLiteral("a31202.mnt"),
                         QStringLiteral("notes.mnt"),
                     }));
    EXPECT_EQ(minutesDay(QStringLiteral("123198.mnt"), today), QDate(1998, 12, 31));
    EXPECT_EQ(minutesDay(QStringLiteral("031202.mnt"), today), today);
    // Seven digits are not a day, even though the first six would be one.
    EXPECT_EQ(minutesDay(QStringLiteral("0312020.mnt"), today), std::nullopt);
}
