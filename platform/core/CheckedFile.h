#pragma once

#include "FileLock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>

namespace quillery {

// Opens `path` with the C library, `mode` as for fopen. Returns null and
// leaves errno set on failure. Folders are refused with EISDIR, as Windows
// refuses them, and pipes and sockets with ENXIO, so that an open never
// waits for another program.
[[nodiscard]] std::FILE* openFile(const QString& path, const char* mode);

// Whether `path` names an ordinary file (not a folder, pipe, socket or
// device), following links.
[[nodiscard]] bool isRegularFile(const QString& path);

// The error number that the C library left in errno, or `fallback` when it
// left none (not every failing call sets one).
[[nodiscard]] int lastErrorOr(int fallback);

// An open file whose every step is checked: the one place where the
// programs' writers and readers open, lock, read, write, flush, sync and
// close a file, and where a failing step becomes the user's message. A
// failure throws FileError with the message of its error number
// (fileErrorMessage) for the file's reported path; the file stays open (and
// locked) until close() or the object's end, so that a caller can still put
// its old bytes back.
class CheckedFile {
public:
    // Opens `path` as fopen does with `mode` (through openFile: a folder
    // gives EISDIR, a pipe or socket ENXIO, so an open never waits) and takes
    // `lock` without waiting (a conflicting lock gives "File access denied").
    // Failures are reported for `reportedPath`, `path` when empty: a
    // temporary file's errors speak of the file the user asked for.
    CheckedFile(const QString& path, const char* mode, FileLock lock = FileLock::None,
                const QString& reportedPath = QString());
    // Closes the file if close() was not called; errors are lost here, so
    // callers that care call close().
    ~CheckedFile();

    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    CheckedFile(CheckedFile&& other) noexcept;
    CheckedFile& operator=(CheckedFile&& other) noexcept;

    [[nodiscard]] bool isOpen() const { return m_file != nullptr; }
    // The C library's stream, for line reading; null once closed.
    [[nodiscard]] std::FILE* stream() const { return m_file; }

    // Takes `lock` without waiting, as the constructor does.
    void lock(FileLock lock);
    // Writes `bytes` as they stand.
    void write(QByteArrayView bytes);
    // Everything from the current place to the end of the file.
    [[nodiscard]] QByteArray readRest();
    // Reads up to `size` bytes from the current place into `buffer`, fewer
    // only at the end of the file; returns how many.
    [[nodiscard]] qsizetype read(char* buffer, qsizetype size);
    // Moves to the start or the end (between reading and writing a stream
    // needs a move).
    void seekToStart();
    void seekToEnd();
    // Moves to `offset` bytes from the start.
    void seek(qint64 offset);
    // Cuts the file to `size` bytes.
    void truncate(qint64 size);
    // Flushes what the writes left in the stream's buffer (a full disk shows
    // here) and has the system store it on the disk.
    void sync();
    // Flushes and closes. Does nothing when already closed.
    void close();
    // Closes without a word, for a caller that reports another error.
    void discard();

    // Throws FileError for `errorNumber`.
    [[noreturn]] void fail(int errorNumber);

private:
    QString m_reportedPath;
    std::FILE* m_file = nullptr;
};

} // namespace quillery
