#include "MinutesText.h"

#include "BidiText.h"
#include "LineBreaks.h"
#include "TextEncoding.h"
#include "TextFile.h"

#include <algorithm>

namespace quillery {

namespace {

// The bytes of one piece, short of the line that they end in.
constexpr qsizetype PieceBytes = qsizetype(1024) * 1024;

// Turns the line ends of `text` into paragraph ends and line separators, in
// place (see forEachShownPiece).
void joinLines(QString& text, qsizetype paragraphLength)
{
    QChar* data = text.data();
    const qsizetype size = text.size();
    qsizetype out = 0;
    // The line end before the line being read, settled once that line is
    // read: where the paragraph is long enough, and before and after a line
    // written from right to left, it ends the paragraph.
    qsizetype pendingEnd = -1;
    bool pendingEndsParagraph = false;
    bool previousBidi = false;
    qsizetype paragraph = 0;
    // The line ends ahead of `i` are still as they came: `out` never passes it.
    const QStringView lines(data, size);
    qsizetype i = 0;
    while (i < size) {
        const qsizetype lineStart = out;
        const LineBreak end = nextLineBreak(lines, i);
        while (i < end.at)
            data[out++] = data[i++];
        const qsizetype line = out - lineStart;
        const bool bidi = hasBidiText(QStringView(data + lineStart, line));
        if (pendingEnd >= 0) {
            const bool ends = pendingEndsParagraph || previousBidi || bidi;
            data[pendingEnd] = ends ? QChar(u'\n') : QChar(QChar::LineSeparator);
            if (ends)
                paragraph = 0;
        }
        paragraph += line + 1;
        if (end.length == 0)
            break;
        i = end.next();
        pendingEnd = out;
        pendingEndsParagraph = paragraph >= paragraphLength;
        previousBidi = bidi;
        data[out++] = u'\n';
    }
    // A line end at the end of the piece stays a paragraph end.
    text.truncate(out);
}

// The characters of `bytes`, each line in its own encoding (see
// minutesText).
QString decodeLines(QByteArrayView bytes)
{
    // Most files are UTF-8 throughout: one pass.
    if (encodingOf(bytes) == TextEncoding::Utf8)
        return decodeText(bytes, TextEncoding::Utf8);
    QString text;
    text.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        const LineBreak end = nextLineBreak(bytes, at);
        // A line end is no part of a character of either encoding, so no
        // character is cut here.
        const QByteArrayView line = bytes.sliced(at, end.at - at);
        text += decodeText(line, encodingOf(line));
        text += QLatin1String(bytes.data() + end.at, end.length);
        at = end.next();
    }
    return text;
}

} // namespace

QString minutesText(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return decodeLines(zero < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes).first(zero));
}

QByteArray readMinutesBytes(const QString& path)
{
    return readWholeFile(path, FileLock::Shared);
}

QString readMinutesText(const QString& path)
{
    return minutesText(readMinutesBytes(path));
}

void forEachShownPiece(QByteArrayView bytes, qsizetype paragraphLength,
                       const std::function<void(QString&&)>& take)
{
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArrayView shown = zero < 0 ? bytes : bytes.first(zero);
    qsizetype at = 0;
    while (at < shown.size()) {
        // A piece ends after a line feed, so that no line end and no
        // character is cut in two.
        qsizetype end = std::min(at + PieceBytes, shown.size());
        if (end < shown.size()) {
            const qsizetype feed = shown.indexOf('\n', end - 1);
            end = feed < 0 ? shown.size() : feed + 1;
        }
        QString piece = decodeLines(shown.sliced(at, end - at));
        joinLines(piece, paragraphLength);
        take(std::move(piece));
        at = end;
    }
}

} // namespace quillery
