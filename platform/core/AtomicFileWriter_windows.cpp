/*
 * Renames files on Windows through one helper that turns the system's error into errno, so that
 * callers can tell an existing target (EEXIST) from other refusals.
 */
#include "AtomicFileWriter.h"

#include <cerrno>

#include <windows.h>

namespace quillery {

namespace {

bool moveFile(const QString& source, const QString& target, DWORD flags)
{
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(source.utf16()),
                    reinterpret_cast<const wchar_t*>(target.utf16()),
                    flags | MOVEFILE_WRITE_THROUGH))
        return true;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
        errno = EACCES;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    default:
        errno = EIO;
        break;
    }
    return false;
}

} // namespace

bool replaceFile(const QString& source, const QString& target)
{
    return moveFile(source, target, MOVEFILE_REPLACE_EXISTING);
}

bool moveToNewName(const QString& source, const QString& target)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a target that exists, and moveFile()
    // turns that into EEXIST.
    return moveFile(source, target, 0);
}

bool replacesOpenFiles()
{
    return false;
}

} // namespace quillery
