/*
 * Turns the fields of a mail into the addresses and header bytes that SmtpClient::send puts on the
 * wire. That send runs checkSendable before it connects, takes the bare addresses for its commands
 * from mailAddressOf, and writes headerLines ahead of the body. The order matters, since
 * headerLines copies sender, subject and recipients unescaped.
 */
#include "MailMessage.h"

#include "UserError.h"

#include <algorithm>

namespace quillery {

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
    // The sign is split off because / and % would each carry it: -12600 seconds give -210 minutes,
    // then 210, written as "-", "03" and "30".
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    // Qt counts weekdays from Monday as 1 and months from 1, hence the - 1. `time` must be valid,
    // as an invalid date gives 0 for both.
    return QByteArray(days[date.dayOfWeek() - 1]) + ", " + QByteArray::number(date.day()) + ' '
        + months[date.month() - 1] + ' ' + QByteArray::number(date.year()).rightJustified(4, '0')
        + ' ' + QByteArray::number(clock.hour()).rightJustified(2, '0') + ':'
        + QByteArray::number(clock.minute()).rightJustified(2, '0') + ':'
        + QByteArray::number(clock.second()).rightJustified(2, '0') + ' '
        + (offsetMinutes < 0 ? '-' : '+') + QByteArray::number(absolute / 60).rightJustified(2, '0')
        + QByteArray::number(absolute % 60).rightJustified(2, '0');
}

QByteArray headerLines(const MailMessage& message, const QDateTime& sent)
{
    const std::pair<const char*, QByteArray> fields[] = {
        {"From", message.from.toLocal8Bit()},
        {"Subject", effectiveSubject(message.subject).toLocal8Bit()},
        {"Date", rfc5322Date(sent)},
        {"Content-Type", "text/plain"},
        {"To", message.recipients.join(QLatin1Char(',')).toLocal8Bit()},
    };
    QByteArray lines;
    for (const auto& [name, value] : fields) {
        // A single empty recipient line joins to an empty text and gets no To line; two join to
        // "," and do.
        if (value.isEmpty())
            continue;
        lines += name;
        lines += ": ";
        lines += value;
        lines += "\r\n";
    }
    // The empty line that ends the header is left to the caller.
    return lines;
}

} // namespace quillery
