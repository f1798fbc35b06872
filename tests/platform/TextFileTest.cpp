/*
 * Exercises reading, locking and opening on real files in a temporary directory, and compares the
 * exact error text that errorOf() gets from a refused action. The lock test takes conflicting
 * locks within one process, which record locks owned by a process, as fcntl() sets with F_SETLK,
 * would let through. The pipe test makes its calls on the test's own thread while a PipeWatchdog
 * waits on another, ready to release an open that blocks.
 */
#include "TextFile.h"
#include "AppendFile.h"
#include "CheckedFile.h"
#include "ErrorOf.h"
#include "TempDir.h"
#include "UserError.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillery;
using quillery::test::errorOf;
using namespace std::chrono_literals;

TEST(TextFileReader, SplitsLinesAtEveryKindOfLineEnd)
{
    // CR and LF make one line end only in that order, so LF CR gives an empty line between. A line
    // end at the very end starts no further line. The 8-bit row passes its lengths because a zero
    // byte would cut a plain literal short.
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", {"", "", "x", ""}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"8-bit bytes", QByteArray("\xe9\x80\x00z\r\n", 6), {QByteArray("\xe9\x80\x00z", 4)}},
    };
    const test::TempDir dir;
    for (const auto& c : cases) {
        const QString path = dir.write(QStringLiteral("in.mnt"), c.bytes);
        TextFileReader reader(path);
        QList<QByteArray> lines;
        // An empty line is still a value, so it keeps the loop going; only nullopt, at the end,
        // stops it.
        while (auto line = reader.readLine())
            lines.append(*line);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(TextFileReader, ReadAllGivesWhatTheLinesLeft)
{
    const test::TempDir dir;
    TextFileReader reader(dir.write(QStringLiteral("in.mnt"), "first\r\nsecond\rthird"));
    EXPECT_EQ(reader.readLine(), QByteArray("first"));
    // The CR LF after the first line is gone with it, while the CR further on stays as a byte.
    EXPECT_EQ(reader.readAll(), QByteArray("second\rthird"));
    EXPECT_EQ(reader.readLine(), std::nullopt);
    reader.close();
    EXPECT_EQ(reader.readLine(), std::nullopt) << "a closed reader has no more lines";
}

TEST(ReadWholeFile, ReturnsEveryByteOrNamesTheFileAndTheCause)
{
    const test::TempDir dir;
    QByteArray bytes("head\r\n\0tail", 11);
    bytes.append(QByteArray(200000, 'x'));
    const QString path = dir.write(QStringLiteral("in.mnt"), bytes);
    EXPECT_EQ(readWholeFile(path), bytes);

    const QString missing = dir.file(QStringLiteral("missing.mnt"));
    EXPECT_EQ(errorOf([&] { (void)readWholeFile(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    EXPECT_EQ(errorOf([&] { (void)readWholeFile(dir.path()); }),
              "Cannot open file \"" + dir.path().toStdString() + "\". Is a directory");
}

TEST(FileLocks, AConflictingLockFailsAtOnceAndASharedOneDoesNot)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("held.mnt"), "kept\r\n");

    {
        CheckedFile holder(path, "r+b", FileLock::Exclusive);
        EXPECT_EQ(errorOf([&] { CheckedFile(path, "r+b", FileLock::Exclusive); }),
                  "File access denied");
        // A writer that empties a locked file opens it without emptying it,
        // and empties it once it holds the lock.
        EXPECT_EQ(errorOf([&] { CheckedFile(path, "ab", FileLock::Exclusive); }),
                  "File access denied");
        EXPECT_EQ(test::readBytes(path), QByteArray("kept\r\n"))
            << "a refused writer empties nothing";
        // The same kind of conflict, worded by another path: readWholeFile() names the file and
        // the system's cause, CheckedFile only the denial.
        EXPECT_EQ(errorOf([&] { (void)readWholeFile(path, FileLock::Shared); }),
                  "Cannot open file \"" + path.toStdString() +
                      "\". Resource temporarily unavailable");
        holder.close();
    }
    {
        TextFileReader reader(path, FileLock::Shared);
        EXPECT_EQ(readWholeFile(path, FileLock::Shared), QByteArray("kept\r\n"));
        EXPECT_EQ(errorOf([&] { CheckedFile(path, "r+b", FileLock::Exclusive); }),
                  "File access denied");
    }
    CheckedFile writer(path, "r+b", FileLock::Exclusive);
    // Opening with r+b keeps the old six bytes, so the emptying is a step of its own under the
    // lock; without it the five new bytes would leave the last old one behind them.
    writer.truncate(0);
    writer.write("new\r\n");
    writer.close();
    EXPECT_EQ(test::readBytes(path), QByteArray("new\r\n"));
}

namespace {

// Should an open wait for the other end of the pipe at `path`, this opens
// both ends after `limit`, so that the test fails instead of hanging.
class PipeWatchdog {
public:
    PipeWatchdog(const QString& path, std::chrono::milliseconds limit)
        : m_thread([this, name = QFile::encodeName(path), limit] {
            std::unique_lock lock(m_mutex);
            // The predicate catches an m_done set before the wait began, when the notification has
            // already passed. On a timeout the mutex is held again, so m_fired is written under
            // it.
            if (m_finished.wait_for(lock, limit, [this] { return m_done; }))
                return;
            m_fired = true;
            // Read and write at once: this open never waits itself.
            const int end = ::open(name.constData(), O_RDWR | O_NONBLOCK);
            if (end >= 0)
                ::close(end);
        })
    {
    }
    ~PipeWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        // Joined after the lock is released: the thread needs the mutex to wake, and would
        // otherwise keep the destructor waiting for good.
        m_thread.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    [[nodiscard]] bool fired()
    {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_fired = false;
    // Declared last so that the mutex, condition and flags exist before the thread starts using
    // them.
    std::thread m_thread;
};

} // namespace

// A pipe named like a minutes file (the listing shows every kind of entry)
// is no file: reading it would wait for a writer that never comes, with the
// window frozen, and a comment written into it would vanish.
TEST(OpenFile, APipeIsRefusedAtOnce)
{
    const test::TempDir dir;
    const QString pipe = dir.file(QStringLiteral("031202.mnt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // This is the text of ENXIO, error number 6 on Linux; the other two cases report the same
    // cause by its number.
    const std::string cannotRead =
        "Cannot open file \"" + pipe.toStdString() + "\". No such device or address";

    const struct {
        const char* name;
        std::function<void()> use;
        std::string error;
    } cases[] = {
        {"the view's whole read", [&] { (void)readWholeFile(pipe, FileLock::Shared); }, cannotRead},
        {"reading line by line", [&] { TextFileReader reader(pipe, FileLock::Shared); },
         "I/O error 6"},
        {"appending a comment",
         [&] {
             AppendFile file(pipe);
             file.write("\r\ncomment\r\n");
             file.close();
         },
         "I/O error 6"},
    };
    for (const auto& c : cases) {
        // Armed afresh for each case, before the call. A blocked open would be let go after five
        // seconds, so the case ends as a failure and the next one still runs.
        PipeWatchdog watchdog(pipe, 5s);
        EXPECT_EQ(errorOf(c.use), c.error) << c.name;
        EXPECT_FALSE(watchdog.fired()) << c.name << ": the open waited for the pipe's other end";
    }
}
