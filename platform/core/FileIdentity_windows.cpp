/*
 * Compares files by volume serial number and file index, and reads write times through Qt.
 * pathNamesOpenFile() examines two handles, the caller's and one it opens from the path and closes
 * again before comparing.
 */
#include "FileIdentity.h"

#include <QDateTime>
#include <QFileInfo>

#include <io.h>
#include <windows.h>

namespace quillery {

namespace {

// `info` holds usable values only when this returns true; a failed open arrives here as
// INVALID_HANDLE_VALUE.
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
    const bool known = identityOf(named, current);
    if (named != INVALID_HANDLE_VALUE)
        CloseHandle(named);
    // `known` is tested first because `current` is unset when the path could not be examined.
    return known && opened.dwVolumeSerialNumber == current.dwVolumeSerialNumber &&
           opened.nFileIndexHigh == current.nFileIndexHigh &&
           opened.nFileIndexLow == current.nFileIndexLow;
}

std::optional<std::int64_t> lastWriteTime(const QString& path)
{
    const QFileInfo entry(path);
    if (!entry.exists())
        return std::nullopt;
    // Qt gives milliseconds, so 1500 ms becomes 1500000000 ns and finer differences do not show.
    return std::int64_t(entry.lastModified().toMSecsSinceEpoch()) * 1000000;
}

} // namespace quillery
