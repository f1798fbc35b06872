#include "LinkedFilePath.h"

#include "FileErrors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace quillery {

QString linkedFilePath(const QString& path)
{
    // Shortcut files (.lnk) are files of their own, not links that the
    // system follows: only symbolic links lead elsewhere.
    const QFileInfo info(path);
    if (!info.isSymbolicLink())
        return path;
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        throwFileError(ENOENT, path);
    return QDir::toNativeSeparators(target);
}

} // namespace quillery
