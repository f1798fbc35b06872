/*
 * Checks how the text of a mountinfo table and a folder's path decide which file system holds the
 * folder and how far its file locks reach: to a local disk, to the server or to this computer
 * only. The table-driven tests hand folderLocks() a made-up table, so they need no mounts and no
 * rights. The last test goes through folderLocksOf(), which consults the running system, and needs
 * a real tmpfs and a link.
 */
#include "FolderLocks.h"
#include "SymbolicLink.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

// The lines of a machine's mountinfo that every case starts from: the root
// on ext4 and a few of the kernel's own file systems.
const QByteArray BaseTable =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda1 rw,discard\n"
    "23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "24 22 0:5 / /dev rw,nosuid,relatime shared:2 - devtmpfs udev rw,size=4008k,mode=755\n"
    "25 22 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,mode=755\n";

// A line for a mount of `type` at `point` (escaped as in mountinfo), with
// the file system's options `options`.
QByteArray mountLine(const char* point, const char* type, const char* options,
                     const char* root = "/")
{
    // The ids "40 22 0:50" are the same in each line made here, so two added mounts can be told
    // apart only by their points and their order. The given options go behind the dash, among the
    // file system's own; the mount's options in front of it stay "rw,relatime". A call with
    // "/srv", "nfs4" and "rw" gives "40 22 0:50 / /srv rw,relatime shared:30 - nfs4 server:/export
    // rw".
    return QByteArray("40 22 0:50 ") + root + ' ' + point + " rw,relatime shared:30 - " + type +
           " server:/export " + options + '\n';
}

// Puts the reach into words, so that a failed comparison prints "server" rather than a bare
// number.
const char* reachName(LockReach reach)
{
    switch (reach) {
    case LockReach::LocalDisk:
        return "local disk";
    case LockReach::Server:
        return "server";
    case LockReach::ThisComputer:
        return "this computer";
    }
    return "?";
}

} // namespace

TEST(FolderLocks, EachFileSystemAndItsLockOptionsDecideHowFarTheLocksReach)
{
    // The cases cover two questions in turn: how far the locks of a file system reach, given its
    // type and options, and which mount holds the folder. Options must match as a whole: "nobrlx"
    // is not "nobrl". For NFS, local_lock=posix and local_lock=all keep the locks here, while
    // local_lock=flock does not.
    const struct {
        const char* name;
        // These lines follow the base table, whose root on ext4 holds any folder that no other
        // mount claims. That is why a case whose added mount must not match expects "ext4".
        QByteArray extraLines;
        // The path as the program would hold it, without escapes. The table writes a space as
        // \040, a tab as \011 and a backslash as \134, so the mount point must be decoded before
        // the two are compared.
        const char* folder;
        LockReach reach;
        // The type tells which mount was chosen, where the reach alone could be right by chance:
        // xfs, btrfs and ext4 all give a local disk.
        const char* type;
    } cases[] = {
        // Disks of this machine.
        {"the root on ext4", {}, "/srv/minutes", LockReach::LocalDisk, "ext4"},
        {"xfs", mountLine("/srv", "xfs", "rw,attr2,inode64"), "/srv/minutes", LockReach::LocalDisk,
         "xfs"},
        {"btrfs", mountLine("/srv", "btrfs", "rw,space_cache=v2,subvol=/srv"), "/srv/minutes",
         LockReach::LocalDisk, "btrfs"},
        {"tmpfs", {}, "/run/minutes", LockReach::LocalDisk, "tmpfs"},
        {"ntfs-3g on a disk of this machine (fuseblk)",
         mountLine("/media/usb", "fuseblk", "rw,user_id=0,group_id=0,allow_other"),
         "/media/usb/minutes", LockReach::LocalDisk, "fuseblk"},
        {"a file system not known to keep its locks local", mountLine("/srv", "ceph", "rw,name=a"),
         "/srv/minutes", LockReach::LocalDisk, "ceph"},

        // Locks that reach the server.
        {"nfs (version 3) with its lock service",
         mountLine("/srv", "nfs", "rw,vers=3,hard,proto=tcp,local_lock=none,addr=10.0.0.2"),
         "/srv/minutes", LockReach::Server, "nfs"},
        {"nfs4", mountLine("/srv", "nfs4", "rw,vers=4.2,hard,local_lock=none,addr=10.0.0.2"),
         "/srv/minutes", LockReach::Server, "nfs4"},
        {"nfs4 with local flock() locks only: fcntl() locks still go to the server",
         mountLine("/srv", "nfs4", "rw,vers=4.2,local_lock=flock"), "/srv/minutes",
         LockReach::Server, "nfs4"},
        {"cifs", mountLine("/srv", "cifs", "rw,vers=3.1.1,cache=strict,username=keeper"),
         "/srv/minutes", LockReach::Server, "cifs"},
        {"smb3", mountLine("/srv", "smb3", "rw,vers=3.0,cache=strict"), "/srv/minutes",
         LockReach::Server, "smb3"},
        {"an option that only begins like nobrl", mountLine("/srv", "cifs", "rw,nobrlx,nolocking"),
         "/srv/minutes", LockReach::Server, "cifs"},

        // Locks that stay on this computer.
        {"sshfs", mountLine("/srv", "fuse.sshfs", "rw,user_id=0,group_id=0"), "/srv/minutes",
         LockReach::ThisComputer, "fuse.sshfs"},
        {"FUSE without a subtype", mountLine("/srv", "fuse", "rw,user_id=0,group_id=0"),
         "/srv/minutes", LockReach::ThisComputer, "fuse"},
        {"another FUSE file system", mountLine("/srv", "fuse.rclone", "rw,user_id=0"),
         "/srv/minutes", LockReach::ThisComputer, "fuse.rclone"},
        {"9p", mountLine("/srv", "9p", "rw,cache=5,access=client,trans=virtio"), "/srv/minutes",
         LockReach::ThisComputer, "9p"},
        {"vboxsf", mountLine("/srv", "vboxsf", "rw"), "/srv/minutes", LockReach::ThisComputer,
         "vboxsf"},
        {"davfs", mountLine("/srv", "davfs", "rw"), "/srv/minutes", LockReach::ThisComputer,
         "davfs"},
        {"nfs with nolock",
         mountLine("/srv", "nfs", "rw,vers=3,hard,nolock,proto=tcp,local_lock=all"), "/srv/minutes",
         LockReach::ThisComputer, "nfs"},
        {"nfs with local_lock=all", mountLine("/srv", "nfs", "rw,vers=3,local_lock=all"),
         "/srv/minutes", LockReach::ThisComputer, "nfs"},
        {"nfs4 with local_lock=posix", mountLine("/srv", "nfs4", "rw,vers=4.1,local_lock=posix"),
         "/srv/minutes", LockReach::ThisComputer, "nfs4"},
        {"nolock among the mount's own options",
         "40 22 0:50 / /srv rw,nolock shared:30 - nfs server:/export rw,vers=3\n", "/srv/minutes",
         LockReach::ThisComputer, "nfs"},
        {"cifs with nobrl", mountLine("/srv", "cifs", "rw,vers=3.1.1,nobrl,cache=strict"),
         "/srv/minutes", LockReach::ThisComputer, "cifs"},
        {"smb3 with nobrl", mountLine("/srv", "smb3", "rw,nobrl"), "/srv/minutes",
         LockReach::ThisComputer, "smb3"},

        // Which mount holds the folder.
        {"the folder is the mount point", mountLine("/srv/minutes", "fuse.sshfs", "rw"),
         "/srv/minutes", LockReach::ThisComputer, "fuse.sshfs"},
        {"the folder with its trailing separator", mountLine("/srv/minutes", "fuse.sshfs", "rw"),
         "/srv/minutes/", LockReach::ThisComputer, "fuse.sshfs"},
        {"a folder deep below the mount point", mountLine("/srv", "fuse.sshfs", "rw"),
         "/srv/minutes/2002/march", LockReach::ThisComputer, "fuse.sshfs"},
        {"a mount point that is only the start of a name",
         mountLine("/srv/min", "fuse.sshfs", "rw"), "/srv/minutes", LockReach::LocalDisk, "ext4"},
        {"a mount below the folder", mountLine("/srv/minutes/old", "fuse.sshfs", "rw"),
         "/srv/minutes", LockReach::LocalDisk, "ext4"},
        {"the longest mount point, listed before the shorter one",
         mountLine("/srv/minutes", "ext4", "rw") + mountLine("/srv", "fuse.sshfs", "rw"),
         "/srv/minutes", LockReach::LocalDisk, "ext4"},
        {"stacked on one point: the last one mounted",
         mountLine("/srv", "fuse.sshfs", "rw") + mountLine("/srv", "nfs4", "rw,vers=4.2"),
         "/srv/minutes", LockReach::Server, "nfs4"},
        {"stacked the other way",
         mountLine("/srv", "nfs4", "rw,vers=4.2") + mountLine("/srv", "fuse.sshfs", "rw"),
         "/srv/minutes", LockReach::ThisComputer, "fuse.sshfs"},
        {"a bind mount of a folder of an sshfs mount",
         mountLine("/mnt/share", "fuse.sshfs", "rw") +
             mountLine("/home/keeper/minutes", "fuse.sshfs", "rw", "/team/minutes"),
         "/home/keeper/minutes", LockReach::ThisComputer, "fuse.sshfs"},
        {"a bind mount of a local folder into an sshfs mount",
         mountLine("/mnt/share", "fuse.sshfs", "rw") +
             mountLine("/mnt/share/local", "ext4", "rw", "/srv/local"),
         "/mnt/share/local/minutes", LockReach::LocalDisk, "ext4"},
        {"a mount point with spaces, escaped",
         mountLine("/mnt/team\\040minutes\\040share", "fuse.sshfs", "rw"),
         "/mnt/team minutes share/2002", LockReach::ThisComputer, "fuse.sshfs"},
        {"the escaped name is not the same as the folder with a backslash",
         mountLine("/mnt/team\\040minutes", "fuse.sshfs", "rw"), "/mnt/team\\040minutes",
         LockReach::LocalDisk, "ext4"},
        {"a mount point with a tab and a backslash, escaped",
         mountLine("/mnt/a\\011b\\134c", "fuse.sshfs", "rw"), "/mnt/a\tb\\c",
         LockReach::ThisComputer, "fuse.sshfs"},
        {"a mount point beyond ASCII", mountLine("/mnt/Protokoll\xc3\xa9", "fuse.sshfs", "rw"),
         "/mnt/Protokoll\xc3\xa9/2002", LockReach::ThisComputer, "fuse.sshfs"},
        {"lines not in the form are passed over",
         "garbage\n\n40 22 0:50 / /srv rw - fuse.sshfs\n41 22 0:51 / /srv rw fuse.sshfs x y\n",
         "/srv/minutes", LockReach::LocalDisk, "ext4"},
    };
    // A mount holds a folder only if its point ends at a separator or at the folder's end, so
    // "/srv/min" does not hold "/srv/minutes". Of several that do, the longest point wins wherever
    // it is listed, and of equal points the later line wins, as it was mounted on top. The
    // malformed lines both name /srv with sshfs, one lacking fields behind the dash and one
    // lacking the dash; had either been accepted, the answer would be this computer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderLocks locks =
            folderLocks(BaseTable + c.extraLines, QString::fromUtf8(c.folder));
        // Both sides are C strings, so they are compared by their text and not by their addresses.
        EXPECT_STREQ(reachName(locks.reach), reachName(c.reach));
        EXPECT_EQ(locks.type.toStdString(), c.type);
    }
}

TEST(FolderLocks, AFolderThatNoMountHoldsIsOnALocalDiskOfNoType)
{
    // Two ways to have no mount: a table with no lines, and one whose only mount, /proc, does not
    // lie above the folder.
    for (const QByteArray& table :
         {QByteArray(), QByteArray("23 22 0:21 / /proc rw - proc proc rw\n")}) {
        const FolderLocks locks = folderLocks(table, QStringLiteral("/srv/minutes"));
        EXPECT_EQ(locks.reach, LockReach::LocalDisk);
        // The empty type is what sets this answer apart from a disk that was found; the reach is
        // the same for both.
        EXPECT_TRUE(locks.type.isEmpty());
    }
}

// The system's own table, read for a folder on a tmpfs that the test mounts,
// also when the folder is reached through a link on the disk.
TEST(FolderLocks, TheSystemsTableNamesTheFileSystemOfAFolderReachedThroughALink)
{
    const test::Tmpfs tmpfs(QStringLiteral("size=16k"));
    if (!tmpfs.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    ASSERT_TRUE(QDir().mkpath(tmpfs.file(QStringLiteral("minutes"))));
    const test::TempDir disk;
    const QString link = disk.file(QStringLiteral("minutes"));
    // The link lies on the disk while its target lies on the tmpfs, so the path as written and the
    // path it leads to belong to different mounts.
    ASSERT_TRUE(test::makeSymbolicLink(tmpfs.file(QStringLiteral("minutes")), link));

    EXPECT_EQ(folderLocksOf(tmpfs.file(QStringLiteral("minutes"))).type, QStringLiteral("tmpfs"));
    // The right answer needs the link resolved before the table is searched: taken as text, its
    // path lies below the temporary folder.
    EXPECT_EQ(folderLocksOf(link).type, QStringLiteral("tmpfs"));
    // The control for the check above: were the temporary folder itself on a tmpfs, the link would
    // give "tmpfs" even unresolved. The test therefore needs a temporary folder elsewhere.
    EXPECT_NE(folderLocksOf(disk.path()).type, QStringLiteral("tmpfs"));
    // A folder that does not exist has no type, rather than that of the folder it would lie in.
    EXPECT_TRUE(folderLocksOf(disk.file(QStringLiteral("missing"))).type.isEmpty());
}
