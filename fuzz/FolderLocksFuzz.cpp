// How far a folder's locks reach, from any mount table: the folder lies on
// the mount whose point is the longest leading part of its path in whole
// names, the last of equal length; a mount point's escapes ("\040") are
// undone; the reach follows the type and the options; a folder with its
// trailing separator lies where it lies without; and a mount stacked on the
// folder itself always wins.
//
// The input's first line is the folder (made absolute), the rest the mount
// table.

#include "FolderLocks.h"
#include "FuzzSupport.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace quillery;

namespace {

// The mountinfo rules, written out once more to hold the reader to them.
struct ExpectedMount {
    QString point;
    QByteArray type;
    QByteArrayList options;
};

QByteArray unescapedField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype at = 0; at < field.size(); ++at) {
        const QByteArray digits = field.mid(at + 1, 3);
        bool octal = digits.size() == 3;
        for (const char c : digits)
            octal = octal && c >= '0' && c <= '7';
        if (field[at] == '\\' && octal) {
            out.append(char(digits.toInt(nullptr, 8) & 0xff));
            at += 3;
        } else {
            out.append(field[at]);
        }
    }
    return out;
}

std::optional<ExpectedMount> expectedMount(const QByteArray& line)
{
    const QByteArrayList fields = line.split(' ');
    for (qsizetype dash = 6; dash + 3 < fields.size(); ++dash) {
        if (fields[dash] != "-")
            continue;
        ExpectedMount mount{QFile::decodeName(unescapedField(fields[4])), fields[dash + 1],
                            fields[5].split(',') + fields[dash + 3].split(',')};
        // Whole names: "/srv/" is the folder "/srv".
        while (mount.point.size() > 1 && mount.point.endsWith(u'/'))
            mount.point.chop(1);
        if (!mount.point.startsWith(u'/') || mount.type.isEmpty())
            return std::nullopt;
        return mount;
    }
    return std::nullopt;
}

bool onMount(const QString& point, const QString& folder)
{
    QString prefix = point;
    if (!prefix.endsWith(u'/'))
        prefix += u'/';
    return point == QLatin1String("/") || folder == point || folder.startsWith(prefix);
}

LockReach expectedReach(const ExpectedMount& mount)
{
    const auto has = [&](const char* option) { return mount.options.contains(option); };
    const QByteArray& t = mount.type;
    if (t == "nfs" || t == "nfs4")
        return has("nolock") || has("local_lock=all") || has("local_lock=posix")
                   ? LockReach::ThisComputer
                   : LockReach::Server;
    if (t == "cifs" || t == "smb3")
        return has("nobrl") ? LockReach::ThisComputer : LockReach::Server;
    if (t == "fuse" || t.startsWith("fuse.") || t == "9p" || t == "vboxsf" || t == "davfs")
        return LockReach::ThisComputer;
    return LockReach::LocalDisk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    const QByteArray table = end < 0 ? QByteArray() : input.mid(end + 1);
    QString folder = QFile::decodeName(input.left(end < 0 ? input.size() : end));
    if (!folder.startsWith(u'/'))
        folder.prepend(u'/');
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);

    std::optional<ExpectedMount> holder;
    for (const QByteArray& line : table.split('\n')) {
        std::optional<ExpectedMount> mount = expectedMount(line);
        if (mount && onMount(mount->point, folder) &&
            (!holder || mount->point.size() >= holder->point.size()))
            holder = mount;
    }

    const FolderLocks locks = folderLocks(table, folder);
    FUZZ_CHECK(locks.type == (holder ? QString::fromLatin1(holder->type) : QString()));
    FUZZ_CHECK(locks.reach == (holder ? expectedReach(*holder) : LockReach::LocalDisk));

    const FolderLocks withSeparator = folderLocks(table, folder + u'/');
    FUZZ_CHECK(withSeparator.reach == locks.reach && withSeparator.type == locks.type);

    // The folder's own name, escaped as the kernel writes it.
    QByteArray point = QFile::encodeName(folder);
    point.replace('\\', "\\134")
        .replace(' ', "\\040")
        .replace('\t', "\\011")
        .replace('\n', "\\012");
    if (QFile::decodeName(QFile::encodeName(folder)) == folder) {
        const QByteArray stacked =
            table + "\n99 1 0:99 / " + point + " rw - fuse.sshfs keeper@server:/srv rw\n";
        const FolderLocks top = folderLocks(stacked, folder);
        FUZZ_CHECK(top.reach == LockReach::ThisComputer);
        FUZZ_CHECK(top.type == QLatin1String("fuse.sshfs"));
    }
    return 0;
}
