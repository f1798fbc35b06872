#pragma once

#include "TextEncoding.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

namespace quillery {

// The longest line, in octets before its CR LF, that a message may hold
// (RFC 5321, 4.5.3.1.6; RFC 5322, 2.1.1). Relays take longer lines and then
// bounce the message.
inline constexpr qsizetype MaxMessageLineLength = 998;

// How the body of a mail goes out. A body of short ASCII lines goes as it
// stands, unlabelled, as it always has. A body with bytes above 127 is
// labelled with its charset and goes as 8-bit text; a body with any line too
// long for a message goes as quoted-printable, which decodes to exactly the
// same lines.
struct MailBodyForm {
    // A byte above 127 somewhere in the body.
    bool nonAscii = false;
    // A line longer than MaxMessageLineLength once it goes into DATA (a line
    // that begins with "." gets another one there).
    bool tooLong = false;
    // The encoding of a non-ASCII body by the minutes file's rule (UTF-8 when
    // all of it is valid UTF-8, Windows-1252 otherwise).
    TextEncoding encoding = TextEncoding::Utf8;

    [[nodiscard]] bool quotedPrintable() const { return tooLong; }
    // Bytes above 127 go into DATA as they stand.
    [[nodiscard]] bool eightBit() const { return nonAscii && !tooLong; }
};

// The form of `body`, whose lines are split again at CR LF, LF and a lone CR
// as appendDataLines() splits them.
[[nodiscard]] MailBodyForm mailBodyForm(const QByteArrayList& body);

// One line of text as quoted-printable (RFC 2045, 6.7): bytes 33 to 126
// stand for themselves, except "="; a blank does too, except at the end of
// the line; every other byte is "=" and two upper-case hex digits. Lines of
// more than 76 characters are broken by soft line breaks ("=" CR LF), so no
// line of the result is longer. The result has no line end of its own.
[[nodiscard]] QByteArray quotedPrintableLine(QByteArrayView line);

// Appends what one body line gives in DATA: every CR LF, LF or lone CR
// inside it starts a new line (a line end after the last piece adds none),
// so that no bare line end reaches the server; each piece goes as
// quotedPrintableLine() of it when `form` is quoted-printable, otherwise as
// it stands; every line that results is ended by CR LF, and one that begins
// with "." gets another in front (RFC 5321 transparency).
void appendDataLines(QByteArray& out, QByteArrayView line, const MailBodyForm& form);

} // namespace quillery
