#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quillery {

// One plain-text mail as the editor fills it: the sender and subject as the
// settings hold them, the recipient lines as the list shows them, and the
// body lines as 8-bit bytes (a minutes file's lines go out as the file holds
// them).
struct MailMessage {
    QString from;
    QStringList recipients;
    QString subject;
    QByteArrayList body;

    // Empties every field.
    void clear();
};

// The address that a sender or recipient value contributes to the dialogue:
// for a value ending in ">" the trimmed text between the last "<" and that
// ">" ("Ann Lee <ann@x.example>" gives "ann@x.example"), for a value ending
// in ")" the trimmed text before the first "(" ("ann@x.example (Ann)" gives
// "ann@x.example"); any other value, or one without the opening bracket, is
// taken whole.
[[nodiscard]] QString mailAddressOf(const QString& value);

// The subject that goes out: "None" when `subject` is blank after trimming,
// otherwise `subject` unchanged.
[[nodiscard]] QString effectiveSubject(const QString& subject);

// True when `text` holds a character below U+0020 or U+007F (CR, LF, tab,
// NUL, ...), any of which could end a command or a header line early.
[[nodiscard]] bool holdsControlCharacter(const QString& text);

// Checks, before any traffic, that `message` can be sent, in this order:
// a sender that yields no address (blank) throws UserError
// "From not specified."; an empty recipient list throws "TO not specified.";
// a sender, subject (as effectiveSubject gives it) or recipient line holding
// a control character throws a UserError that names it. Empty recipient
// lines pass: the server judges them.
void checkSendable(const MailMessage& message);

// `time` in the date format of RFC 5322 with English names and the numeric
// offset of its time zone: "Tue, 12 Mar 2002 08:15:02 +0100".
[[nodiscard]] QByteArray rfc5322Date(const QDateTime& time);

// The header lines of `message`, each ended by CR LF, in the order From,
// Subject (effectiveSubject), Date (`sent`), Content-Type ("text/plain"),
// To (the recipient lines joined by "," without spaces). A field whose value
// is empty gets no line. Texts go out in the locale's 8-bit encoding. The
// message must have passed checkSendable.
[[nodiscard]] QByteArray headerLines(const MailMessage& message, const QDateTime& sent);

} // namespace quillery
