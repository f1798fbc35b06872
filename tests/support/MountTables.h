#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quillery::test {

// Mount tables in the form of /proc/self/mountinfo, for ScopedMountTable.

// A machine whose every folder is on its local disk: the root on ext4.
inline QByteArray localDiskTable()
{
    return "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n";
}

// `path` as mountinfo writes it: a backslash, a space, a tab and a line
// feed as a backslash and three octal digits.
inline QByteArray escapedPath(const QString& path)
{
    QByteArray escaped = QFile::encodeName(path);
    escaped.replace('\\', "\\134");
    escaped.replace(' ', "\\040");
    escaped.replace('\t', "\\011");
    escaped.replace('\n', "\\012");
    return escaped;
}

// The local disk with a file system of `type` mounted at `folder`, with the
// options `options`.
inline QByteArray tableWithMount(const QString& folder, const QByteArray& type,
                                 const QByteArray& options = "rw")
{
    return localDiskTable() + "40 22 0:50 / " + escapedPath(folder) + " rw,relatime shared:30 - " +
           type + " keeper@server:/srv/minutes " + options + '\n';
}

} // namespace quillery::test
