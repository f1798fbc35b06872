#pragma once

#include "CheckedFile.h"
#include "FileLock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <optional>

namespace quillery {

// Text files hold 8-bit text (TextEncoding.h) with CR LF line ends. Every
// open, write and close is checked (CheckedFile); the first failure throws
// FileError with the message of fileErrorMessage().

// Writes a text file, either created anew (emptied when it exists) or
// extended at its end (the file must exist then).
class TextFileWriter {
public:
    enum class Mode { Create, Append };

    // Opens `path` and takes `lock` on it. Throws UserError when it cannot be
    // opened, or when another program holds a conflicting lock
    // ("File access denied").
    TextFileWriter(const QString& path, Mode mode, FileLock lock = FileLock::None);
    // Closes the file if close() was not called; errors are lost here, so
    // callers that care call close().
    ~TextFileWriter();

    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Writes `bytes` as they stand. Throws UserError on failure.
    void write(QByteArrayView bytes);
    // Writes `bytes` followed by CR LF. Throws UserError on failure.
    void writeLine(QByteArrayView bytes);
    // Flushes and closes. Throws UserError when the data cannot be written.
    void close();

private:
    CheckedFile m_file;
};

// Reads a text file line by line. A line ends at CR LF, LF or a lone CR; the
// line end is not part of the line, and a line end after the last line adds
// no further line.
class TextFileReader {
public:
    // Opens `path` and takes `lock` on it. Throws UserError when it cannot be
    // opened or locked.
    explicit TextFileReader(const QString& path, FileLock lock = FileLock::None);
    ~TextFileReader();

    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // The next line, or nothing at the end of the file. Throws UserError on a
    // read error.
    [[nodiscard]] std::optional<QByteArray> readLine();
    // Everything from the current place to the end of the file. Throws
    // UserError on a read error.
    [[nodiscard]] QByteArray readAll();
    void close();

private:
    CheckedFile m_file;
};

// Reads a whole file into memory, holding `lock` while it reads. Throws
// UserError `Cannot open file "<full path>". <system's description>` when the
// file cannot be opened, locked or read.
[[nodiscard]] QByteArray readWholeFile(const QString& path, FileLock lock = FileLock::None);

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

} // namespace quillery
