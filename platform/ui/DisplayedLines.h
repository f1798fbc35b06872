#pragma once

#include <QStringList>

class QPlainTextEdit;

namespace quillery {

// The lines of `edit` as it displays them at its present width, from top to
// bottom: a paragraph that the edit wraps gives one line for each displayed
// line, the spaces at a break staying at the end of the line before it. A
// line separator (U+2028, which Shift+Enter types) ends a line as a line end
// does and is no part of it. One final empty line (after a line end or a line
// separator at the very end of the text) is not a line, so an empty edit has
// no lines.
[[nodiscard]] QStringList displayedLines(const QPlainTextEdit& edit);

} // namespace quillery
