#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quillery {

// The 8-bit encodings that the programs' files come in. Files written on
// Linux are UTF-8; files written on the Windows machines the programs
// started out on hold Windows-1252 ("M\xfcller"). Which one a file uses is
// decided for the whole file: a file whose bytes are valid UTF-8 is UTF-8,
// any other is Windows-1252. Plain ASCII is both.
enum class TextEncoding { Utf8, Windows1252 };

// The encoding of the file that holds `bytes`, by the rule above.
[[nodiscard]] TextEncoding encodingOf(QByteArrayView bytes);

// Whether `bytes` hold only ASCII, so that either encoding reads them alike.
[[nodiscard]] bool isAscii(QByteArrayView bytes);

// encodingOf() for bytes that come a piece at a time, as a file read in
// chunks does: after add() of every piece in turn, encoding() is
// encodingOf() of all of them together. Nothing of the pieces is kept but
// the start of a character that one cuts off.
class EncodingDetector {
public:
    void add(QByteArrayView bytes);
    [[nodiscard]] TextEncoding encoding() const;

private:
    char m_cut[4] = {};
    qsizetype m_cutSize = 0;
    bool m_valid = true;
};

// The characters that `bytes` mean in `encoding`, every one of them: a
// leading byte-order mark is kept as U+FEFF. Invalid UTF-8 gives replacement
// characters; every byte has a Windows-1252 character (the five bytes that
// the code page leaves unassigned read as the control characters of the same
// number, as Windows reads them), so that text read as Windows-1252 and
// written back gives the same bytes.
[[nodiscard]] QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// The characters of a whole file's `bytes`, read in the encoding of the file
// (encodingOf), which goes to `encoding` when it is given. One pass over
// the bytes for a UTF-8 file.
[[nodiscard]] QString decodeFileText(QByteArrayView bytes, TextEncoding* encoding = nullptr);

// The bytes of `text` in `encoding`. A character that Windows-1252 cannot
// hold becomes "?". Zero characters are left out: every reader of these
// files stops at the first zero byte, so one would hide all that follows it.
[[nodiscard]] QByteArray encodeText(QStringView text, TextEncoding encoding);

// The bytes of a whole file's `text` in `encoding`, as encodeText() gives
// them but with zero characters kept: text that decodeText() read from a
// file gives that file's bytes again, hidden bytes included.
[[nodiscard]] QByteArray encodeFileText(QStringView text, TextEncoding encoding);

// Whether every character of `text` can be written in `encoding` (zero
// characters, which are never written, aside).
[[nodiscard]] bool canEncode(QStringView text, TextEncoding encoding);

} // namespace quillery
