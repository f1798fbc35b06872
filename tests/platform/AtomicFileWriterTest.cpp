#include "AtomicFileWriter.h"
#include "ErrorOf.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace quillery;
using quillery::test::errorOf;

namespace {

// Sets the process's umask for the lifetime of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Permission bits as chmod takes them ("0664").
std::string octal(int mode)
{
    return QString::asprintf("%04o", unsigned(mode)).toStdString();
}

// The permission bits of the file at `path`; "none" when it cannot be
// examined.
std::string modeOf(const QString& path)
{
    struct stat entry;
    if (::stat(QFile::encodeName(path).constData(), &entry) != 0)
        return "none";
    return octal(int(entry.st_mode & 07777));
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // fusefat stays behind as the file system's server: its output must not
    // hold the test's pipes open.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString findTool(const QString& name)
{
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

// A small FAT file system mounted through FUSE on a fresh folder: a folder
// without hard links, where link() fails as on the SMB and sshfs shares that
// hold a shared minutes folder. Needs mkfs.vfat (dosfstools), fusefat and a
// usable /dev/fuse; whyMissing() tells what is missing.
class FatMount {
public:
    FatMount()
    {
        const QString mkfs = findTool(QStringLiteral("mkfs.vfat"));
        const QString fusefat = findTool(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty()) {
            m_missing = "mkfs.vfat (dosfstools) and fusefat are not installed";
            return;
        }
        const QString image = m_dir.filePath(QStringLiteral("fat.img"));
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("fat")) ||
            !run(mkfs, {QStringLiteral("-C"), image, QStringLiteral("1024")})) {
            m_missing = "no FAT image could be made";
            return;
        }
        m_mounted = run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()});
        if (!m_mounted)
            m_missing = "fusefat could not mount a FAT image (no usable /dev/fuse?)";
    }
    ~FatMount()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {path()});
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // Empty when the file system is mounted and has no hard links.
    [[nodiscard]] std::string whyMissing()
    {
        if (!m_mounted || !m_missing.empty())
            return m_missing;
        const QString probe = file(QStringLiteral("probe"));
        const QString link = file(QStringLiteral("probe-link"));
        test::writeBytes(probe, "x");
        if (::link(QFile::encodeName(probe).constData(), QFile::encodeName(link).constData()) == 0)
            m_missing = "the FAT mount makes hard links";
        QFile::remove(link);
        QFile::remove(probe);
        return m_missing;
    }
    [[nodiscard]] QString path() const { return m_dir.filePath(QStringLiteral("fat")); }
    [[nodiscard]] QString file(const QString& name) const { return path() + u'/' + name; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    std::string m_missing;
};

} // namespace

// Readers of the shared folder append their comments to the keeper's files:
// a file made group-writable for them stays so when it is replaced, and one
// kept private stays private, whatever the writer's umask gives a new file.
TEST(AtomicFileWriter, ReplacingAFileKeepsItsPermissions)
{
    const ScopedUmask umask(022);
    const test::TempDir dir;

    const QString fresh = dir.file(QStringLiteral("new.mnt"));
    AtomicFileWriter writer(fresh);
    writer.write("first\r\n");
    writer.commit();
    ASSERT_EQ(modeOf(fresh), "0644") << "a new file gets the umask's permissions";

    const struct {
        const char* name;
        int mode;
    } cases[] = {
        {"group-writable, as in the shared folder", 0664},
        {"the group reads only", 0640},
        {"private", 0600},
    };
    for (const auto& c : cases) {
        const QString replaced = dir.write(QStringLiteral("replaced.mnt"), "old\r\n");
        const QString committed = dir.write(QStringLiteral("committed.mnt"), "old\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), mode_t(c.mode)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(committed).constData(), mode_t(c.mode)), 0);

        replaceFileContent(replaced, "new\r\n");
        AtomicFileWriter direct(committed);
        direct.write("new\r\n");
        direct.commit();

        EXPECT_EQ(modeOf(replaced), octal(c.mode)) << c.name << ", replaceFileContent";
        EXPECT_EQ(test::readBytes(replaced), QByteArray("new\r\n")) << c.name;
        EXPECT_EQ(modeOf(committed), octal(c.mode)) << c.name << ", commit";
        EXPECT_EQ(test::readBytes(committed), QByteArray("new\r\n")) << c.name;
    }
    EXPECT_EQ(entriesOf(dir.path()),
              QStringList({QStringLiteral("committed.mnt"), QStringLiteral("new.mnt"),
                           QStringLiteral("replaced.mnt")}))
        << "no temporary file is left";
}

// Where the folder's file system makes no hard links, a new name is taken by
// a rename after a look: the file arrives whole, and a file already there is
// never replaced.
TEST(AtomicFileWriter, CommitAsNewWorksWhereTheFileSystemHasNoHardLinks)
{
    FatMount fat;
    if (const std::string missing = fat.whyMissing(); !missing.empty())
        GTEST_SKIP() << "needs a folder without hard links: " << missing;
    const QString path = fat.file(QStringLiteral("031202.mnt"));

    AtomicFileWriter first(path);
    first.write("Meeting Minutes for Harnock\r\n");
    first.commitAsNew();
    EXPECT_EQ(test::readBytes(path), QByteArray("Meeting Minutes for Harnock\r\n"));
    EXPECT_EQ(entriesOf(fat.path()), QStringList({QStringLiteral("031202.mnt")}));

    AtomicFileWriter second(path);
    second.write("other minutes\r\n");
    EXPECT_EQ(errorOf([&] { second.commitAsNew(); }), "I/O error 17");
    EXPECT_EQ(test::readBytes(path), QByteArray("Meeting Minutes for Harnock\r\n"))
        << "the file there stays as it was";
    ASSERT_TRUE(QFile::exists(second.temporaryPath())) << "kept for another name";

    const QString other = fat.file(QStringLiteral("031202-1.mnt"));
    second.retarget(other);
    second.commitAsNew();
    EXPECT_EQ(test::readBytes(other), QByteArray("other minutes\r\n"));
    EXPECT_EQ(entriesOf(fat.path()),
              QStringList({QStringLiteral("031202-1.mnt"), QStringLiteral("031202.mnt")}));
}
