#include "MailBody.h"

#include "LineBreaks.h"

namespace quillery {

namespace {

// The longest line of quoted-printable text (RFC 2045, 6.7, rule 5).
constexpr qsizetype QuotedPrintableLineLength = 76;

// Calls `take` with each piece of `line` between CR LF, LF and lone CR line
// ends; a line end after the last piece adds no piece, and an empty line is
// one empty piece.
template <typename Take> void forEachPiece(QByteArrayView line, Take take)
{
    for (qsizetype start = 0;;) {
        const LineBreak end = nextLineBreak(line, start);
        take(line.sliced(start, end.at - start));
        // A line end at the very end starts no piece of its own.
        if (end.length == 0 || end.next() == line.size())
            return;
        start = end.next();
    }
}

void appendStuffed(QByteArray& out, QByteArrayView line)
{
    if (line.startsWith('.'))
        out += '.';
    out += line;
    out += "\r\n";
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

MailBodyForm mailBodyForm(const QByteArrayList& body)
{
    MailBodyForm form;
    EncodingDetector detector;
    for (const QByteArray& line : body) {
        if (!form.nonAscii && !isAscii(line))
            form.nonAscii = true;
        // Each line on its own: bytes of a character cut by a line end do
        // not make one.
        detector.add(line);
        detector.add("\n");
        if (form.tooLong)
            continue;
        forEachPiece(line, [&](QByteArrayView piece) {
            const qsizetype stuffed = piece.startsWith('.') ? 1 : 0;
            if (piece.size() + stuffed > MaxMessageLineLength)
                form.tooLong = true;
        });
    }
    form.encoding = form.nonAscii ? detector.encoding() : TextEncoding::Utf8;
    return form;
}

QByteArray quotedPrintableLine(QByteArrayView line)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(line.size() + line.size() / 8);
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        const bool literal = (c >= 33 && c <= 126 && c != '=') || (isBlank(char(c)) && !last);
        const qsizetype size = literal ? 1 : 3;
        // A line that goes on needs room for the "=" of its soft break.
        if (lineLength + size >
            (last ? QuotedPrintableLineLength : QuotedPrintableLineLength - 1)) {
            out += "=\r\n";
            lineLength = 0;
        }
        if (literal) {
            out += char(c);
        } else {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
        lineLength += size;
    }
    return out;
}

void appendDataLines(QByteArray& out, QByteArrayView line, const MailBodyForm& form)
{
    forEachPiece(line, [&](QByteArrayView piece) {
        if (!form.quotedPrintable()) {
            appendStuffed(out, piece);
            return;
        }
        const QByteArray encoded = quotedPrintableLine(piece);
        forEachPiece(encoded, [&](QByteArrayView part) { appendStuffed(out, part); });
    });
}

} // namespace quillery
