/*
 * Compares a path with an open stream by the file system's own identity rather than by name, and
 * reads a path's last-write time. Each platform branch supplies both functions. A failed query
 * yields false or an empty optional, not an exception.
 */
#include "FileIdentity.h"

#include "FileNames.h"

#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace quillery {

#ifdef _WIN32

namespace {

bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

} // namespace

bool pathNamesOpenFile(const QString& path, std::FILE* file)
{
    BY_HANDLE_FILE_INFORMATION opened;
    if (!identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))), opened))
        return false;
    // Opening without access rights examines the file without disturbing
    // whoever holds it.
    const HANDLE named = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION current;
    // The result is kept so that the handle can be closed before the comparison, whether or not
    // the query succeeded.
    const bool known = identityOf(named, current);
    if (named != INVALID_HANDLE_VALUE)
        CloseHandle(named);
    // A file index is unique only within its volume, so the serial number must match as well as
    // both halves of the index.
    return known && opened.dwVolumeSerialNumber == current.dwVolumeSerialNumber &&
           opened.nFileIndexHigh == current.nFileIndexHigh &&
           opened.nFileIndexLow == current.nFileIndexLow;
}

std::optional<std::int64_t> lastWriteTime(const QString& path)
{
    const QFileInfo entry(path);
    if (!entry.exists())
        return std::nullopt;
    // Milliseconds become nanoseconds: 1500 ms gives 1500000000.
    return std::int64_t(entry.lastModified().toMSecsSinceEpoch()) * 1000000;
}

#else

std::optional<std::int64_t> lastWriteTime(const QString& path)
{
    struct stat entry;
    if (path.isEmpty() || ::stat(encodeFileName(path).constData(), &entry) != 0)
        return std::nullopt;
    // Whole seconds and the remainder are joined: 2 s and 5 ns give 2000000005.
    return std::int64_t(entry.st_mtim.tv_sec) * 1000000000 + entry.st_mtim.tv_nsec;
}

bool pathNamesOpenFile(const QString& path, std::FILE* file)
{
    struct stat opened;
    struct stat current;
    if (::fstat(fileno(file), &opened) != 0 ||
        ::stat(encodeFileName(path).constData(), &current) != 0)
        return false;
    // Inode numbers repeat across devices, so both must match. The open stream keeps its inode
    // from being reused for a new file meanwhile.
    return opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

#endif

} // namespace quillery
