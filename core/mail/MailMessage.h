#pragma once

#include "MailBody.h"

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

// A new Message-ID (RFC 5322, 3.6.4), its angle brackets included: 128
// random bits of the system's generator in hex, "@", and the domain of the
// sender's address (mailAddressOf(from) after its last "@"). Where that is
// no domain a Message-ID can carry (none, or characters other than letters,
// digits, "-" and "_" in dot-separated labels), `host`, the mail server's
// name or numeric address, takes its place ("[::1]" for an IPv6 address),
// and "localhost" where that is none either.
[[nodiscard]] QByteArray newMessageId(const QString& from, const QString& host);

// The header lines of `message`, each ended by CR LF, in the order From,
// Subject (effectiveSubject), Date (`sent`), Message-ID (`messageId`),
// MIME-Version ("1.0"; only where something below is more than plain
// ASCII), Content-Type ("text/plain", with "; charset=utf-8" or
// "; charset=windows-1252" for a non-ASCII `body`), Content-Transfer-Encoding
// ("8bit" or "quoted-printable", as `body` goes; none for plain ASCII), To
// (the recipient lines joined by ","). A field whose value is empty gets no
// line.
// From, Subject and To go out as they stand while they are ASCII and their
// line is at most MaxMessageLineLength octets. Otherwise the field is
// folded into lines of at most 76 characters where it can be (To after its
// commas, where a blank joins the recipients; elsewhere before a blank), and
// its non-ASCII texts go as encoded words (RFC 2047, UTF-8 in base64, each
// at most 60 characters): the whole subject, a sender's or recipient's
// display name ("Name <address>", quotes taken off) or comment
// ("address (comment)"). Where a folded line would still be too long, every
// subject, name and comment of the field goes as encoded words, ASCII too.
// An address itself is never encoded: one that is not ASCII goes in UTF-8.
// The message must have passed checkSendable.
[[nodiscard]] QByteArray headerLines(const MailMessage& message, const QDateTime& sent,
                                     const QByteArray& messageId, const MailBodyForm& body);

} // namespace quillery
