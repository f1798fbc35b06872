#include "FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace quillery {

namespace {

// One try at the lock, as the system call answers it.
int tryLock(int fd, FileLock lock)
{
#ifdef F_OFD_SETLK
    // A byte-range lock of the whole file, as LockFileEx takes on Windows:
    // NFS and SMB clients pass these on to the server, so that programs on
    // other machines see them, where a flock() lock may stay on its own
    // machine. It belongs to the open file, not to the process, so that two
    // opens in one program exclude each other as two programs do.
    struct flock whole = {};
    whole.l_type = lock == FileLock::Exclusive ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    const int result = ::fcntl(fd, F_OFD_SETLK, &whole);
    // A conflicting lock may be answered with EACCES too.
    if (result != 0 && errno == EACCES)
        errno = EWOULDBLOCK;
    return result;
#else
    return ::flock(fd, (lock == FileLock::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
}

} // namespace

bool lockFile(std::FILE* file, FileLock lock)
{
    if (lock == FileLock::None)
        return true;
    int result;
    do {
        result = tryLock(fileno(file), lock);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace quillery
