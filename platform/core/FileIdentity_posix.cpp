/*
 * Examines files through stat and fstat, for their last-write time and for whether a path still
 * leads to an open file.
 */
#include "FileIdentity.h"

#include "FileNames.h"

#include <sys/stat.h>

namespace quillery {

std::optional<std::int64_t> lastWriteTime(const QString& path)
{
    struct stat entry;
    if (path.isEmpty() || ::stat(encodeFileName(path).constData(), &entry) != 0)
        return std::nullopt;
    // For example, 2 s and 5 ns give 2000000005.
    return std::int64_t(entry.st_mtim.tv_sec) * 1000000000 + entry.st_mtim.tv_nsec;
}

bool pathNamesOpenFile(const QString& path, std::FILE* file)
{
    struct stat opened;
    struct stat current;
    if (::fstat(fileno(file), &opened) != 0 ||
        ::stat(encodeFileName(path).constData(), &current) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

} // namespace quillery
