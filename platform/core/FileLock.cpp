/*
 * Takes a lock on a whole open file without waiting, with each system's own call, and reports a
 * refusal through errno.
 */
#include "FileLock.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#endif

namespace quillery {

bool lockFile(std::FILE* file, FileLock lock)
{
    if (lock == FileLock::None)
        return true;
#ifdef _WIN32
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED whole = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (lock == FileLock::Exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    // The zero offset in `whole` and both length halves at MAXDWORD cover the file from its first
    // byte.
    if (LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole))
        return true;
    errno = EWOULDBLOCK;
    return false;
#else
    const int operation = (lock == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    // A signal can interrupt the call, so EINTR means another try, not a refusal.
    do {
        result = ::flock(fileno(file), operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
#endif
}

} // namespace quillery
