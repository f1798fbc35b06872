/*
 * Tries once, without waiting, to lock an open C stream, and turns a refusal into an errno value.
 */
#include "FileLock.h"

#include <cerrno>

#include <io.h>
#include <windows.h>

namespace quillery {

bool lockFile(std::FILE* file, FileLock lock)
{
    if (lock == FileLock::None)
        return true;
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    // Offset zero here, with both length halves at MAXDWORD, makes the range cover the whole file.
    OVERLAPPED whole = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (lock == FileLock::Exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    errno = EWOULDBLOCK;
    return false;
}

} // namespace quillery
