#include "MountTable.h"

#include <QFile>

namespace quillery {

QByteArray systemMountTable()
{
    // The process's own view: a program in a container or a mount namespace
    // sees its folders where this table puts them.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return table.readAll();
}

} // namespace quillery
