#pragma once

#include <QString>

namespace quillery {

// The file that `path` leads to when it is a symbolic link: the full path of
// the file at the end of its links, a relative link counting from the
// link's own folder. Any other path, a missing one too, is returned as it
// stands. A file that is written in its place is written there, so that a
// settings file or a day's file shared through links stays shared and each
// link stays a link.
//
// Throws FileError for `path` when the links lead nowhere, with the error
// the system gives for following them: a missing file gives ENOENT
// ("File not found"), links that lead round in a circle ELOOP.
[[nodiscard]] QString linkedFilePath(const QString& path);

} // namespace quillery
