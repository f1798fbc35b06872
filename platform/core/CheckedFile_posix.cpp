#include "CheckedFile.h"

#include "FileNames.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace quillery {

std::FILE* openFile(const QString& path, const char* mode)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return nullptr;
    }
    const QByteArray name = encodeFileName(path);
    struct stat entry;
    if (::stat(name.constData(), &entry) == 0) {
        if (S_ISDIR(entry.st_mode)) {
            errno = EISDIR;
            return nullptr;
        }
        // A pipe or a socket can be named like a minutes file. Opening a pipe
        // waits until a program opens its other end, which may never happen,
        // and what is written into one is gone; neither holds minutes. What
        // the system itself answers for a socket, or a pipe nobody reads.
        if (S_ISFIFO(entry.st_mode) || S_ISSOCK(entry.st_mode)) {
            errno = ENXIO;
            return nullptr;
        }
    }
    errno = 0;
    return std::fopen(name.constData(), mode);
}

bool isRegularFile(const QString& path)
{
    struct stat entry;
    return !path.isEmpty() && ::stat(encodeFileName(path).constData(), &entry) == 0 &&
           S_ISREG(entry.st_mode);
}

void CheckedFile::seek(qint64 offset)
{
    errno = 0;
    if (::fseeko(m_file, off_t(offset), SEEK_SET) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::truncate(qint64 size)
{
    errno = 0;
    if (std::fflush(m_file) != 0)
        fail(lastErrorOr(EIO));
    if (::ftruncate(fileno(m_file), off_t(size)) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::sync()
{
    errno = 0;
    if (std::fflush(m_file) != 0)
        fail(lastErrorOr(EIO));
    if (::fsync(fileno(m_file)) != 0)
        fail(lastErrorOr(EIO));
}

} // namespace quillery
