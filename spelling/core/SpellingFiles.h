#pragma once

#include <QString>
#include <QStringList>

namespace quillery {

// The user's spelling files are plain text: the locale's encoding (UTF-8),
// one entry a line, CR LF line ends.

// The lines of the file at `path`, without their line ends (CR LF, LF or a
// lone CR). A file that is missing or cannot be read gives no lines: the
// spell checker then starts from its defaults, as a first start does.
[[nodiscard]] QStringList readSpellingLines(const QString& path);

// Replaces the file at `path` by `lines`, each followed by CR LF, creating
// its folder when needed. The file is replaced in one step, so a failed
// write leaves the old one whole. Throws UserError "Unable to write to
// <path>" on failure.
void writeSpellingLines(const QString& path, const QStringList& lines);

} // namespace quillery
