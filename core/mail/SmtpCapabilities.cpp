/*
 * Splits each reply line after the first into upper-case words and files the first as a keyword,
 * the rest as mechanisms when that keyword is AUTH. Queries upper-case their argument too, so an
 * exact comparison ignores letter case.
 */
#include "SmtpCapabilities.h"

#include <algorithm>

namespace quillery {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The words of `text`, split at blanks.
QByteArrayList wordsOf(QByteArrayView text)
{
    QByteArrayList words;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !isBlank(text[at]))
            ++at;
        // Trailing blanks leave start at the end of the text; no empty word is added for them.
        if (at > start)
            words.append(text.sliced(start, at - start).toByteArray().toUpper());
    }
    return words;
}

} // namespace

SmtpCapabilities::SmtpCapabilities(const QByteArrayList& lines)
{
    // A line shorter than four bytes is cut to nothing, yields no words and is skipped.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The text after the code and its separator.
        const QByteArrayView text =
            QByteArrayView(lines[i]).sliced(std::min<qsizetype>(4, lines[i].size()));
        QByteArrayList words = wordsOf(text);
        if (words.isEmpty())
            continue;
        QByteArray keyword = words.takeFirst();
        // "AUTH=PLAIN LOGIN" arrives as AUTH=PLAIN and LOGIN; PLAIN goes back in front, so the
        // mechanisms are PLAIN, LOGIN.
        if (keyword.startsWith("AUTH=")) {
            if (keyword.size() > 5)
                words.prepend(keyword.mid(5));
            keyword = "AUTH";
        }
        // Appends, so several AUTH lines add up.
        if (keyword == "AUTH")
            m_mechanisms += words;
        m_keywords.append(keyword);
    }
}

bool SmtpCapabilities::offers(QByteArrayView keyword) const
{
    return m_keywords.contains(keyword.toByteArray().toUpper());
}

bool SmtpCapabilities::offersAuthentication(QByteArrayView mechanism) const
{
    return m_mechanisms.contains(mechanism.toByteArray().toUpper());
}

} // namespace quillery
