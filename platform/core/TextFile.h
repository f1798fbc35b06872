#pragma once

#include "CheckedFile.h"
#include "FileLock.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillery {

// Text files hold 8-bit text (TextEncoding.h) with CR LF line ends. Every
// open and read is checked (CheckedFile); the first failure throws FileError
// with the message of fileErrorMessage().

// Reads a text file line by line. A line ends at CR LF, LF or a lone CR
// (LineBreaks.h); the line end is not part of the line, and a line end after
// the last line adds no further line. The file is read whole at the first
// call: a reader keeps the lines of a minutes file anyway, as the mail body
// does.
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
    // The rest of the file, read at the first call.
    [[nodiscard]] const QByteArray& content();

    CheckedFile m_file;
    std::optional<QByteArray> m_content;
    qsizetype m_at = 0; // where the next line starts in m_content
};

// Reads a whole file into memory, holding `lock` while it reads. Throws
// UserError `Cannot open file "<full path>". <system's description>` when the
// file cannot be opened, locked or read.
[[nodiscard]] QByteArray readWholeFile(const QString& path, FileLock lock = FileLock::None);

} // namespace quillery
