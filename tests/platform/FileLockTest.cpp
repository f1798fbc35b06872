// Locks between two processes on one minutes file. The other process stands
// for a program on another machine of the shared folder: it takes its locks
// as whole-file byte-range locks of its own open file (fcntl F_OFD_SETLK),
// the kind that network file systems pass on to the server, and never
// through the programs' code. On an sshfs mount the two do not meet.

#include "FileLock.h"
#include "AppendFile.h"
#include "CheckedFile.h"
#include "ErrorOf.h"
#include "LocalSshfs.h"
#include "TempDir.h"
#include "TextFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillery;
using quillery::test::errorOf;

namespace {

const QByteArray Minutes = "Meeting Minutes for Harnock\r\n";
const std::string Refused = "File access denied";
const std::string Granted = "(no error)";

// A child process that takes and gives up locks on one file when told, and
// answers whether it got them.
class OtherProcess {
public:
    explicit OtherProcess(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        int commands[2];
        int answers[2];
        if (::pipe(commands) != 0 || ::pipe(answers) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(commands[1]);
            ::close(answers[0]);
            serve(name.constData(), commands[0], answers[1]);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        m_commands = commands[1];
        m_answers = answers[0];
    }
    ~OtherProcess()
    {
        ::close(m_commands);
        ::close(m_answers);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // Opens the file anew (for writing when `lock` is exclusive) and takes
    // `lock` without waiting: false when a conflicting lock is held.
    [[nodiscard]] bool take(FileLock lock) { return ask(lock == FileLock::Exclusive ? 'X' : 'S'); }
    // Closes the file, which ends its lock.
    void release() { (void)ask('R'); }

private:
    // Only what is safe after a fork in a process with threads: system calls.
    [[noreturn]] static void serve(const char* path, int commands, int answers)
    {
        int fd = -1;
        char command;
        while (::read(commands, &command, 1) == 1) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            char answer = '1';
            if (command == 'S' || command == 'X') {
                const bool exclusive = command == 'X';
                fd = ::open(path, exclusive ? O_RDWR : O_RDONLY);
                struct flock whole = {};
                whole.l_type = exclusive ? F_WRLCK : F_RDLCK;
                whole.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &whole) != 0)
                    answer = '0';
            }
            if (::write(answers, &answer, 1) != 1)
                break;
        }
        ::_exit(0);
    }

    bool ask(char command)
    {
        char answer = '0';
        return ::write(m_commands, &command, 1) == 1 && ::read(m_answers, &answer, 1) == 1 &&
               answer == '1';
    }

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_answers = -1;
};

// The file open as the programs open it for `lock` (for reading when shared,
// for writing too when exclusive) and locked without waiting.
CheckedFile ourLock(const QString& path, FileLock lock)
{
    return CheckedFile(path, lock == FileLock::Exclusive ? "r+b" : "rb", lock);
}

const char* nameOf(FileLock lock)
{
    return lock == FileLock::Exclusive ? "exclusive" : "shared";
}

struct Conflict {
    FileLock held;
    FileLock asked;
    bool granted;
};

const Conflict Conflicts[] = {
    {FileLock::Shared, FileLock::Shared, true},
    {FileLock::Shared, FileLock::Exclusive, false},
    {FileLock::Exclusive, FileLock::Shared, false},
    {FileLock::Exclusive, FileLock::Exclusive, false},
};

} // namespace

TEST(LocksBetweenProcesses, SharedLocksCoexistAndAnExclusiveOneExcludesBothWays)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), Minutes);
    OtherProcess other(path);

    for (const Conflict& c : Conflicts) {
        SCOPED_TRACE(std::string(nameOf(c.held)) + " lock held, " + nameOf(c.asked) + " asked");
        {
            ASSERT_TRUE(other.take(c.held));
            EXPECT_EQ(errorOf([&] { (void)ourLock(path, c.asked); }), c.granted ? Granted : Refused)
                << "the other process's lock";
            other.release();
        }
        {
            const CheckedFile ours = ourLock(path, c.held);
            EXPECT_EQ(other.take(c.asked), c.granted) << "our lock, seen by the other process";
            other.release();
        }
    }
}

TEST(LocksBetweenProcesses, ClosingTheFileEndsTheLock)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), Minutes);
    OtherProcess other(path);

    ASSERT_TRUE(other.take(FileLock::Exclusive));
    EXPECT_EQ(errorOf([&] { (void)ourLock(path, FileLock::Exclusive); }), Refused);
    other.release();

    CheckedFile ours = ourLock(path, FileLock::Exclusive);
    EXPECT_FALSE(other.take(FileLock::Shared));
    ours.close();
    EXPECT_TRUE(other.take(FileLock::Exclusive)) << "closed, the file is free";
}

// What the programs do while another machine holds the file: the viewer's
// read and append give their messages at once and leave the file as it was.
TEST(LocksBetweenProcesses, TheProgramsRefuseAFileThatAnotherProcessHolds)
{
    const test::TempDir dir;
    const QString path = dir.write(QStringLiteral("031202.mnt"), Minutes);
    OtherProcess other(path);
    const std::string cannotRead =
        "Cannot open file \"" + path.toStdString() + "\". Resource temporarily unavailable";

    ASSERT_TRUE(other.take(FileLock::Exclusive)) << "an editor replacing the file";
    EXPECT_EQ(errorOf([&] { (void)readWholeFile(path, FileLock::Shared); }), cannotRead);
    EXPECT_EQ(errorOf([&] { AppendFile append(path); }), Refused);

    ASSERT_TRUE(other.take(FileLock::Shared)) << "a viewer reading the file";
    EXPECT_EQ(readWholeFile(path, FileLock::Shared), Minutes) << "readers share the file";
    EXPECT_EQ(errorOf([&] { AppendFile append(path); }), Refused);
    EXPECT_EQ(test::readBytes(path), Minutes);

    other.release();
    AppendFile append(path);
    append.write("\r\ncomment\r\n");
    append.close();
    EXPECT_EQ(test::readBytes(path), Minutes + "\r\ncomment\r\n");
}

// Why the programs name an sshfs folder: a machine that works on the served
// folder and one that works through the mount do not see each other's
// locks, either way round. The other process stands for the server's side,
// the programs' code for a machine with the mount.
TEST(LocksBetweenProcesses, OnSshfsTheServedFolderAndTheMountDoNotSeeEachOthersLocks)
{
    if (const auto why = test::LocalSshfs::whyUnavailable())
        GTEST_SKIP() << why->toStdString() << "; this test needs an sshfs mount";
    const test::TempDir work;
    const test::LocalSshfs share(work.path());
    ASSERT_TRUE(share.isMounted()) << share.error().toStdString();
    const QString served = share.served() + QStringLiteral("/031202.mnt");
    const QString mounted = share.mountPoint() + QStringLiteral("/031202.mnt");
    test::writeBytes(served, Minutes);
    ASSERT_EQ(test::readBytes(mounted), Minutes);
    OtherProcess other(served);

    ASSERT_TRUE(other.take(FileLock::Exclusive)) << "an editor replacing the file on the server";
    EXPECT_EQ(errorOf([&] { (void)ourLock(mounted, FileLock::Exclusive); }), Granted)
        << "a viewer appending through the mount";
    other.release();
    {
        const CheckedFile ours = ourLock(mounted, FileLock::Exclusive);
        EXPECT_TRUE(other.take(FileLock::Exclusive))
            << "the server's side while the mount's side holds the file";
        other.release();
    }
}
