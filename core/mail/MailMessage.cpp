#include "MailMessage.h"

#include "UserError.h"

#include <QRandomGenerator>

#include <algorithm>

namespace quillery {

namespace {

// The line length that folding aims at: the limit of a line that holds
// encoded words (RFC 2047, 2), below the 78 that RFC 5322 recommends.
constexpr qsizetype FoldedLineLength = 76;
// The UTF-8 bytes of one encoded word: 36 bytes are 48 characters of base64,
// and with "=?UTF-8?B?" and "?=" the word is 60 characters, which leaves room
// for a field's name on its first line.
constexpr qsizetype EncodedWordBytes = 36;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isAsciiText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Letters, digits, "-" and "_" in non-empty labels separated by dots: a
// domain that a Message-ID can carry as it stands.
bool isMessageIdDomain(QStringView domain)
{
    if (domain.isEmpty())
        return false;
    for (const QStringView label : domain.split(QLatin1Char('.'))) {
        if (label.isEmpty())
            return false;
        for (const QChar c : label) {
            const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                 (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                 (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                                 c == QLatin1Char('-') || c == QLatin1Char('_');
            if (!allowed)
                return false;
        }
    }
    return true;
}

// Hex digits, ":" and "." alone, with at least one ":": the form of an IPv6
// address as the server settings may name one.
bool isIpv6Address(QStringView host)
{
    const auto allowed = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') ||
               c == QLatin1Char('.');
    };
    return host.contains(QLatin1Char(':')) && std::all_of(host.begin(), host.end(), allowed);
}

// `text` as encoded words (RFC 2047) of its UTF-8 in base64, separated by
// blanks, which a reader drops between encoded words. No character is split
// between two words.
QByteArray encodedWords(QStringView text)
{
    QByteArray words;
    QByteArray chunk;
    const auto finishWord = [&] {
        if (!words.isEmpty())
            words += ' ';
        words += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QByteArray character = text.sliced(i, length).toUtf8();
        if (chunk.size() + character.size() > EncodedWordBytes)
            finishWord();
        chunk += character;
        i += length;
    }
    if (!chunk.isEmpty())
        finishWord();
    return words;
}

// A display name without the quotes around it: the words of a quoted string
// are encoded words' text, and an encoded word may not stand in quotes.
QString unquoted(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString text;
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('\\') && i + 2 < name.size())
            ++i;
        text += name.at(i);
    }
    return text;
}

// A sender or recipient value as the header carries it: the display name of
// "Name <address>" or the comment of "address (comment)" as encoded words
// when it is not ASCII, or always with `encodeAll`; anything else, the
// address above all, as it stands.
QByteArray mailboxText(const QString& value, bool encodeAll)
{
    if (value.endsWith(QLatin1Char('>'))) {
        const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
        if (open >= 0) {
            const QString name = unquoted(value.left(open).trimmed());
            if (!name.isEmpty() && (encodeAll || !isAsciiText(name)))
                return encodedWords(name) + ' ' + value.sliced(open).toUtf8();
        }
    } else if (value.endsWith(QLatin1Char(')'))) {
        const qsizetype open = value.indexOf(QLatin1Char('('));
        if (open >= 0) {
            const QString comment = value.sliced(open + 1, value.size() - open - 2);
            if (!comment.isEmpty() && (encodeAll || !isAsciiText(comment)))
                return value.left(open).toUtf8() + '(' + encodedWords(comment) + ')';
        }
    }
    return value.toUtf8();
}

// The pieces of `unit` at which a line may break: each is its leading blanks
// and the word after them; trailing blanks stay with the last word.
QList<QByteArrayView> foldingWordsOf(QByteArrayView unit)
{
    QList<QByteArrayView> words;
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < unit.size()) {
        while (at < unit.size() && isBlank(unit[at]))
            ++at;
        while (at < unit.size() && !isBlank(unit[at]))
            ++at;
        words.append(unit.sliced(start, at - start));
        start = at;
    }
    if (words.size() > 1 && words.last().trimmed().isEmpty()) {
        const QByteArrayView blanks = words.takeLast();
        words.last() = QByteArrayView(words.last().data(), words.last().size() + blanks.size());
    }
    return words;
}

// `name` and its value, made of `units`, folded (RFC 5322, 2.2.3): a unit
// that does not fit on the line starts the next one, and a unit too long for
// a line of its own breaks at its blanks. A line breaks only before a blank,
// which stays, and never before the first word of the field. Ends in CR LF.
QByteArray foldedField(QByteArrayView name, const QByteArrayList& units)
{
    QByteArray out = name.toByteArray() + ": ";
    qsizetype lineStart = 0;
    qsizetype contentStart = out.size();
    const auto fits = [&](qsizetype size) {
        return out.size() - lineStart + size <= FoldedLineLength;
    };
    const auto canBreakBefore = [&](QByteArrayView text) {
        return !text.isEmpty() && isBlank(text[0]) && out.size() > contentStart;
    };
    const auto breakLine = [&] {
        out += "\r\n";
        lineStart = out.size();
        contentStart = lineStart;
    };
    for (const QByteArray& unit : units) {
        if (fits(unit.size())) {
            out += unit;
            continue;
        }
        if (unit.size() <= FoldedLineLength && canBreakBefore(unit)) {
            breakLine();
            out += unit;
            continue;
        }
        for (const QByteArrayView word : foldingWordsOf(unit)) {
            if (!fits(word.size()) && canBreakBefore(word))
                breakLine();
            out += word;
        }
    }
    out += "\r\n";
    return out;
}

qsizetype longestLine(QByteArrayView lines)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start < lines.size()) {
        qsizetype end = lines.indexOf("\r\n", start);
        if (end < 0)
            end = lines.size();
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

// One header field: as it stands when `value` is ASCII and its line short,
// as today's servers have always seen it; otherwise folded from
// `units(false)`, or from `units(true)` (every text in encoded words) where
// a line of that would still be too long. Clears `plain` when the field is
// not as it stands. An empty value gets no line.
template <typename Units>
QByteArray headerField(QByteArrayView name, const QString& value, bool& plain, Units units)
{
    if (value.isEmpty())
        return {};
    if (isAsciiText(value) && name.size() + 2 + value.size() <= MaxMessageLineLength)
        return name.toByteArray() + ": " + value.toLatin1() + "\r\n";
    plain = false;
    QByteArray folded = foldedField(name, units(false));
    if (longestLine(folded) > MaxMessageLineLength)
        folded = foldedField(name, units(true));
    return folded;
}

} // namespace

void MailMessage::clear()
{
    from.clear();
    recipients.clear();
    subject.clear();
    body.clear();
}

QString mailAddressOf(const QString& value)
{
    if (value.endsWith(QLatin1Char('>'))) {
        const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
        // The 2 leaves out both brackets: "Ann <a@x>" has size 9 and `open` 4, so this takes 3
        // characters from index 5, "a@x".
        if (open >= 0)
            return value.mid(open + 1, value.size() - open - 2).trimmed();
    } else if (value.endsWith(QLatin1Char(')'))) {
        const qsizetype open = value.indexOf(QLatin1Char('('));
        if (open >= 0)
            return value.left(open).trimmed();
    }
    // Not trimmed here, which is why checkSendable trims again before it looks for a blank sender.
    return value;
}

QString effectiveSubject(const QString& subject)
{
    return subject.trimmed().isEmpty() ? QStringLiteral("None") : subject;
}

bool holdsControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

void checkSendable(const MailMessage& message)
{
    if (mailAddressOf(message.from).trimmed().isEmpty())
        throw UserError(QStringLiteral("From not specified."));
    if (message.recipients.isEmpty())
        throw UserError(QStringLiteral("TO not specified."));
    // A line break in any of these would end a command or a header line and
    // let the rest act as commands or headers of its own.
    const QString controlCharacter =
        QStringLiteral("holds a line break or another control character");
    // The whole value is checked, not just its address, because the From line carries the display
    // name too.
    if (holdsControlCharacter(message.from))
        throw UserError(QStringLiteral("The mail sender ") + controlCharacter);
    if (holdsControlCharacter(effectiveSubject(message.subject)))
        throw UserError(QStringLiteral("The mail subject ") + controlCharacter);
    for (qsizetype i = 0; i < message.recipients.size(); ++i) {
        if (holdsControlCharacter(message.recipients.at(i)))
            throw UserError(QStringLiteral("Recipient %1 ").arg(i + 1) + controlCharacter);
    }
}

QByteArray rfc5322Date(const QDateTime& time)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = time.date();
    const QTime clock = time.time();
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QByteArray(days[date.dayOfWeek() - 1]) + ", " + QByteArray::number(date.day()) + ' ' +
           months[date.month() - 1] + ' ' + QByteArray::number(date.year()).rightJustified(4, '0') +
           ' ' + QByteArray::number(clock.hour()).rightJustified(2, '0') + ':' +
           QByteArray::number(clock.minute()).rightJustified(2, '0') + ':' +
           QByteArray::number(clock.second()).rightJustified(2, '0') + ' ' +
           (offsetMinutes < 0 ? '-' : '+') +
           QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

QByteArray newMessageId(const QString& from, const QString& host)
{
    const QString address = mailAddressOf(from).trimmed();
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    QByteArray domain;
    if (at >= 0 && isMessageIdDomain(QStringView(address).sliced(at + 1)))
        domain = address.sliced(at + 1).toLatin1();
    else if (isMessageIdDomain(host))
        domain = host.toLatin1();
    else if (isIpv6Address(host))
        domain = '[' + host.toLatin1() + ']';
    else
        domain = "localhost";

    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return '<' + QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex() + '@' +
           domain + '>';
}

QByteArray headerLines(const MailMessage& message, const QDateTime& sent,
                       const QByteArray& messageId, const MailBodyForm& body)
{
    bool plain = true;
    QByteArray lines;
    lines += headerField("From", message.from, plain, [&](bool encodeAll) {
        return QByteArrayList{mailboxText(message.from, encodeAll)};
    });
    const QString subject = effectiveSubject(message.subject);
    lines += headerField("Subject", subject, plain, [&](bool encodeAll) {
        if (isAsciiText(subject) && !encodeAll)
            return QByteArrayList{subject.toLatin1()};
        return QByteArrayList{encodedWords(subject)};
    });
    lines += "Date: " + rfc5322Date(sent) + "\r\n";
    lines += "Message-ID: " + messageId + "\r\n";
    const QByteArray to =
        headerField("To", message.recipients.join(QLatin1Char(',')), plain, [&](bool encodeAll) {
            // Joined by ", " once folded: the blank is where a line may break.
            QByteArrayList units;
            for (qsizetype i = 0; i < message.recipients.size(); ++i) {
                QByteArray unit = i == 0 ? QByteArray() : QByteArray(" ");
                unit += mailboxText(message.recipients.at(i), encodeAll);
                if (i + 1 < message.recipients.size())
                    unit += ',';
                units.append(std::move(unit));
            }
            return units;
        });

    if (!plain || body.nonAscii || body.tooLong)
        lines += "MIME-Version: 1.0\r\n";
    lines += "Content-Type: text/plain";
    if (body.nonAscii)
        lines += body.encoding == TextEncoding::Utf8 ? "; charset=utf-8" : "; charset=windows-1252";
    lines += "\r\n";
    if (body.quotedPrintable())
        lines += "Content-Transfer-Encoding: quoted-printable\r\n";
    else if (body.eightBit())
        lines += "Content-Transfer-Encoding: 8bit\r\n";
    lines += to;
    return lines;
}

} // namespace quillery
