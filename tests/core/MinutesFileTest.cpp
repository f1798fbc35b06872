/*
 * Checks the path from a meeting's minutes to the day's file: the layout that formatMinutes()
 * gives them, the readers' comments that commentsOf() finds behind the closing heading, and the
 * save that joins new minutes to old comments. A save has to choose the encoding, carry the
 * comments over or keep the old file as a backup, and leave the old bytes in place when it fails.
 * The tests compare whole files and list the folder afterwards, so a stray temporary file or
 * backup shows as well. Small tmpfs mounts provide full and read-only disks; those tests are
 * skipped where mounting is not allowed.
 */
#include "MinutesFile.h"
#include "ErrorOf.h"
#include "ReadersComments.h"
#include "SymbolicLink.h"
#include "TempDir.h"
#include "TextEncoding.h"
#include "TextFile.h"
#include "Tmpfs.h"
#include "UserError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// The starting point that tests change one value of. Each custom caption is its field's own
// default, so the formatted file holds no custom field until a test sets one.
MinutesContent someMinutes()
{
    MinutesContent m;
    m.company = QStringLiteral("Harnock");
    m.date = QStringLiteral("Tuesday, March 12, 2002");
    m.time = QStringLiteral("8:15:02 AM");
    for (size_t i = 0; i < m.customFields.size(); ++i)
        m.customFields[i].caption = QStringLiteral("Custom%1").arg(i + 1);
    m.attendees.push_back({QStringLiteral("Untitled"), QString()});
    return m;
}

// The lines of the file from "Oldest Past Due: " up to the goals heading.
QByteArray customFieldLines(const QByteArray& file)
{
    const qsizetype from = file.indexOf("Oldest Past Due: ");
    // The search takes the rule together with the heading below it, as a row of equals signs alone
    // could match elsewhere in the file.
    const qsizetype to = file.indexOf("======================\r\n     Goals/Actual");
    // The 2 steps over the CR LF, so the result starts with the line after "Oldest Past Due: ",
    // whatever value that line holds.
    const qsizetype lineEnd = file.indexOf("\r\n", from) + 2;
    return file.mid(lineEnd, to - lineEnd);
}

// Every file in `folder`, to see that nothing was left behind.
QStringList filesIn(const QString& folder)
{
    // Hidden and system entries are included so that a temporary file cannot escape notice.
    // Folders are not listed, which one test relies on. QDir sorts by name unless told otherwise,
    // so lists of several names compare reliably.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The heading as it stands in the files, letter for letter and with its underline. Readers'
// comments are found by these bytes, so a change of spelling here would no longer match the files.
const QByteArray Closing = "Comments/Suggetions/Opinions\r\n============================\r\n";

// `bytes` with each CR LF made `lineEnd`, as another editor may save a file.
QByteArray withLineEnds(QByteArray bytes, const char* lineEnd)
{
    // The array is passed by value, so replacing in place leaves the caller's bytes alone.
    return bytes.replace("\r\n", lineEnd);
}

} // namespace

TEST(MinutesFormat, ACustomFieldIsWrittenOnlyWhenItsCaptionIsNotItsOwnDefault)
{
    // A field without a line of its own adds nothing to the three empty lines that are always
    // there. Captioning field 0 "Shift" with the value "Day" puts an empty line and "Shift: Day"
    // in front of those three. The comparison is exact and made with the field's own default:
    // "Custom2" in field 0, "custom1" and "Custom6 " all count as captions, while the value plays
    // no part.
    const struct {
        const char* name;
        // Counted from 0, so field 2 is the one whose default is "Custom3".
        int field;
        const char* caption;
        const char* value;
        QByteArray lines;
    } cases[] = {
        {"all defaults: three empty lines", 0, "Custom1", "Day", "\r\n\r\n\r\n"},
        {"own caption", 0, "Shift", "Day",
         "\r\n"
         "Shift: Day\r\n\r\n\r\n\r\n"},
        {"own caption, empty value", 2, "Scrap", "",
         "\r\n"
         "Scrap: \r\n\r\n\r\n\r\n"},
        {"default of another field counts as a caption", 0, "Custom2", "x",
         "\r\n"
         "Custom2: x\r\n\r\n\r\n\r\n"},
        {"case alone differs", 0, "custom1", "x",
         "\r\n"
         "custom1: x\r\n\r\n\r\n\r\n"},
        {"default caption with a value is left out", 2, "Custom3", "ignored", "\r\n\r\n\r\n"},
        {"trailing blank differs", 5, "Custom6 ", "y",
         "\r\n"
         "Custom6 : y\r\n\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        MinutesContent m = someMinutes();
        m.customFields[size_t(c.field)] = {QString::fromUtf8(c.caption),
                                           QString::fromUtf8(c.value)};
        EXPECT_EQ(customFieldLines(formatMinutes(m)), c.lines) << c.name;
    }
}

TEST(MinutesFormat, NotesTakeOneLinePerParagraphAndNamesStandAsTyped)
{
    MinutesContent m = someMinutes();
    // An empty name and a name given twice: each attendee still gets a block, neither dropped nor
    // merged. The first one's notes end in a line break and so hold a third, empty paragraph.
    m.attendees = {{QString(), QStringLiteral("one\ntwo\n")},
                   {QStringLiteral("caf\u00e9"), QString()},
                   {QStringLiteral("caf\u00e9"), QStringLiteral("x")}};
    m.safetyNotes = QStringLiteral("Wet floor");
    const QByteArray file = formatMinutes(m);

    EXPECT_TRUE(file.contains("\r\nAttendees:    caf\xc3\xa9   caf\xc3\xa9\r\n"));
    // Each block writes its notes one line per paragraph and then one empty line. "one\ntwo\n"
    // therefore gives two lines of text and two empty ones, empty notes give two empty lines, and
    // "x" gives its line and one empty line.
    EXPECT_TRUE(file.contains(
        "\r\n- -\r\n===============\r\none\r\ntwo\r\n\r\n\r\n- caf\xc3\xa9-\r\n"
        "===============\r\n\r\n\r\n- caf\xc3\xa9-\r\n===============\r\nx\r\n\r\n"
        "Health and Saftey Issues\r\n============================\r\nWet floor\r\n\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith("\r\n\r\n" + Closing));
    EXPECT_FALSE(file.contains("\n\n")) << "every line end is CR LF";
    // The file is UTF-8 without a byte-order mark.
    EXPECT_FALSE(file.startsWith("\xef\xbb\xbf"));
}

TEST(MinutesComments, AreWhatFollowsTheEditorsClosingHeading)
{
    const struct {
        const char* name;
        QByteArray file;
        // An empty array means that the heading was found and nothing follows it. No value means
        // that the comments cannot be told from the minutes. A save treats the two differently,
        // since only the second calls for a backup.
        std::optional<QByteArray> comments;
    } cases[] = {
        {"no comments", "Meeting\r\n" + Closing, QByteArray()},
        {"two comment blocks", "Meeting\r\n" + Closing + "\r\nfirst\r\n\r\nsecond\r\n",
         QByteArray("\r\nfirst\r\n\r\nsecond\r\n")},
        {"a comment repeating the heading: the editor's cannot be told",
         "Meeting\r\n\r\n" + Closing + "\r\n" + Closing, std::nullopt},
        {"notes repeating the heading: the editor's cannot be told",
         "Notes:\r\n\r\n" + Closing + "\r\nmore notes\r\n\r\n" + Closing + "\r\nA comment.\r\n",
         std::nullopt},
        {"no heading", "Meeting\r\nsomething else\r\n", std::nullopt},
        {"heading without its underline", "Meeting\r\nComments/Suggetions/Opinions\r\n",
         std::nullopt},
        {"heading inside a line is no heading",
         "x Comments/Suggetions/Opinions\r\n============================\r\n", std::nullopt},
    };
    // A lone heading counts wherever it starts a line and has its underline. In the two repeated
    // cases both headings follow an empty line, so nothing marks one of them as the editor's.
    for (const auto& c : cases)
        EXPECT_EQ(commentsOf(c.file), c.comments) << c.name;
}

TEST(MinutesSave, ASecondSaveKeepsTheReadersComments)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("031202.mnt"));
    saveMinutes(path, "first minutes\r\n" + Closing);
    // Appends a comment the way a reader's viewer does, starting with an empty line. That line
    // belongs to the comment and must be carried over with it.
    QFile append(path);
    ASSERT_TRUE(append.open(QIODevice::Append));
    append.write("\r\nPlease check press 2.\r\n");
    // Closing writes out what the file object still buffers; the save below has to find the
    // comment on the disk.
    append.close();

    saveMinutes(path, "second minutes\r\n" + Closing);

    EXPECT_EQ(test::readBytes(path),
              "second minutes\r\n" + Closing + "\r\nPlease check press 2.\r\n");
    // No backup is expected, because nothing of the old file but its replaced minutes is lost.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("031202.mnt")});
}

TEST(MinutesSave, AnOldFileWithoutTheClosingHeadingIsKeptAsBackup)
{
    const test::TempDir dir;
    // Without the heading there is no telling whether the text holds comments, so the whole file
    // has to be kept.
    const QString path = dir.write(QStringLiteral("031202.mnt"), "not written by the editor\r\n");

    saveMinutes(path, "minutes\r\n" + Closing);

    EXPECT_EQ(test::readBytes(path), "minutes\r\n" + Closing);
    EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")),
              QByteArray("not written by the editor\r\n"));
}

TEST(MinutesSave, OldNotesHoldingTheHeadingNeverComeBackAsComments)
{
    const test::TempDir dir;
    // The first heading follows directly on a line of text, the second follows an empty line as
    // the editor writes it. The second is therefore the real one, and "old notes" between them
    // belongs to the old minutes.
    const QByteArray old =
        "old minutes\r\n" + Closing + "old notes\r\n\r\n" + Closing + "\r\nA comment.\r\n";
    const QString path = dir.write(QStringLiteral("031202.mnt"), old);

    saveMinutes(path, QString::fromLatin1("new minutes\r\n" + Closing));

    // Taking the first heading for the editor's would bring "old notes" and a second heading back
    // into the new file as comments.
    EXPECT_EQ(test::readBytes(path), "new minutes\r\n" + Closing + "\r\nA comment.\r\n");
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("031202.mnt")});
}

TEST(MinutesSave, AnEarlierBackupIsNeverReplaced)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), "foreign one\r\n");
    // The first name a backup would take is already in use.
    dir.write(QStringLiteral("031202.mnt.bak"), "earlier backup\r\n");

    saveMinutes(path, QString::fromLatin1("minutes\r\n" + Closing));
    // The first save left a file with the heading, which needs no backup. Text without it has to
    // be put back for the second save to make one.
    test::writeBytes(path, "foreign two\r\n");
    saveMinutes(path, QString::fromLatin1("minutes\r\n" + Closing));

    EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")), QByteArray("earlier backup\r\n"));
    // A taken name is passed over by counting from 2: ".bak" holds the earlier backup, so the
    // first save writes ".2.bak" and the second ".3.bak".
    EXPECT_EQ(test::readBytes(path + QStringLiteral(".2.bak")), QByteArray("foreign one\r\n"));
    EXPECT_EQ(test::readBytes(path + QStringLiteral(".3.bak")), QByteArray("foreign two\r\n"));
}

TEST(MinutesSave, AWindows1252FileKeepsItsEncodingAndTheCommentsTheirBytes)
{
    const test::TempDir dir;
    // The literal is split after \xdf because a hexadecimal escape takes in all the hexadecimal
    // digits that follow, and the "e" of the next word is one.
    const QByteArray comment = "\r\nGr\xfc\xdf"
                               "e von M\xfcller \x80 5\r\n";
    const QByteArray old = "old\r\n" + Closing + comment;
    const QString path = dir.write(QStringLiteral("031202.mnt"), old);

    // "ü" has the byte FC in Windows-1252, so the new minutes fit the old file's encoding and the
    // comment need not be touched.
    saveMinutes(path, QStringLiteral("J\u00fcrgen\r\n") + QString::fromLatin1(Closing));
    EXPECT_EQ(test::readBytes(path), "J\xfcrgen\r\n" + Closing + comment);
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("031202.mnt")});

    // Minutes that Windows-1252 cannot hold make a UTF-8 file; the comments
    // are converted, and the old file is kept with their old bytes.
    const QByteArray windowsFile = test::readBytes(path);
    // U+0416 has no byte in Windows-1252 and becomes D0 96 in UTF-8. A file holds one encoding
    // only, so the comment has to follow: FC becomes C3 BC, and the euro sign's 80 becomes E2 82
    // AC.
    saveMinutes(path, QStringLiteral("\u0416\r\n") + QString::fromLatin1(Closing));
    EXPECT_EQ(test::readBytes(path), "\xd0\x96\r\n" + Closing +
                                         "\r\nGr\xc3\xbc\xc3\x9f"
                                         "e von M\xc3\xbcller \xe2\x82\xac 5\r\n");
    // The backup holds the file as the save just before left it, not the one the test began with.
    EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")), windowsFile);
}

TEST(MinutesSave, AWindows1252FileThatWouldReadAsUtf8BecomesUtf8)
{
    // Once "M\xfcller" is gone, the comment's bytes alone would be valid
    // UTF-8 and mean other characters.
    const test::TempDir dir;
    // The FC of the first line keeps the whole file from being valid UTF-8. DF 85 in the comment
    // stands for "ß…" in Windows-1252, but is also a well-formed two-byte UTF-8 sequence.
    const QByteArray old = "M\xfcller\r\n" + Closing + "\r\nGru\xdf\x85\r\n";
    const QString path = dir.write(QStringLiteral("031202.mnt"), old);

    saveMinutes(path, QString::fromLatin1("Mueller\r\n" + Closing));

    // The minutes are plain ASCII now, yet the comment's bytes change, so that its characters stay
    // the same: DF becomes C3 9F and 85 becomes E2 80 A6.
    EXPECT_EQ(test::readBytes(path), "Mueller\r\n" + Closing + "\r\nGru\xc3\x9f\xe2\x80\xa6\r\n");
    // Since the comment's bytes were not carried over as they were, the old file is kept.
    EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")), old);
}

TEST(MinutesSave, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    const test::TempDir dir;
    const QByteArray minutes = "minutes\r\n" + Closing;

    // The folder "gone" does not exist, and the save does not create it.
    EXPECT_EQ(errorOf([&] { saveMinutes(dir.file(QStringLiteral("gone/031202.mnt")), minutes); }),
              "Invalid filename");

    // A folder with the name of the day's file stands where the file should go.
    const QString folder = dir.file(QStringLiteral("031202.mnt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(errorOf([&] { saveMinutes(folder, minutes); }), "File access denied");

    // With its extension the name has 304 characters, more than the 255 bytes that common Linux
    // file systems allow for one name.
    const QString tooLong = dir.file(QString(300, QLatin1Char('m')) + QStringLiteral(".mnt"));
    EXPECT_EQ(errorOf([&] { saveMinutes(tooLong, minutes); }), "Invalid filename");
    // The folder made above is still there, but filesIn() lists no folders, so the expected list
    // is empty.
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}

TEST(MinutesSave, AFullOrReadOnlyDiskLeavesTheOldFileIntact)
{
    test::Tmpfs disk(QStringLiteral("size=64k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(QStringLiteral("031202.mnt"));
    const QByteArray old = "old minutes\r\n" + Closing + "\r\nA comment.\r\n";
    test::writeBytes(path, old);

    // 200 KiB of minutes cannot fit on a disk of 64 KiB, so the write fails part of the way
    // through.
    EXPECT_EQ(errorOf([&] { saveMinutes(path, QString(200 * 1024, QLatin1Char('x'))); }),
              "Disk full");
    EXPECT_EQ(test::readBytes(path), old);
    // The half-written new file must be removed too, or it would keep the disk full.
    EXPECT_EQ(filesIn(disk.path()), QStringList{QStringLiteral("031202.mnt")});

    // Remounting keeps the content, so the same old file now meets a disk that refuses writing
    // rather than one that runs out of room.
    ASSERT_TRUE(disk.remount(QStringLiteral("ro")));
    EXPECT_EQ(errorOf([&] { saveMinutes(path, "new\r\n" + Closing); }), "File access denied");
    EXPECT_EQ(test::readBytes(path), old);
}

TEST(MinutesSave, AFailedSaveLeavesNoBackupBehind)
{
    test::Tmpfs disk(QStringLiteral("size=64k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(QStringLiteral("031202.mnt"));
    // The content has no closing heading, so each save here needs a backup of these 24 KiB besides
    // the new file.
    const QByteArray foreign(24 * 1024, 'f');
    test::writeBytes(path, foreign);
    // The disk holds 64 KiB. In the first case the old 24 and the new 48 make 72. In the second
    // the old 24 and the new 24 make 48, which fits, but another 24 for the backup make 72 again.
    const struct {
        const char* name;
        qsizetype minutesSize;
    } cases[] = {
        {"the new minutes do not fit", 48 * 1024},
        {"the new minutes fit, their backup does not", 24 * 1024},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { saveMinutes(path, QString(c.minutesSize, QLatin1Char('x'))); }),
                  "Disk full")
            << c.name;
        EXPECT_EQ(test::readBytes(path), foreign) << c.name;
        // Neither the new file nor a started backup may remain. The second case would otherwise
        // begin with less room, or with a backup already there.
        EXPECT_EQ(filesIn(disk.path()), QStringList{QStringLiteral("031202.mnt")}) << c.name;
    }
}

TEST(MinutesSave, AFolderThatTakesNoNewFileHasTheDaysFileRewrittenInPlace)
{
    // Room for the folder and the day's file only.
    test::Tmpfs disk(QStringLiteral("size=64k,nr_inodes=2"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.file(QStringLiteral("031202.mnt"));
    // This file takes the last inode, so from here on no file can be created beside it.
    test::writeBytes(path, "old\r\n" + Closing + "\r\nA comment.\r\n");

    // The usual way, a new file that takes the old one's place, is closed. The comments have to be
    // read before the file is overwritten, as there is no second copy to take them from.
    saveMinutes(path, QString::fromLatin1("new\r\n" + Closing));
    EXPECT_EQ(test::readBytes(path), "new\r\n" + Closing + "\r\nA comment.\r\n");

    const QByteArray before = test::readBytes(path);
    // Writing in place puts the old content at risk: 100 KiB do not fit on 64 KiB, and the file
    // must still read as before afterwards.
    EXPECT_EQ(errorOf([&] {
                  saveMinutes(path,
                              QString(100 * 1024, QLatin1Char('x')) + QString::fromLatin1(Closing));
              }),
              "Disk full");
    EXPECT_EQ(test::readBytes(path), before);

    // A file that would need a backup beside it is not given up.
    test::writeBytes(path, "foreign\r\n");
    // The heading is missing, so a backup would be needed, and there is no inode for one. The test
    // asks for an error of whatever wording: what counts is that the old text is not overwritten
    // without a copy.
    EXPECT_NE(errorOf([&] { saveMinutes(path, QString::fromLatin1("new\r\n" + Closing)); }),
              "(no error)");
    EXPECT_EQ(test::readBytes(path), QByteArray("foreign\r\n"));
    EXPECT_EQ(filesIn(disk.path()), QStringList{QStringLiteral("031202.mnt")});
}

TEST(MinutesSave, AFileHeldByAReaderIsNotReplaced)
{
    const test::TempDir dir;
    const QByteArray old = "old\r\n" + Closing;
    const QString path = dir.write(QStringLiteral("031202.mnt"), old);
    {
        // The reader holds its shared lock for as long as it lives; the inner braces end that
        // before the file is read and saved again below.
        TextFileReader viewer(path, FileLock::Shared);
        EXPECT_EQ(errorOf([&] { saveMinutes(path, "new\r\n" + Closing); }), "File access denied");
    }
    EXPECT_EQ(test::readBytes(path), old);
    // The same save now succeeds, which shows that the lock alone stood in its way.
    saveMinutes(path, "new\r\n" + Closing);
    EXPECT_EQ(test::readBytes(path), "new\r\n" + Closing);
}

// A line break that reached a one-line value would end its line early with a
// lone CR or LF; each becomes a space, while notes keep their paragraphs.
TEST(MinutesFormat, LineBreaksInOneLineValuesBecomeSpaces)
{
    // Five kinds of break between six letters. CR LF counts as one and gives a single space, so
    // the result has five spaces and not six.
    const QString broken = QStringLiteral("a\r\nb\rc\nd\u2028e\u2029f");
    const QByteArray oneLine = "a b c d e f";
    const struct {
        const char* name;
        // Puts the broken text into the one value that the case is about; the rest of the minutes
        // stay as someMinutes() gives them.
        std::function<void(MinutesContent&)> set;
        QByteArray line;
    } cases[] = {
        {"company", [&](MinutesContent& m) { m.company = broken; },
         "Meeting Minutes for " + oneLine},
        {"date", [&](MinutesContent& m) { m.date = broken; }, "Date: " + oneLine},
        {"time", [&](MinutesContent& m) { m.time = broken; }, "Time: " + oneLine},
        {"topics", [&](MinutesContent& m) { m.topics = broken; }, "Topics: " + oneLine},
        {"days accident free", [&](MinutesContent& m) { m.daysAccidentFree = broken; },
         "Comments: " + oneLine},
        {"complaints", [&](MinutesContent& m) { m.complaints = broken; },
         "Customer Complaints: " + oneLine},
        {"oldest past due", [&](MinutesContent& m) { m.oldestPastDue = broken; },
         "Oldest Past Due: " + oneLine},
        {"custom caption and value",
         [&](MinutesContent& m) {
             // The caption is not the field's default, so the field is written and both halves of
             // its line are covered.
             m.customFields[3] = {broken, broken};
         },
         oneLine + ": " + oneLine},
        {"sales goal", [&](MinutesContent& m) { m.salesGoal = broken; },
         "Sales Goal:     " + oneLine},
        {"production actual", [&](MinutesContent& m) { m.productionActual = broken; },
         "Production Actual:         " + oneLine},
        {"attendee name",
         [&](MinutesContent& m) {
             // The name and the notes sit side by side here: the name's breaks become spaces while
             // the notes keep their two lines.
             m.attendees = {{broken, QStringLiteral("one\r\ntwo")}};
         },
         "- " + oneLine + "-\r\n===============\r\none\r\ntwo"},
    };
    for (const auto& c : cases) {
        MinutesContent m = someMinutes();
        c.set(m);
        const QByteArray file = formatMinutes(m);
        // The line has to stand alone between two line ends. The CR LF put in front of the file
        // lets the very first line pass the same check.
        EXPECT_TRUE(("\r\n" + file).contains("\r\n" + c.line + "\r\n")) << c.name << "\n"
                                                                        << file.toStdString();
        // If each CR belongs to a CR LF pair, the two counts agree; a lone CR would make the first
        // one larger. The next check does the same for LF.
        EXPECT_EQ(file.count('\r'), file.count("\r\n")) << c.name << ": no lone CR";
        EXPECT_EQ(file.count('\n'), file.count("\r\n")) << c.name << ": no lone LF";
        // These are the UTF-8 bytes of U+2028 and U+2029, which the counts of CR and LF would not
        // notice.
        EXPECT_FALSE(file.contains("\xe2\x80\xa8") || file.contains("\xe2\x80\xa9")) << c.name;
    }
}

// What the editor saves is put together and encoded as it is written; the
// file holds byte for byte what formatMinutes() makes of the same minutes,
// whatever characters, line ends and lengths the notes and values hold, and
// whether the notes are given or fetched.
TEST(MinutesSave, WritesTheBytesOfTheFormattedMinutes)
{
    // Other characters all through a text longer than any buffer a writer
    // would hold, so that some stand at every kind of place in one.
    QString mixed;
    // Each turn adds 9 UTF-16 units, the emoji being two of them, which make 14 bytes in UTF-8. As
    // 9 is odd, the ends of blocks whose size is a power of two fall on each of the 9 places in
    // time, also between the two surrogates and between CR and LF.
    while (mixed.size() < 600 * 1024)
        mixed += QStringLiteral("x\u20ac\U0001F600ab\u00e9\r\n");
    QString lineEndsEverywhere;
    // Lines of 0 to 39 characters, so that the line ends move along against any fixed step width.
    // Lengths divisible by 3 end in CR and the others in LF.
    for (int length = 0; length < 40; ++length)
        lineEndsEverywhere += QString(length, QLatin1Char('x')) + (length % 3 == 0 ? u'\r' : u'\n');
    // A zero is a character like any other in a QString and must not end the text on its way to
    // the file.
    const QChar zero(0);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"plain ASCII lines",
         QStringLiteral("Reviewed the schedule for line 3.\nParts due Friday.\n")},
        {"every kind of line end", QStringLiteral("a\r\nb\rc\nd\r\r\ne\n\rf\r")},
        {"line ends at every place of a step", lineEndsEverywhere},
        {"zero characters",
         QStringLiteral("a") + zero + QStringLiteral("b\r") + zero + QStringLiteral("\nc") + zero},
        {"other characters among ASCII",
         QString(15, QLatin1Char('x')) + QStringLiteral("\u00e9") + QString(16, QLatin1Char('y')) +
             QStringLiteral("\u20ac\u00a0caf\u00e9\nJ\u00fcrgen \U0001F600")},
        {"a pair of surrogates across a step",
         QString(15, QLatin1Char('x')) + QStringLiteral("\U0001F600 end")},
        {"lone surrogates", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") +
                                QChar(0xDE00) + QStringLiteral("\n") + QChar(0xD83D)},
        {"a line separator stays in notes", QStringLiteral("a\u2028b")},
        {"a line of a megabyte", QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral("\ny")},
        {"other characters all through a long text", mixed},
        {"a long run of other characters", QString(400 * 1024, QChar(0x20AC))},
    };
    for (const auto& c : cases) {
        for (const bool fetched : {false, true}) {
            MinutesContent m = someMinutes();
            m.topics = c.text;
            // The same text goes in as a name too, where its line breaks must become spaces, while
            // the notes below keep theirs.
            m.attendees.push_back({c.text, QStringLiteral("x")});
            const QString text = c.text;
            // Notes hold either a text or a function that gives it. The function has its own copy
            // of the text and can be called again, which is needed here: the notes are used in two
            // places, and the minutes are both saved and formatted.
            const MinutesNotes notes =
                fetched ? MinutesNotes([text] { return text; }) : MinutesNotes(text);
            m.attendees.push_back({QStringLiteral("Ann"), notes});
            m.safetyNotes = notes;
            const test::TempDir dir;
            const QString path = dir.file(QStringLiteral("031202.mnt"));
            saveMinutes(path, m);
            // formatMinutes() builds the whole file in memory and so serves as the measure for
            // what the save wrote piece by piece.
            EXPECT_EQ(test::readBytes(path), formatMinutes(m))
                << c.name << (fetched ? ", fetched" : "");
            // The file of the first save is still there. Nothing follows its closing heading, so
            // no comments are added and the result is the encoded text alone.
            saveMinutes(path, c.text);
            EXPECT_EQ(test::readBytes(path), encodeText(c.text, TextEncoding::Utf8))
                << c.name << ", as text";
        }
    }
}

// The day's file is read in pieces of 64 KiB; what the save makes of it is
// what the whole file says, wherever a piece ends.
TEST(MinutesSave, ALongDaysFileIsJudgedAsAWhole)
{
    // Taken from the code under test, so the cases below stay on the edge of a piece if its size
    // changes.
    constexpr qsizetype Piece = DaysFilePiece;
    // Old notes padded so that `at` falls `offset` bytes after a piece's end.
    auto padded = [](qsizetype offset, const QByteArray& at) {
        // The filling stops 2 bytes short and a CR LF follows, so `at` begins at byte Piece +
        // offset. With -30 the heading's 28 characters and its CR LF end the piece and the
        // underline begins the next one; with 1 the CR is the last byte of the piece and the LF
        // the first of the next.
        QByteArray old = "old minutes\r\n";
        // The filling has no line end, so it forms one long line, and the last run is cut to the
        // bytes still missing.
        while (old.size() < Piece + offset - 2)
            old += QByteArray(std::min<qsizetype>(60, Piece + offset - 2 - old.size()), 'n');
        return old + "\r\n" + at;
    };
    const QByteArray comment = "\r\nPlease check press 2.\r\n";
    const QString minutes = QString::fromLatin1("new minutes\r\n" + Closing);
    const QByteArray saved = "new minutes\r\n" + Closing;
    const QByteArray windowsComment = "\r\nGr\xfc\xdf"
                                      "e\r\n";
    // The places are counted with CR LF. In the case with CR line ends, the first line and the
    // filling each lose a byte before the heading, so an offset of 2 puts it at the start of the
    // second piece, right behind its CR. In the case of the second heading neither one follows an
    // empty line, so the comments cannot be told and a backup is due; a search that stopped after
    // the first piece would miss that.
    const struct {
        const char* name;
        QByteArray old;
        QString minutes;
        QByteArray file;
        bool backup;
    } cases[] = {
        {"heading across the piece's end", padded(-30, Closing + comment), minutes, saved + comment,
         false},
        {"heading at the piece's end", padded(-Closing.size(), Closing + comment), minutes,
         saved + comment, false},
        {"heading after the piece's end, its line end the piece's last byte",
         padded(0, Closing + comment), minutes, saved + comment, false},
        {"the line end before the heading across the piece's end", padded(1, Closing + comment),
         minutes, saved + comment, false},
        {"a second heading after the piece's end",
         "old minutes\r\n" + Closing + padded(5, Closing + comment), minutes, saved, true},
        {"a heading inside a line across the piece's end", padded(-10, "x" + Closing + comment),
         minutes, saved, true},
        {"LF line ends, the heading across the piece's end",
         withLineEnds(padded(-10, Closing + comment), "\n"), minutes,
         saved + withLineEnds(comment, "\n"), false},
        {"CR line ends, the CR before the heading the piece's last byte",
         withLineEnds(padded(2, Closing + comment), "\r"), minutes,
         saved + withLineEnds(comment, "\r"), false},
        {"a UTF-8 character across the piece's end",
         padded(-1, "\xc3\xa9\r\n" + Closing + "\r\ncaf\xc3\xa9\r\n"), minutes,
         saved + "\r\ncaf\xc3\xa9\r\n", false},
        {"a Windows-1252 byte after the first piece",
         padded(10, "M\xfcller\r\n" + Closing + windowsComment),
         QStringLiteral("J\u00fcrgen\r\n") + QString::fromLatin1(Closing),
         "J\xfcrgen\r\n" + Closing + windowsComment, false},
    };
    // The Windows-1252 case has nothing but ASCII in its first piece. The encoding can be settled
    // only once the whole file has been seen, or the new "ü" would be written in UTF-8.
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path = dir.write(QStringLiteral("031202.mnt"), c.old);
        saveMinutes(path, c.minutes);
        EXPECT_EQ(test::readBytes(path), c.file) << c.name;
        // Checked in both directions: a backup that is not needed is as wrong as a missing one.
        EXPECT_EQ(QFile::exists(path + QStringLiteral(".bak")), c.backup) << c.name;
        if (c.backup) {
            EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")), c.old) << c.name;
        }
    }
}

namespace {

// A day's file as the editor writes it (the layout's example), without
// readers' comments.
QByteArray editorsFile()
{
    // The path is put together from literals when compiling, so QUILLERY_FIXTURES has to be
    // defined as a string literal by the build.
    return test::readBytes(QStringLiteral(QUILLERY_FIXTURES "/031202.mnt"));
}

QByteArray withZero(const char* before, const char* after)
{
    // The zero is added as a single character because a C string ends at its first zero: written
    // inside one literal, it would cut off all that follows.
    return QByteArray(before) + '\0' + after;
}

// Minutes whose health and safety notes are `notes`, as the editor writes
// them.
QByteArray minutesWithSafetyNotes(const QString& notes)
{
    // The safety notes come last before the closing heading, so whatever they hold stands right in
    // front of the place where the editor's heading is looked for.
    MinutesContent m = someMinutes();
    m.safetyNotes = notes;
    return formatMinutes(m);
}

// Starts with an empty line, as the viewer writes each comment.
const QByteArray Comment = "\r\nPlease check press 2.\r\n";

} // namespace

TEST(MinutesComments, AreFoundWhateverTheFilesLineEnds)
{
    const QByteArray minutes = editorsFile();
    // The heading is recognised with any line end, and the comments come back with the bytes they
    // have in the file. Where a CR file is followed by an appended comment, the bytes after the
    // underline are CR CR LF: the first CR alone ends the underline, and the CR LF belongs to the
    // comment. In the last case the file stops right after the underline, which still counts as a
    // heading.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray comments;
    } cases[] = {
        {"LF throughout", withLineEnds(minutes + Comment, "\n"), "\nPlease check press 2.\n"},
        {"CR throughout", withLineEnds(minutes + Comment, "\r"), "\rPlease check press 2.\r"},
        {"LF, then a comment the viewer appended", withLineEnds(minutes, "\n") + Comment, Comment},
        {"CR, then a comment the viewer appended", withLineEnds(minutes, "\r") + Comment, Comment},
        {"the underline without a line end", minutes.chopped(2), QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commentsOf(c.file), std::optional<QByteArray>(c.comments)) << c.name;
}

// The editor puts its heading after the empty line that ends the health and
// safety notes, and the viewer starts each comment with an empty line: a
// repeated heading that stands elsewhere is a quote.
TEST(MinutesComments, OfARepeatedHeadingTheEditorsIsTheOneWhereTheEditorPutsIt)
{
    // Has no line end after the underline, so that a test can let text follow or end the notes
    // with it.
    const QString heading =
        QStringLiteral("Comments/Suggetions/Opinions\n============================");
    // The quoted heading follows a line of text and not an empty line, which is what sets it apart
    // from the editor's.
    const QByteArray quote = "\r\nAs asked under\r\n" + Closing + "\r\nNext.\r\n";
    // Only the position decides. Notes of "Spill." and the heading put the quote behind a line of
    // text, while the editor's own follows the empty line that ends the notes. When both headings
    // follow an empty line, or neither does, there is no choice to be made and no value is
    // returned, even though one of the two may well be the editor's.
    const struct {
        const char* name;
        QByteArray file;
        std::optional<QByteArray> comments;
    } cases[] = {
        {"the notes quote it inside a paragraph",
         minutesWithSafetyNotes(QStringLiteral("Spill.\n") + heading +
                                QStringLiteral("\nMopped.")) +
             Comment,
         Comment},
        {"the notes end with it",
         minutesWithSafetyNotes(QStringLiteral("Spill.\n") + heading) + Comment, Comment},
        {"the notes quote it, LF throughout",
         withLineEnds(minutesWithSafetyNotes(QStringLiteral("Spill.\n") + heading) + Comment, "\n"),
         withLineEnds(Comment, "\n")},
        {"a comment quotes it", editorsFile() + quote, quote},
        {"a comment of nothing but the heading", editorsFile() + "\r\n" + Closing, std::nullopt},
        {"notes of nothing but the heading between empty paragraphs",
         minutesWithSafetyNotes(QStringLiteral("\n") + heading + QStringLiteral("\n")) + Comment,
         std::nullopt},
        {"no heading where the editor puts it",
         "Notes\r\n" + Closing + "more\r\n" + Closing + "x\r\n", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commentsOf(c.file), c.comments) << c.name;
}

TEST(MinutesSave, ReadersCommentsAreCarriedOverByteForByteWhereverTheyCanBe)
{
    // Three sets of minutes for three demands on the encoding: plain ASCII fits in any, U+0416
    // needs UTF-8, and "ü" makes the old file one of Windows-1252.
    MinutesContent asciiMinutes = someMinutes();
    asciiMinutes.topics = QStringLiteral("Second save");
    MinutesContent wideMinutes = asciiMinutes;
    wideMinutes.topics = QStringLiteral("\u0416");
    MinutesContent windowsMinutes = someMinutes();
    windowsMinutes.company = QStringLiteral("M\u00fcller");
    const QByteArray windowsFile =
        encodeText(formatMinutesText(windowsMinutes), TextEncoding::Windows1252);
    // The cases below mean something only if the old file really is recognised as Windows-1252, so
    // the test stops here if it is not.
    ASSERT_EQ(encodingOf(windowsFile), TextEncoding::Windows1252);
    const QString heading =
        QStringLiteral("Comments/Suggetions/Opinions\n============================");
    const QByteArray quote = "\r\nAs asked under\r\n" + Closing + "\r\nNext.\r\n";
    const struct {
        const char* name;
        QByteArray old;
        // A reference to one of the minutes above, which outlive the table.
        const MinutesContent& minutes;
        QByteArray comments; // as the new file holds them
        bool backup;
    } cases[] = {
        {"LF throughout", withLineEnds(editorsFile() + Comment, "\n"), asciiMinutes,
         "\nPlease check press 2.\n", false},
        {"CR throughout", withLineEnds(editorsFile() + Comment, "\r"), asciiMinutes,
         "\rPlease check press 2.\r", false},
        {"LF, then a comment the viewer appended", withLineEnds(editorsFile(), "\n") + Comment,
         asciiMinutes, Comment, false},
        {"the heading twice, the notes quoting it",
         minutesWithSafetyNotes(QStringLiteral("Spill.\n") + heading +
                                QStringLiteral("\nMopped.")) +
             Comment,
         asciiMinutes, Comment, false},
        {"the heading twice, a comment quoting it", editorsFile() + quote, asciiMinutes, quote,
         false},
        {"a Windows-1252 file, the new minutes plain ASCII", windowsFile + Comment, asciiMinutes,
         Comment, false},
        {"zero bytes in the comments of a Windows-1252 file",
         windowsFile + withZero("\r\nok", "hidden\r\n"), asciiMinutes,
         withZero("\r\nok", "hidden\r\n"), false},
        {"zero bytes in comments made UTF-8 for minutes Windows-1252 cannot hold",
         windowsFile + withZero("\r\nGr\xfc\xdf"
                                "e",
                                "hidden \x80\r\n"),
         wideMinutes,
         withZero("\r\nGr\xc3\xbc\xc3\x9f"
                  "e",
                  "hidden \xe2\x82\xac\r\n"),
         true},
    };
    // The zero bytes show that comments are handled by length and not as C strings: what stands
    // behind the zero must arrive as well, both when bytes are copied and when they are converted.
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path = dir.write(QStringLiteral("031202.mnt"), c.old);

        const MinutesSaveResult result = saveMinutes(path, c.minutes);

        // The new minutes get CR LF whatever the old file used, while the comments keep their own
        // line ends, so the two may differ within one file.
        EXPECT_EQ(test::readBytes(path), formatMinutes(c.minutes) + c.comments) << c.name;
        // This holds for the converted comments as well: their text arrives in the new file, even
        // though their old bytes survive only in the backup.
        EXPECT_FALSE(result.commentsNotCarried) << c.name;
        if (c.backup) {
            EXPECT_EQ(result.backup, path + QStringLiteral(".bak")) << c.name;
            EXPECT_EQ(test::readBytes(path + QStringLiteral(".bak")), c.old) << c.name;
        } else {
            // An empty name tells the caller that no backup was made.
            EXPECT_EQ(result.backup, QString()) << c.name;
            EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("031202.mnt")}) << c.name;
        }
    }
}

TEST(MinutesSave, CommentsThatCannotBeToldApartAreKeptInTheBackupAndSaidSo)
{
    // The first two files hold two headings that both follow an empty line, the third has none. In
    // all three the comments may exist but cannot be told, so the save goes ahead and reports it.
    const struct {
        const char* name;
        QByteArray old;
    } cases[] = {
        {"a comment of nothing but the heading", editorsFile() + "\r\n" + Closing},
        {"the same, LF throughout", withLineEnds(editorsFile() + "\r\n" + Closing, "\n")},
        {"no heading at all", "not written by the editor\r\n"},
    };
    const QString minutes = QString::fromLatin1("new minutes\r\n" + Closing);
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path = dir.write(QStringLiteral("031202.mnt"), c.old);

        const MinutesSaveResult first = saveMinutes(path, minutes);
        // The flag and the name belong together: the caller can say that comments are missing and
        // where the old file still has them.
        EXPECT_TRUE(first.commentsNotCarried) << c.name;
        EXPECT_EQ(first.backup, path + QStringLiteral(".bak")) << c.name;
        EXPECT_EQ(test::readBytes(path), "new minutes\r\n" + Closing) << c.name;
        EXPECT_EQ(test::readBytes(first.backup), c.old) << c.name;

        // The name reported is the one written, never an earlier copy's.
        test::writeBytes(path, c.old);
        // The old text was put back, so this save needs a backup again. ".bak" is taken by the
        // first one, and the result has to name ".2.bak".
        const MinutesSaveResult second = saveMinutes(path, minutes);
        EXPECT_TRUE(second.commentsNotCarried) << c.name;
        EXPECT_EQ(second.backup, path + QStringLiteral(".2.bak")) << c.name;
        EXPECT_EQ(test::readBytes(second.backup), c.old) << c.name;
    }
}

// A day's file reached through a link, the link holding its target as an
// absolute path or from its own folder (test::LinkedFile).
TEST(MinutesSave, ADaysFileReachedThroughALinkIsReplacedWhereItLies)
{
    const QString minutes = QString::fromLatin1("new minutes\r\n" + Closing);
    const struct {
        const char* name;
        QByteArray old;
        QByteArray saved;
        // The files expected in the target's folder after the save; the second case adds the
        // backup, which belongs beside the shared file and not beside the link.
        QStringList shared;
    } olds[] = {
        {"comments carried over",
         editorsFile() + Comment,
         "new minutes\r\n" + Closing + Comment,
         {QStringLiteral("031202.mnt")}},
        {"the old file kept beside the shared one",
         "not written by the editor\r\n",
         "new minutes\r\n" + Closing,
         {QStringLiteral("031202.mnt"), QStringLiteral("031202.mnt.bak")}},
    };
    for (const auto& kind : test::LinkKinds) {
        for (const auto& old : olds) {
            const std::string name = std::string(kind.name) + ", " + old.name;
            // The link lies in one folder and its target in another, so a file that lands on the
            // wrong side is easy to see.
            const test::LinkedFile day(QStringLiteral("031202.mnt"), kind.relative);
            test::writeBytes(day.target, old.old);
            if (!day.makeLink())
                GTEST_SKIP() << "the system makes no symbolic links here";

            const MinutesSaveResult result = saveMinutes(day.link, minutes);

            // The link must still be a link with the same text. Putting the new file in the place
            // of the path as given would replace the link and leave the shared file old.
            EXPECT_EQ(test::symbolicLinkTarget(day.link), day.linkText) << name;
            EXPECT_EQ(test::readBytes(day.target), old.saved) << name;
            // Nothing but the link itself: no temporary file and no backup were left on this side.
            EXPECT_EQ(filesIn(day.here), QStringList{QStringLiteral("031202.mnt")}) << name;
            EXPECT_EQ(filesIn(day.shared), old.shared) << name;
            if (result.commentsNotCarried) {
                // Both paths are made absolute first, so the test does not depend on the form in
                // which the save reports the name.
                EXPECT_EQ(QFileInfo(result.backup).absoluteFilePath(),
                          QFileInfo(day.target + QStringLiteral(".bak")).absoluteFilePath())
                    << name;
            }

            // The lock that keeps the viewer out is on the shared file.
            const QByteArray saved = test::readBytes(day.target);
            // The reader opens the target directly and lives to the end of the loop's body, so the
            // save through the link has to meet a lock taken under another name.
            TextFileReader viewer(day.target, FileLock::Shared);
            EXPECT_EQ(errorOf([&] { saveMinutes(day.link, minutes); }), "File access denied")
                << name;
            EXPECT_EQ(test::readBytes(day.target), saved) << name;
        }
    }
}

// A link whose file is gone is a fault to be told, not a place for a new
// day's file.
TEST(MinutesSave, ALinkThatLeadsNowhereIsAFileNotFound)
{
    for (const auto& kind : test::LinkKinds) {
        // Only the link is made and the target is never written, so the link leads to a file that
        // does not exist.
        const test::LinkedFile day(QStringLiteral("031202.mnt"), kind.relative);
        if (!day.makeLink())
            GTEST_SKIP() << "the system makes no symbolic links here";

        EXPECT_EQ(errorOf([&] { saveMinutes(day.link, "minutes\r\n" + Closing); }),
                  "File not found")
            << kind.name;
        EXPECT_EQ(test::symbolicLinkTarget(day.link), day.linkText) << kind.name;
        // A save that simply opened the path for writing would have created the target through the
        // link.
        EXPECT_FALSE(QFileInfo::exists(day.target)) << kind.name;
        // QDir leaves out a link without a target unless QDir::System is given. Folders are listed
        // here too, so nothing at all may have been added beside the link.
        EXPECT_EQ(QDir(day.here).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("031202.mnt")})
            << kind.name;
        EXPECT_EQ(filesIn(day.shared), QStringList()) << kind.name;
    }
}
