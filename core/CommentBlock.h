#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillery {

// The bytes of one comment block: a bare CR LF, then each of `lines` in the
// locale's 8-bit encoding followed by CR LF. No heading, date or author; no
// lines give the CR LF alone.
[[nodiscard]] QByteArray commentBlock(const QStringList& lines);

// Appends commentBlock(lines) to the existing minutes file at `path` under an
// exclusive lock (AppendFile): the file is never created, rewritten or
// shortened. Throws UserError with the file error message ("File not found",
// "File access denied", "Disk full", ...) at the first failing step; what was
// written before a failure while writing stays in the file.
void appendCommentBlock(const QString& path, const QStringList& lines);

} // namespace quillery
