#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quillery {

// The line ends of the minutes files and of what is typed or pasted: a line
// ends at CR LF, at a lone LF or at a lone CR, CR LF counting as one end.
// LF CR is two ends, with an empty line between them.

// Where a line ends: the line end starts at `at` and is `length` characters
// long (2 for CR LF, 1 for a lone CR or LF, 0 at the end of the text, where
// a last line without a line end stops).
struct LineBreak {
    qsizetype at = 0;
    qsizetype length = 0;

    // Where the next line starts.
    [[nodiscard]] qsizetype next() const { return at + length; }
};

// The end of the line that starts at `from` (0 <= from <= size) in `text`.
[[nodiscard]] LineBreak nextLineBreak(QByteArrayView text, qsizetype from);
[[nodiscard]] LineBreak nextLineBreak(QStringView text, qsizetype from);

// `text` with every line break turned into one space, for values that stand
// on a line of their own in a file: CR LF, a lone CR, a lone LF, U+2028 (line
// separator) and U+2029 (paragraph separator) each become a space, CR LF
// counting as one break. Everything else stays as it is.
[[nodiscard]] QString lineBreaksToSpaces(QStringView text);

// The raw text of a text document (QTextDocument::toRawText()) with each of
// the document's own breaks as "\n": U+2029 (paragraph separator), which
// ends every paragraph, U+2028 (line separator), and U+FDD0 and U+FDD1,
// which mark the start and the end of a frame such as a pasted table.
// Everything else stays as it is.
[[nodiscard]] QString documentBreaksToLineFeeds(QString text);

} // namespace quillery
