#pragma once

#include "ProfileDocument.h"
#include "TextEncoding.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quillery {

// An INI ("profile") file of sections and key=value entries, read and written
// by name. It keeps no copy of the file: every read goes to the file and every
// write reaches the file before it returns. An operation of many keys reads
// the file once (snapshot) or reads and writes it once (update), with the
// result of the same keys read or written one by one.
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
// - A file that starts with a UTF-16 byte-order mark (as Notepad saves
//   "Unicode") is UTF-16 in that byte order. Any other file is 8-bit text:
//   UTF-8 when all of it is valid UTF-8, otherwise Windows-1252
//   (TextEncoding.h); a UTF-8 byte-order mark at its start is skipped.
//   Names and values are the characters the file's bytes mean. LF and CR LF
//   line ends are both read. A pipe, socket or device in the file's place
//   reads as an absent file.
//
// Writing:
// - A key that exists gets its value replaced in place; otherwise the entry
//   is added after the last entry of its section; a missing section is added
//   at the end of the file; a missing file is created (its folder must exist).
// - Lines that a write does not change stay byte for byte as they were, and
//   so does the entry of a key written with the value it already reads as. A
//   file keeps its own line ends, its byte-order mark and its encoding (a new
//   file is UTF-8; new lines take the line end of the file's first line, CR
//   LF when it has none). No character is ever lost: a Windows-1252 file
//   that is to hold a character the code page lacks is written in UTF-8 as a
//   whole, and so is one that a write would turn into valid UTF-8 (its only
//   invalid bytes replaced), so that every other value keeps its characters.
// - The file reaches the disk whole or not at all (AtomicFileWriter, or a
//   rewrite in place in a folder that takes no new files).
// - A settings file that is a symbolic link (one file shared by several
//   installs) stays a link: the file it leads to is written, where it lies
//   (replaceFileContent). A link that leads nowhere is refused like any
//   file that cannot be written; no new file takes its place.
// - Line breaks in a value would start new entries: they are written as
//   blanks.
// - A write that the system refuses throws UserError
//   "Unable to write to <path>", the file's bytes unchanged; so does a write
//   to a folder, pipe or device in the file's place.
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

    // The file as it is now, read once, for reads that belong together (the
    // document sees no later change to the file). Never throws: a file that
    // cannot be read reads as an absent one.
    [[nodiscard]] ProfileDocument snapshot() const;

    // Reads the file once, lets `edit` read, write and erase in the document,
    // and writes the result back once: the file then holds what the same
    // writes and erasures one by one would have left, or, when the result
    // cannot be written, stays byte for byte as it was (all or nothing, where
    // one by one would stop at the first key that cannot be written). A file
    // that `edit` did not change is not written. Throws UserError
    // "Unable to write to <path>" when the file cannot be written, and for a
    // file that exists but refuses writing, or a folder, pipe or device in
    // its place, even when `edit` would change nothing; what `edit` throws
    // goes through with the file unchanged.
    void update(const std::function<void(ProfileDocument&)>& edit);

private:
    QString m_path;
    // The encoding of the file's non-ASCII text when it was last read.
    mutable TextEncoding m_encoding = TextEncoding::Utf8;
};

} // namespace quillery
