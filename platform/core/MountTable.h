#pragma once

#include <QByteArray>

#include <optional>

namespace quillery {

// The system's table of the mounted file systems, in the form of Linux's
// /proc/self/mountinfo (one mount a line, paths escaped as "\040"); empty
// where the system has none or it cannot be read, as on Windows. Tests put
// a table of their own through ScopedMountTable.
[[nodiscard]] QByteArray mountTable();

// Replaces the mount table for the lifetime of the object.
class ScopedMountTable {
public:
    explicit ScopedMountTable(QByteArray table);
    ~ScopedMountTable();

    ScopedMountTable(const ScopedMountTable&) = delete;
    ScopedMountTable& operator=(const ScopedMountTable&) = delete;

private:
    std::optional<QByteArray> m_previous;
};

// The system's own table, read anew at each call (MountTable_posix.cpp,
// MountTable_windows.cpp).
[[nodiscard]] QByteArray systemMountTable();

} // namespace quillery
