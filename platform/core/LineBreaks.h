#pragma once

#include <QString>
#include <QStringView>

namespace quillery {

// `text` with every line break turned into one space, for values that stand
// on a line of their own in a file: CR LF, a lone CR, a lone LF, U+2028 (line
// separator) and U+2029 (paragraph separator) each become a space, CR LF
// counting as one break. Everything else stays as it is.
[[nodiscard]] QString lineBreaksToSpaces(QStringView text);

} // namespace quillery
