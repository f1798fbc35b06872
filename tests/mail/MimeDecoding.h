#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QRegularExpression>
#include <QString>

namespace quillery::test {

// What a recipient's mail program makes of a message, written out from the
// standards on their own, to hold the client's output to them.

// Quoted-printable text (RFC 2045, 6.7) decoded: soft line breaks ("=" at
// the end of a line, before CR LF or LF) go, "=XY" becomes its byte, line
// ends stay as they are. An "=" followed by anything else is kept.
inline QByteArray decodeQuotedPrintable(const QByteArray& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text.mid(i + 1, 1) == "\n") {
            i += 1;
        } else {
            bool ok = false;
            const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && text.mid(i + 1, 2).toUpper() == text.mid(i + 1, 2)) {
                out += char(byte);
                i += 2;
            } else {
                out += '=';
            }
        }
    }
    return out;
}

// A header field's value unfolded (RFC 5322, 2.2.3): every line end before
// a blank goes.
inline QByteArray unfolded(QByteArray value)
{
    value.replace("\r\n ", " ").replace("\r\n\t", "\t");
    value.replace("\n ", " ").replace("\n\t", "\t");
    return value;
}

// The encoded words (RFC 2047) of UTF-8 in `text` decoded, in base64 ("B")
// or quoted-printable ("Q") form; blanks between two encoded words go.
inline QString decodeEncodedWords(const QByteArray& text)
{
    static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?([BbQq])\?([^?\s]*)\?=)"));
    const QString value = QString::fromUtf8(text);
    QString out;
    QByteArray pending; // the bytes of adjacent encoded words
    qsizetype at = 0;
    auto it = word.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString between = value.mid(at, match.capturedStart() - at);
        if (pending.isNull() || !between.trimmed().isEmpty()) {
            out += QString::fromUtf8(pending);
            pending = QByteArray("");
            out += between;
        }
        const QByteArray payload = match.captured(2).toLatin1();
        if (match.captured(1).toUpper() == QLatin1String("B")) {
            pending += QByteArray::fromBase64(payload);
        } else {
            QByteArray q = payload;
            q.replace('_', ' ');
            pending += decodeQuotedPrintable(q);
        }
        at = match.capturedEnd();
    }
    out += QString::fromUtf8(pending);
    out += value.mid(at);
    return out;
}

// The lines of `text`, split at CR LF.
inline QByteArrayList crlfLines(const QByteArray& text)
{
    QByteArrayList lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf("\r\n", start);
        if (end < 0)
            end = text.size();
        lines.append(text.mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace quillery::test
