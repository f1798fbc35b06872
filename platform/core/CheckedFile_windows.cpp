/*
 * Supplies the Windows side of CheckedFile: opening by wide-character path, 64-bit seeking,
 * cutting and syncing, with failures passed on through errno.
 */
#include "CheckedFile.h"

#include <QFileInfo>

#include <cerrno>

#include <io.h>

namespace quillery {

std::FILE* openFile(const QString& path, const char* mode)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return nullptr;
    }
    if (QFileInfo(path).isDir()) {
        errno = EISDIR;
        return nullptr;
    }
    errno = 0;
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                   reinterpret_cast<const wchar_t*>(QString::fromLatin1(mode).utf16()));
}

bool isRegularFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

void CheckedFile::seek(qint64 offset)
{
    errno = 0;
    if (_fseeki64(m_file, offset, SEEK_SET) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::truncate(qint64 size)
{
    errno = 0;
    // Buffered bytes must reach the file before the cut; written after it, they could lengthen the
    // file again.
    if (std::fflush(m_file) != 0)
        fail(lastErrorOr(EIO));
    if (_chsize_s(_fileno(m_file), size) != 0)
        fail(lastErrorOr(EIO));
}

void CheckedFile::sync()
{
    errno = 0;
    if (std::fflush(m_file) != 0)
        fail(lastErrorOr(EIO));
    // The flush only hands the bytes to the system; _commit() has them stored on the disk.
    if (_commit(_fileno(m_file)) != 0)
        fail(lastErrorOr(EIO));
}

} // namespace quillery
