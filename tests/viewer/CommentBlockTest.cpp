/*
 * Compares, byte for byte, what commentBlock builds and what appendCommentBlock leaves in a
 * minutes file, and the error text when the file is missing, locked, replaced or on a full disk.
 * Most tests write a file into a fresh TempDir, append to it and read the whole file back, so a
 * change outside the new block shows up too. The SharedMinutesFile tests play the other program
 * within the same process: OtherProgramsLock holds the file open for a scope, and
 * ScopedAppendInterleaving runs a step in the middle of an append.
 */
#include "CommentBlock.h"
#include "AppendFile.h"
#include "ErrorOf.h"
#include "FileLock.h"
#include "MinutesText.h"
#include "TempDir.h"
#include "TextFile.h"
#include "UserError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

#include <unistd.h>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// Another program holding the file open with an advisory lock, as the editor
// does while it replaces the file and another viewer while it reads it.
class OtherProgramsLock {
public:
    // An exclusive lock needs the file open for writing too, a shared one just for reading.
    // Neither mode creates a missing file. If opening or locking fails the object still exists, so
    // a test has to check locked() before it relies on the lock.
    OtherProgramsLock(const QString& path, FileLock lock)
        : m_file(openFile(path, lock == FileLock::Exclusive ? "r+b" : "rb"))
    {
        m_locked = m_file != nullptr && lockFile(m_file, lock);
    }
    ~OtherProgramsLock()
    {
        // Closing the stream also gives up the lock, so the end of a test's inner block is the
        // moment the other program is done.
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    // A copy would close the same stream a second time.
    OtherProgramsLock(const OtherProgramsLock&) = delete;
    OtherProgramsLock& operator=(const OtherProgramsLock&) = delete;

    [[nodiscard]] bool locked() const { return m_locked; }

private:
    std::FILE* m_file;
    bool m_locked = false;
};

// Replaces the file at `path` as the editor's save does: a new file written
// beside it and renamed over it.
void replaceByRename(const QString& path, const QByteArray& bytes)
{
    // The new file lies in the same folder, so the rename stays within one file system and swaps
    // the name in one step. A stream opened before it goes on referring to the old file.
    const QString temporary = path + QStringLiteral(".new");
    test::writeBytes(temporary, bytes);
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot rename the replacement into place");
}

// Plain ASCII with CRLF line ends. The encoding tests add a line with other bytes to it to make
// the file UTF-8 or Windows-1252.
const QByteArray EditorsFile = "Comments/Suggetions/Opinions\r\n"
                               "============================\r\n";

} // namespace

TEST(CommentBlock, IsALineEndFollowedByEachLineWithItsOwn)
{
    // A block has one line end more than it has lines: the fourth case has five lines, three of
    // them empty, and so six CRLF pairs. No lines at all still give the one leading line end.
    const struct {
        const char* name;
        QStringList lines;
        QByteArray block;
    } cases[] = {
        {"no lines", {}, "\r\n"},
        {"one line", {QStringLiteral("Please check press 2.")}, "\r\nPlease check press 2.\r\n"},
        {"one empty line", {QString()}, "\r\n\r\n"},
        {"leading and inner empty lines",
         {QString(), QString(), QStringLiteral("a"), QString(), QStringLiteral("b")},
         "\r\n\r\n\r\na\r\n\r\nb\r\n"},
        {"spaces kept",
         {QStringLiteral("  wrapped at a space "), QStringLiteral("end")},
         "\r\n  wrapped at a space \r\nend\r\n"},
        {"UTF-8 unless told otherwise",
         {QStringLiteral("caf\u00e9 \u20ac")},
         "\r\ncaf\xc3\xa9 \xe2\x82\xac\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commentBlock(c.lines), c.block) << c.name;
}

TEST(CommentBlock, IsWrittenInTheEncodingOfTheFileItIsAppendedTo)
{
    // The characters differ in how they survive: the first two letters and the euro sign exist in
    // Windows-1252, the Cyrillic letter and the emoji do not. The emoji takes two QChars, yet has
    // to become a single "?".
    const QStringList comment = {QStringLiteral("Gr\u00fc\u00dfe \u20ac \u0416 \U0001F600!")};
    // The expected literals are split before the "e" because a hex escape takes in all hex digits
    // that follow it, so "\x9fe" would be read as one number.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray block;
    } cases[] = {
        {"a UTF-8 file", EditorsFile + "caf\xc3\xa9\r\n",
         "\r\nGr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xd0\x96 \xf0\x9f\x98\x80!\r\n"},
        {"a plain ASCII file", EditorsFile,
         "\r\nGr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xd0\x96 \xf0\x9f\x98\x80!\r\n"},
        {"a Windows-1252 file: what it cannot hold becomes ?", EditorsFile + "M\xfcller\r\n",
         "\r\nGr\xfc\xdf"
         "e \x80 ? ?!\r\n"},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path = dir.write(QStringLiteral("031202.mnt"), c.file);
        appendCommentBlock(path, comment);
        EXPECT_EQ(test::readBytes(path), c.file + c.block) << c.name;
    }
}

TEST(CommentBlock, AppendingAddsBlocksAtTheEndOfTheFileOneAfterAnother)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), EditorsFile);

    // Nothing is merged or trimmed between appends: the call without lines leaves a bare line end,
    // and the empty last line of the third call gives a second CRLF after "Second".
    appendCommentBlock(path, {QStringLiteral("Please check press 2.")});
    appendCommentBlock(path, {});
    appendCommentBlock(path, {QStringLiteral("Second"), QString()});

    EXPECT_EQ(test::readBytes(path), EditorsFile + "\r\nPlease check press 2.\r\n"
                                                   "\r\n"
                                                   "\r\nSecond\r\n\r\n");
}

TEST(CommentBlock, AfterALastLineWithoutLineEndTheBlockEndsThatLine)
{
    // The block's leading line end is used up in closing the unfinished line, so no empty line
    // separates the comment here, as one does after a complete line.
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), "no line end");
    appendCommentBlock(path, {QStringLiteral("comment")});
    EXPECT_EQ(test::readBytes(path), QByteArray("no line end\r\ncomment\r\n"));
}

TEST(CommentBlock, AppendingNeverCreatesAFileAndReportsTheCause)
{
    const test::TempDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    const QString missing = dir.file(QStringLiteral("missing.mnt"));
    const QStringList lines = {QStringLiteral("text")};

    // An empty path and a missing file give the same error; the missing folder below gives another
    // one, although no file exists there either.
    EXPECT_EQ(errorOf([&] { appendCommentBlock(QString(), lines); }), "File not found");
    EXPECT_EQ(errorOf([&] { appendCommentBlock(missing, lines); }), "File not found");
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(
        errorOf([&] { appendCommentBlock(dir.file(QStringLiteral("nowhere/x.mnt")), lines); }),
        "Invalid filename");
    EXPECT_EQ(errorOf([&] { appendCommentBlock(dir.file(QStringLiteral("folder.mnt")), lines); }),
              "File access denied");
    // The folder has the name of a minutes file; the refused append must not have left a file
    // inside it.
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("folder.mnt"))).isEmpty());
}

TEST(CommentBlock, AFullDiskIsReported)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "/dev/full is not available";
    // The device opens like a file, but writes to it fail for lack of space, so the error can be
    // provoked without filling a disk.
    EXPECT_EQ(
        errorOf([] { appendCommentBlock(QStringLiteral("/dev/full"), {QStringLiteral("x")}); }),
        "Disk full");
}

// Another program's lock on the file makes the viewer's read or append fail
// at once, with the file untouched: no waiting, no block written between
// another program's lines.
TEST(SharedMinutesFile, LocksOfOtherProgramsRefuseWhatWouldConflict)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    const QStringList lines = {QStringLiteral("comment")};
    // Reading names the file and adds the system's text for a lock that cannot be had at once,
    // while appending reports a short message without the path.
    const std::string cannotRead =
        "Cannot open file \"" + path.toStdString() + "\". Resource temporarily unavailable";

    {
        // This works within one process because the lock belongs to the separately opened file. A
        // lock owned by the process would not refuse the append made from the same test.
        const OtherProgramsLock editor(path, FileLock::Exclusive);
        ASSERT_TRUE(editor.locked());
        EXPECT_EQ(errorOf([&] { appendCommentBlock(path, lines); }), "File access denied");
        EXPECT_EQ(errorOf([&] { (void)readMinutesText(path); }), cannotRead);
    }
    {
        // A shared lock conflicts with the exclusive one that an append needs, but not with the
        // shared one of another reader.
        const OtherProgramsLock reader(path, FileLock::Shared);
        ASSERT_TRUE(reader.locked());
        EXPECT_EQ(errorOf([&] { appendCommentBlock(path, lines); }), "File access denied")
            << "a file being read by another program is not written";
        EXPECT_EQ(readMinutesText(path), QString::fromLatin1(EditorsFile))
            << "readers share the file";
    }
    EXPECT_EQ(test::readBytes(path), EditorsFile);

    // Once the others are done, the append goes through.
    appendCommentBlock(path, lines);
    EXPECT_EQ(test::readBytes(path), EditorsFile + "\r\ncomment\r\n");
}

TEST(SharedMinutesFile, TheLockIsHeldWhileTheViewerAppends)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    // The lock is taken on construction, before the first byte is written, so the shared lock
    // tried next is already refused.
    AppendFile append(path);
    const OtherProgramsLock reader(path, FileLock::Shared);
    EXPECT_FALSE(reader.locked()) << "nobody reads a file while a comment is being appended";
    append.write("\r\nx\r\n");
    append.close();
    // An exclusive request is the strictest test: a shared lock left behind would refuse it as
    // well.
    const OtherProgramsLock after(path, FileLock::Exclusive);
    EXPECT_TRUE(after.locked()) << "closing releases the lock";
}

// The editor replaces the day's file by renaming a new one over it. Should
// that happen after the viewer opened the old file but before it had the
// lock, the comment must go into the new file, not into the old one that no
// path names any more.
TEST(SharedMinutesFile, AnAppendRacingWithAReplacementLandsInTheNewFile)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), "old\r\n");
    // A second name keeps the old file reachable, to show that it stays as it was.
    const QString oldFile = dir.file(QStringLiteral("old-link"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldFile).constData()),
              0);

    int opened = 0;
    // The step runs at each opening, before the lock is taken. It replaces the file at the first
    // opening and leaves it alone at the second, so the retry finds that the path still names the
    // file it has open.
    const ScopedAppendInterleaving editorSaves([&] {
        if (++opened == 1)
            replaceByRename(path, EditorsFile);
    });
    appendCommentBlock(path, {QStringLiteral("comment")});

    EXPECT_EQ(opened, 2) << "the file was opened once more after the replacement";
    EXPECT_EQ(test::readBytes(path), EditorsFile + "\r\ncomment\r\n");
    EXPECT_EQ(test::readBytes(oldFile), QByteArray("old\r\n"));
}

TEST(SharedMinutesFile, AFileReplacedAgainAndAgainOrRemovedIsNotWritten)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), "old\r\n");
    {
        int replacement = 0;
        // Here each opening is followed by a replacement: "save 1" after the first, "save 2" after
        // the retry. The append then gives up, and the last save stays without a comment.
        const ScopedAppendInterleaving editorSaves(
            [&] { replaceByRename(path, "save " + QByteArray::number(++replacement) + "\r\n"); });
        EXPECT_EQ(errorOf([&] { appendCommentBlock(path, {QStringLiteral("comment")}); }),
                  "File access denied");
        EXPECT_EQ(replacement, 2) << "one retry only";
        EXPECT_EQ(test::readBytes(path), QByteArray("save 2\r\n"));
    }
    {
        // With the name gone there is no file to go on to, so the cause reported is the missing
        // file and not the lost race.
        const ScopedAppendInterleaving removal([&] { QFile::remove(path); });
        EXPECT_EQ(errorOf([&] { appendCommentBlock(path, {QStringLiteral("comment")}); }),
                  "File not found");
        EXPECT_FALSE(QFile::exists(path)) << "the file is not created again";
    }
}

// A zero character that reaches a comment (a key that types one, text pasted
// from elsewhere) is never written: every reader of the file stops at the
// first zero byte, so it would hide the comment and all that follows it.
TEST(CommentBlock, NeverWritesAZeroCharacter)
{
    const QString zero(QChar(u'\0'));
    // Dropping the zero does not drop its line: the first line becomes an empty one, so three
    // lines still give four line ends.
    const QStringList comment = {zero, QStringLiteral("a") + zero + QStringLiteral("b"),
                                 QStringLiteral("\u00fc") + zero};
    const struct {
        const char* name;
        QByteArray file;
        QByteArray block;
    } cases[] = {
        {"a UTF-8 file", EditorsFile + "caf\xc3\xa9\r\n", "\r\n\r\nab\r\n\xc3\xbc\r\n"},
        {"a Windows-1252 file", EditorsFile + "M\xfcller\r\n", "\r\n\r\nab\r\n\xfc\r\n"},
        {"a plain ASCII file", EditorsFile, "\r\n\r\nab\r\n\xc3\xbc\r\n"},
    };
    for (const auto& c : cases) {
        const test::TempDir dir;
        const QString path = dir.write(QStringLiteral("031202.mnt"), c.file);
        appendCommentBlock(path, comment);
        EXPECT_EQ(test::readBytes(path), c.file + c.block) << c.name;
    }
    // The character is already left out when the block is built, not just on the way into a file.
    EXPECT_EQ(commentBlock({QStringLiteral("x") + zero}), QByteArray("\r\nx\r\n"));
}
