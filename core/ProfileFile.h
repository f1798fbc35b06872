#pragma once

#include <QString>
#include <QStringList>

namespace quillery {

// An INI ("profile") file of sections and key=value entries, read and written
// by name. It keeps no copy of the file: every read goes to the file and every
// write reaches the file before it returns.
//
// Reading:
// - A section header is a line whose first non-blank character is "["; its
//   name runs to the first "]" (to the line's end when there is none), blanks
//   around it dropped. An entry is a line with "=": the key before the first
//   "=", the value after it, blanks around both dropped. A line without "="
//   inside a section is a key with an empty value. Lines starting with ";",
//   blank lines and lines before the first header are no entries.
// - Section and key names match without regard to letter case; where a name
//   appears twice, the first one counts.
// - An absent file, section or key gives the caller's default; a present key
//   with an empty value gives the empty text.
// - A value enclosed in one matching pair of double or single quotes is read
//   without them; a value ends at a NUL byte and is cut at 2047 characters.
// - The file is 8-bit text in the locale's encoding; LF and CR LF line ends
//   are both read.
//
// Writing:
// - A key that exists gets its value replaced in place; otherwise the entry
//   is added after the last entry of its section; a missing section is added
//   at the end of the file; a missing file is created (its folder must exist).
// - Lines that a write does not change stay byte for byte as they were. A
//   file keeps its own line ends; a new file gets CR LF.
// - Line breaks in a value would start new entries: they are written as
//   blanks.
// - A write that the system refuses throws UserError
//   "Unable to write to <path>".
class ProfileFile {
public:
    explicit ProfileFile(QString path);

    [[nodiscard]] const QString& path() const { return m_path; }

    // The value of `key` in `section`, or `defaultValue` when either is absent.
    [[nodiscard]] QString readString(const QString& section, const QString& key,
                                     const QString& defaultValue) const;

    // Stores one entry. Throws UserError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);

    // Removes every section named `section` with all its entries. Does nothing
    // when there is none. Throws UserError when the file cannot be written.
    void eraseSection(const QString& section);

    // The key names the section holds, in file order, each name once (with the
    // spelling of its first appearance).
    [[nodiscard]] QStringList readSectionKeys(const QString& section) const;

private:
    QString m_path;
};

} // namespace quillery
