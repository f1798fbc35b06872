#pragma once

#include <QString>

namespace quillery {

// The full path of the running program file, with the platform's separators
// (/opt/quillery/quilledit). Tests place the program elsewhere through
// ScopedProgramPath.
[[nodiscard]] QString programFilePath();

// The program's own folder: its path up to and including the last separator
// (/opt/quillery/).
[[nodiscard]] QString programFolder();

// The folder part of `path`: everything up to and including its last
// separator (on Windows a drive's colon, as in "C:notes", too); empty when it
// has none.
[[nodiscard]] QString folderPart(const QString& path);

// The platform's path separator: "/" on Linux, "\" on Windows.
[[nodiscard]] QChar pathSeparator();

// Replaces the program's path for the lifetime of the object.
class ScopedProgramPath {
public:
    explicit ScopedProgramPath(QString path);
    ~ScopedProgramPath();

    ScopedProgramPath(const ScopedProgramPath&) = delete;
    ScopedProgramPath& operator=(const ScopedProgramPath&) = delete;

private:
    QString m_previous;
};

} // namespace quillery
