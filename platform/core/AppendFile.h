#pragma once

#include "CheckedFile.h"

#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

namespace quillery {

// Extends an existing file that other programs share, under an exclusive
// advisory lock held from opening to closing: no other program reads or
// writes it meanwhile, and no two appends interleave. The file is never
// created. Every open, write and close is checked; the first failure throws
// UserError with the message of fileErrorMessage().
class AppendFile {
public:
    // Opens `path` for writing at its end and locks it without waiting.
    // Throws "File not found" for a missing file, "File access denied" for a
    // folder or when another program holds a lock on the file, and the
    // message of the cause otherwise. A program may replace the file (rename
    // a new one over it) between the opening and the locking; the lock would
    // then guard a file that no path names any more, so the new file is
    // opened once more in its place; should that be replaced too, the open
    // fails with "File access denied".
    explicit AppendFile(const QString& path);
    // Closes the file if close() was not called; errors are lost here.
    ~AppendFile();

    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // The whole file as it is now; writing goes on at its end. Throws
    // UserError on a read error.
    [[nodiscard]] QByteArray content();
    // Writes `bytes` as they stand. Throws UserError on failure.
    void write(QByteArrayView bytes);
    // Flushes, unlocks and closes. Throws UserError when the data cannot be
    // written.
    void close();

private:
    QString m_path;
    std::optional<CheckedFile> m_file;
};

// Runs `step` every time an AppendFile has opened its file and before it
// takes the lock, for the lifetime of the object. Tests act there as another
// program would in that moment.
class ScopedAppendInterleaving {
public:
    explicit ScopedAppendInterleaving(std::function<void()> step);
    ~ScopedAppendInterleaving();

    ScopedAppendInterleaving(const ScopedAppendInterleaving&) = delete;
    ScopedAppendInterleaving& operator=(const ScopedAppendInterleaving&) = delete;

private:
    std::function<void()> m_previous;
};

} // namespace quillery
