#include "DatePatterns.h"

#include <QLocale>

namespace quillery {

namespace {

// Files and titles are plain 8-bit text: the no-break spaces that some
// locales put into their formats become ordinary spaces.
QString withPlainSpaces(QString text)
{
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

// Removes the time-zone field ("t") and the blanks that separate it from the
// rest; text in single quotes is literal and stays.
QString withoutTimeZone(const QString& format)
{
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result.append(c);
            continue;
        }
        if (quoted || c != QLatin1Char('t')) {
            result.append(c);
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t'))
            ++i;
        if (!result.isEmpty() && result.back().isSpace()) {
            while (!result.isEmpty() && result.back().isSpace())
                result.chop(1);
        } else {
            while (i + 1 < format.size() && format.at(i + 1).isSpace())
                ++i;
        }
    }
    return result;
}

} // namespace

QString formatMmddyy(QDate date)
{
    return date.toString(QStringLiteral("MMddyy"));
}

QString formatLongDate(QDate date)
{
    const QLocale locale;
    return withPlainSpaces(locale.toString(date, QLocale::LongFormat));
}

QString formatLongTime(QTime time)
{
    const QLocale locale;
    return withPlainSpaces(
        locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat))));
}

} // namespace quillery
