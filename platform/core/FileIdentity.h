#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace quillery {

// Whether `path` names the open `file` at this moment: the same file on the
// same device. False when another file was put in its place (a program that
// replaces a file writes a new one and renames it over the old), when the
// path was removed, or when either cannot be examined.
[[nodiscard]] bool pathNamesOpenFile(const QString& path, std::FILE* file);

// The last-write time of the entry at `path` (links followed), in
// nanoseconds since the epoch at the file system's resolution; nothing when
// it cannot be examined.
[[nodiscard]] std::optional<std::int64_t> lastWriteTime(const QString& path);

} // namespace quillery
