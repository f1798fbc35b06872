/*
 * Resolves a path only when its last part is itself a symbolic link, which lstat() reports without
 * following it.
 */
#include "LinkedFilePath.h"

#include "CheckedFile.h"
#include "FileErrors.h"
#include "FileNames.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace quillery {

QString linkedFilePath(const QString& path)
{
    const QByteArray name = encodeFileName(path);
    struct stat entry;
    if (path.isEmpty() || ::lstat(name.constData(), &entry) != 0 || !S_ISLNK(entry.st_mode))
        return path;
    // Cleared so that an error left by an earlier call is not taken for realpath()'s.
    errno = 0;
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name.constData(), nullptr),
                                                             &std::free);
    if (!target)
        throwFileError(lastErrorOr(ENOENT), path);
    return fileNameFromBytes(target.get());
}

} // namespace quillery
