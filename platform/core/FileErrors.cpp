/*
 * Turns system error numbers into the user's messages and throws them as FileError. The message is
 * built when the exception is constructed, so it reflects the folders as they are at that moment,
 * while the number travels along unchanged.
 */
#include "FileErrors.h"

#include "UserError.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace quillery {

QString fileErrorMessage(int errorNumber, const QString& path)
{
    switch (errorNumber) {
    case ENOENT:
        // ENOENT alone does not say which part is missing, so the folder is looked up. A bare name
        // is judged by the current directory.
        if (!QFileInfo(path).absoluteDir().exists())
            return QStringLiteral("Invalid filename");
        return QStringLiteral("File not found");
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    // CheckedFile::lock falls back to this number for a lock it cannot get.
    case EWOULDBLOCK:
        return QStringLiteral("File access denied");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("Disk full");
    default:
        return QStringLiteral("I/O error %1").arg(errorNumber);
    }
}

FileError::FileError(int errorNumber, const QString& path)
    : UserError(fileErrorMessage(errorNumber, path))
    , m_errorNumber(errorNumber)
{
}

void throwFileError(int errorNumber, const QString& path)
{
    throw FileError(errorNumber, path);
}

QString systemErrorDescription(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace quillery
