#pragma once

#include <QString>
#include <QStringView>

namespace quillery {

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
