#pragma once

#include "UserError.h"

#include <QString>

namespace quillery {

// A failed open, write or close of a file: the user's message, and the
// system's error number for callers that have a way around the failure.
class FileError : public UserError {
public:
    FileError(int errorNumber, const QString& path);

    [[nodiscard]] int errorNumber() const noexcept { return m_errorNumber; }

private:
    int m_errorNumber;
};

// The message for a failed open, write or close of a text file, chosen from
// the system's error number:
//   missing file                                   "File not found"
//   missing folder on the path, name refused       "Invalid filename"
//   too many open files                            "Too many open files"
//   permission refused, read-only file system,
//   a folder where a file should be                "File access denied"
//   full disk or quota                             "Disk full"
//   anything else                                  "I/O error %d"
// `path` tells a missing file from a missing folder: ENOENT for a path whose
// folder does not exist is "Invalid filename".
[[nodiscard]] QString fileErrorMessage(int errorNumber, const QString& path);

// Throws FileError(errorNumber, path).
[[noreturn]] void throwFileError(int errorNumber, const QString& path);

// The system's own description of an error number ("No such file or directory").
[[nodiscard]] QString systemErrorDescription(int errorNumber);

} // namespace quillery
