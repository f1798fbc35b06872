#pragma once

#include <QByteArray>
#include <QString>

namespace quillery {

// The text that the viewer shows for the bytes of a minutes file: the bytes
// up to, not including, the first zero byte, read in the file's encoding
// (UTF-8 when the whole file is valid UTF-8, Windows-1252 otherwise; see
// TextEncoding.h). Line ends stay as they are.
[[nodiscard]] QString minutesText(const QByteArray& bytes);

// Reads the whole file at `path` in one go under a shared lock (other readers
// may read it too, no program may write it meanwhile) and returns
// minutesText() of its bytes. Throws UserError
// `Cannot open file "<full path>". <system's description>` when it cannot be
// opened or read, also when another program holds it for writing.
[[nodiscard]] QString readMinutesText(const QString& path);

} // namespace quillery
