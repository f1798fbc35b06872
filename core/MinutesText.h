#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace quillery {

// The text that the viewer shows for the bytes of a minutes file: the bytes
// up to, not including, the first zero byte, each line in its own encoding:
// UTF-8 when the line's bytes are valid UTF-8, Windows-1252 otherwise. A
// line ends at CR LF, LF or CR; the line ends stay as they are. A file that
// one Windows viewer has commented in its code page holds lines of both,
// and each part reads as it was written. Every byte gives its character, so
// nothing of the file is lost.
[[nodiscard]] QString minutesText(const QByteArray& bytes);

// Reads the whole file at `path` in one go under a shared lock (other readers
// may read it too, no program may write it meanwhile) and returns its bytes.
// Throws UserError `Cannot open file "<full path>". <system's description>`
// when it cannot be opened or read, also when another program holds it for
// writing.
[[nodiscard]] QByteArray readMinutesBytes(const QString& path);

// minutesText() of the bytes that readMinutesBytes() reads at `path`, with its
// errors.
[[nodiscard]] QString readMinutesText(const QString& path);

// minutesText(bytes) as a text view holds it (each line in its own
// encoding, as there), handed to `take` in
// consecutive pieces of about a megabyte, so that the text of a large file is
// never held whole beside the view's own copy. Every line end (CR LF, or CR
// or LF alone) becomes one character: a line feed where a paragraph of the
// view ends, a line separator (U+2028), which a view shows as a line end too,
// inside a paragraph. A view spends far more memory on a paragraph than on a
// short line of text, so a paragraph takes lines up to the first line end
// after `paragraphLength` characters. A line with characters of text written
// from right to left is a paragraph of its own, since a paragraph settles the
// direction of its lines as a whole. Each piece ends a paragraph.
void forEachShownPiece(QByteArrayView bytes, qsizetype paragraphLength,
                       const std::function<void(QString&&)>& take);

} // namespace quillery
