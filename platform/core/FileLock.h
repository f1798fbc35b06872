#pragma once

#include <cstdio>

namespace quillery {

// Advisory locks between the programs that share a minutes file: readers take
// a shared lock, writers and appenders an exclusive one. A lock is held until
// the file is closed.
enum class FileLock { None, Shared, Exclusive };

// Takes `lock` on the open `file` without waiting. Returns false, with errno
// set (EWOULDBLOCK when another program holds a conflicting lock), when it
// cannot be had.
[[nodiscard]] bool lockFile(std::FILE* file, FileLock lock);

} // namespace quillery
