#include "FolderLocks.h"

#include "MountTable.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace quillery {

namespace {

// One line of mountinfo: "36 35 98:0 /root /mnt/point rw,noatime shared:1 -
// ext4 /dev/sda1 rw,errors=continue", the optional fields before "-" in any
// number.
struct Mount {
    QString point;
    QByteArray type;
    QByteArrayList options; // the mount's own, then the file system's
};

// The kernel writes a space, a tab, a line feed and a backslash in a path
// as a backslash and three octal digits ("\040").
QByteArray unescaped(QByteArrayView field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype at = 0; at < field.size(); ++at) {
        const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
        if (field[at] == '\\' && at + 3 < field.size() && isOctal(field[at + 1]) &&
            isOctal(field[at + 2]) && isOctal(field[at + 3])) {
            bytes.append(char(((field[at + 1] - '0') << 6) | ((field[at + 2] - '0') << 3) |
                              (field[at + 3] - '0')));
            at += 3;
        } else {
            bytes.append(field[at]);
        }
    }
    return bytes;
}

std::optional<Mount> parseMount(QByteArrayView line)
{
    const QByteArrayList fields = line.toByteArray().split(' ');
    // Six fields, the separator, then three more.
    const qsizetype separator = fields.indexOf("-", 6);
    if (separator < 0 || separator + 3 >= fields.size())
        return std::nullopt;
    Mount mount;
    mount.point = QFile::decodeName(unescaped(fields[4]));
    while (mount.point.size() > 1 && mount.point.endsWith(QLatin1Char('/')))
        mount.point.chop(1);
    mount.type = fields[separator + 1];
    mount.options = fields[5].split(',') + fields[separator + 3].split(',');
    if (!mount.point.startsWith(QLatin1Char('/')) || mount.type.isEmpty())
        return std::nullopt;
    return mount;
}

// Whether `folder` lies on a mount at `point`: the point is the folder or one
// of the folders above it.
bool holds(const QString& point, const QString& folder)
{
    if (point == QLatin1String("/"))
        return true;
    return folder == point ||
           (folder.startsWith(point) && folder[point.size()] == QLatin1Char('/'));
}

LockReach reachOf(const Mount& mount)
{
    const QByteArray& type = mount.type;
    const auto has = [&mount](const char* option) { return mount.options.contains(option); };
    // NFS takes its locks to the server unless they are made local: nolock
    // (NFSv3) makes every lock local, as local_lock=all does; local_lock=posix
    // keeps fcntl() locks, which the programs take, on this computer.
    if (type == "nfs" || type == "nfs4")
        return has("nolock") || has("local_lock=all") || has("local_lock=posix")
                   ? LockReach::ThisComputer
                   : LockReach::Server;
    // SMB sends byte-range locks to the server unless mounted with nobrl.
    if (type == "cifs" || type == "smb3")
        return has("nobrl") ? LockReach::ThisComputer : LockReach::Server;
    // FUSE keeps the locks in this computer's kernel unless the file system
    // handles them, and the network ones (sshfs above all) do not. fuseblk is
    // FUSE on a device of this machine (ntfs-3g, exfat-fuse): a local disk,
    // whose locks every program of the machine sees.
    if (type == "fuse" || type.startsWith("fuse."))
        return LockReach::ThisComputer;
    // 9p (virtual machines, WSL), VirtualBox's shared folders and WebDAV
    // have no locks between machines.
    if (type == "9p" || type == "vboxsf" || type == "davfs")
        return LockReach::ThisComputer;
    return LockReach::LocalDisk;
}

} // namespace

FolderLocks folderLocks(QByteArrayView mountTable, const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    std::optional<Mount> holder;
    for (const QByteArray& line : mountTable.toByteArray().split('\n')) {
        std::optional<Mount> mount = parseMount(line);
        // Equal length, a later line: a mount stacked on top of the other.
        if (mount && holds(mount->point, path) &&
            (!holder || mount->point.size() >= holder->point.size()))
            holder = std::move(mount);
    }
    if (!holder)
        return {};
    return {reachOf(*holder), QString::fromLatin1(holder->type)};
}

FolderLocks folderLocksOf(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    return folderLocks(mountTable(), canonical);
}

} // namespace quillery
