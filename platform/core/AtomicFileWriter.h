#pragma once

#include "CheckedFile.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quillery {

// Writes a file that must never be seen half-written: the bytes go to a new
// temporary file in the same folder, which takes the place of the file at
// `path` only on commit(). Until then the old file stays as it was; a writer
// destroyed without commit() removes its temporary file. Failures throw
// FileError with the file error messages (fileErrorMessage); after a failure
// the temporary file is gone. `path` names the file itself: a symbolic link
// there is replaced by the new file, so callers that write a file reached
// through a link pass the file it leads to (linkedFilePath).
class AtomicFileWriter {
public:
    // Creates the temporary file. A folder at `path` gives
    // "File access denied" at once; a folder that takes no new file gives
    // the error of the refused creation (callers may then rewrite the file
    // in place, see rewriteInPlace).
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Hands `bytes` to the system as they are, unbuffered: callers write
    // large pieces.
    void write(QByteArrayView bytes);
    // Flushes the bytes and syncs them to the disk; commit() does it too.
    // Every error of a write shows here at the latest.
    void sync();
    // Puts the new file in the place of the old one, which keeps its
    // permissions.
    void commit();
    // Puts the new file at `path` only when no file is there; an existing one
    // gives EEXIST ("I/O error 17"), and the writer may try once more with
    // another path (retarget).
    void commitAsNew();
    // Makes `path` the file that commit() or commitAsNew() puts in place.
    void retarget(const QString& path) { m_path = path; }

    // The temporary file's path, while there is one.
    [[nodiscard]] const QString& temporaryPath() const { return m_temporaryPath; }

private:
    // Runs `step`; a failure removes the temporary file before it goes on.
    template <typename Step> void guarded(Step step);
    void closeFile();
    void discard();

    QString m_path;
    QString m_temporaryPath;
    std::optional<CheckedFile> m_file;
    bool m_synced = false;
};

// Rewrites `file` (open for reading and writing, locked by the caller) in
// place so that it holds `bytes`, synced to the disk. This is the way to
// replace a file in a folder that takes no new files. When a step fails, the
// `previous` bytes (what the file held) are written back before the error is
// thrown, so the file never stays partly rewritten. Throws FileError.
void rewriteInPlace(CheckedFile& file, QByteArrayView previous, QByteArrayView bytes);

// Replaces the whole content of the file at `path` by `bytes`: through an
// AtomicFileWriter, or, when the folder takes no new file but the file is
// there, by rewriteInPlace() of it. Either the file holds all of `bytes` on
// the disk or it keeps its old bytes, and no temporary file is left. A
// symbolic link at `path` stays as it is: the file it leads to is replaced,
// its temporary file beside it (linkedFilePath). Throws FileError, also for
// a link that leads nowhere ("File not found"), which is not made a file.
void replaceFileContent(const QString& path, QByteArrayView bytes);

// The system's steps under commit() and commitAsNew(). Each returns false,
// with errno set, when the system refuses it.

// Puts the file at `source` in the place of `target` in one step: a reader
// opens either the old file or the new one.
[[nodiscard]] bool replaceFile(const QString& source, const QString& target);
// Puts the file at `source` at `target` unless a file or a link is there
// (EEXIST then).
[[nodiscard]] bool moveToNewName(const QString& source, const QString& target);
// Whether a file can be replaced while a program holds it open. Windows
// refuses it, so a writer there closes the old file, and ends its lock, just
// before commit().
[[nodiscard]] bool replacesOpenFiles();

} // namespace quillery
