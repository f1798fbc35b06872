#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quillery {

// The bytes of one comment block: a bare CR LF, then each of `lines` in
// `encoding` followed by CR LF (a character the encoding cannot hold becomes
// "?", a zero character is left out). No heading, date or author; no lines
// give the CR LF alone.
[[nodiscard]] QByteArray commentBlock(const QStringList& lines,
                                      TextEncoding encoding = TextEncoding::Utf8);

// Appends commentBlock(lines) to the existing minutes file at `path` under an
// exclusive lock (AppendFile), in the encoding of that file, with every
// character below 32 left out of the lines, so that the block's own CR LF
// are the only control characters it adds to the file. The file is
// never created, rewritten or shortened. Throws UserError with the file error message ("File not
// found", "File access denied", "Disk full", ...) at the first failing step; what was written
// before a failure while writing stays in the file.
void appendCommentBlock(const QString& path, const QStringList& lines);

} // namespace quillery
