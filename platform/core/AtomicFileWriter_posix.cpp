#include "AtomicFileWriter.h"

#include "FileNames.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace quillery {

bool replaceFile(const QString& source, const QString& target)
{
    return std::rename(encodeFileName(source).constData(), encodeFileName(target).constData()) == 0;
}

bool moveToNewName(const QString& source, const QString& target)
{
    const QByteArray from = encodeFileName(source);
    const QByteArray to = encodeFileName(target);
    // A hard link is never made over an existing file; where the file system
    // has no hard links, a plain rename after a look serves.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

bool replacesOpenFiles()
{
    return true;
}

} // namespace quillery
