#pragma once

#include <QString>

namespace quillery {

// True when the platform cannot name a file by `path` at all: on Linux a path
// of more than 4095 bytes or a part of more than 255 bytes, on Windows more
// than 259 characters.
[[nodiscard]] bool isPathTooLong(const QString& path);

} // namespace quillery
