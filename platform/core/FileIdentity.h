#pragma once

#include <QString>

#include <cstdio>

namespace quillery {

// Whether `path` names the open `file` at this moment: the same file on the
// same device. False when another file was put in its place (a program that
// replaces a file writes a new one and renames it over the old), when the
// path was removed, or when either cannot be examined.
[[nodiscard]] bool pathNamesOpenFile(const QString& path, std::FILE* file);

} // namespace quillery
