#pragma once

#include <QString>

namespace quillery {

// True when `path` begins with a drive letter and a colon ("C:", "d:Notes").
[[nodiscard]] bool startsWithDriveLetter(const QString& path);

// True when `path` has the form of another system's paths and so names no
// file here, as a SaveDir copied from a Windows install does: on Linux a
// path that begins with a drive letter and a colon ("C:\Minutes\",
// "C:/Minutes/", "D:Notes") or with a backslash (a network path
// "\\server\share\", or "\Minutes\" on the current drive). Never on Windows,
// whose own forms these are.
[[nodiscard]] bool isForeignPath(const QString& path);

// True when `path` counts from a folder that the caller has to supply: on
// Linux a path that does not begin with "/", on Windows one with neither a
// drive letter nor a leading separator ("Minutes\"). A foreign path is not
// relative; the empty path is.
[[nodiscard]] bool isRelativePath(const QString& path);

} // namespace quillery
