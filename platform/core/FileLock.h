#pragma once

#include <cstdio>

namespace quillery {

// Advisory locks between the programs that share a minutes file: readers take
// a shared lock, writers and appenders an exclusive one. A lock covers the
// whole file and belongs to its open file: it is held until the file is
// closed, and a second open of the file, in the same program too, meets it
// as another program's open would. On Linux it is a byte-range lock (an
// open file description lock of fcntl) that NFS and SMB clients pass on to
// the server, on Windows LockFileEx; programs on other machines see it where
// the file system forwards such locks.
enum class FileLock { None, Shared, Exclusive };

// Takes `lock` on the open `file` without waiting. An exclusive lock needs a
// file open for writing, a shared one a file open for reading (EBADF
// otherwise). Returns false, with errno set (EWOULDBLOCK when another program
// holds a conflicting lock), when it cannot be had.
[[nodiscard]] bool lockFile(std::FILE* file, FileLock lock);

} // namespace quillery
