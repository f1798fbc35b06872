#pragma once

#include <QByteArrayView>
#include <QString>

namespace quillery {

// How far the programs' file locks reach on the file system that holds a
// folder (see "A folder shared between machines" in the README).
enum class LockReach {
    // A disk of this machine (ext4, xfs, btrfs, tmpfs, a FUSE file system on
    // one of its own devices such as ntfs-3g) or a file system not known to
    // keep its locks to itself: every program that reaches the folder sees
    // the locks.
    LocalDisk,
    // A network file system that passes the locks on to its server (nfs and
    // nfs4 with their locks, cifs and smb3 with byte-range locks): the
    // programs of every machine see them.
    Server,
    // A file system that other computers may share but whose locks stay on
    // this computer: sshfs and every other FUSE file system, 9p, vboxsf,
    // davfs, nfs with "nolock" or "local_lock=all" or "local_lock=posix",
    // cifs and smb3 with "nobrl".
    ThisComputer,
};

// The file system of a folder and how far its locks reach.
struct FolderLocks {
    LockReach reach = LockReach::LocalDisk;
    // The type as the mount table names it ("ext4", "fuse.sshfs"); empty
    // when no mount holds the folder.
    QString type;
};

// The locks of `folder`, an absolute path with its links resolved (as
// QFileInfo::canonicalFilePath gives it; a trailing separator is allowed),
// from `mountTable`, the text of /proc/self/mountinfo. The folder lies on
// the mount whose mount point is the longest leading part of its path, whole
// names only ("/srv/a" holds "/srv/a/b", not "/srv/ab"); of mounts stacked
// on one point the last line wins, as the kernel lists the top one last. The
// reach follows the mount's file system type and its options, both the
// mount's own and the file system's. Lines not in the form of mountinfo are
// passed over; a folder no line holds gives LocalDisk with no type.
[[nodiscard]] FolderLocks folderLocks(QByteArrayView mountTable, const QString& folder);

// The locks of the folder at `path` on this system: its path with the links
// resolved, looked up in the system's mount table (mountTable()). LocalDisk
// with no type for a folder that does not exist and where the system has no
// mount table.
[[nodiscard]] FolderLocks folderLocksOf(const QString& path);

} // namespace quillery
