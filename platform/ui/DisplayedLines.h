#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;

namespace quillery {

// The lines of `edit` as it displays them at its present width, from top to
// bottom: a paragraph that the edit wraps gives one line for each displayed
// line, the spaces at a break staying at the end of the line before it. A
// line separator (U+2028, which Shift+Enter types) ends a line as a line end
// does and is no part of it. One final empty line (after a line end or a line
// separator at the very end of the text) is not a line, so an empty edit has
// no lines. The lines break at the width that the edit gives every line,
// also after a line that reaches past it (a tab or a character wider than the
// edit). Takes time in proportion to the text and
// keeps no layout of the paragraphs that the edit has not shown, but for the
// first.
[[nodiscard]] QStringList displayedLines(const QPlainTextEdit& edit);

// Hands the displayed lines of `edit` to `take` one by one, from top to
// bottom, so that the lines of a long text are never all held at once.
void forEachDisplayedLine(const QPlainTextEdit& edit, const std::function<void(QString&&)>& take);

// Makes `edit` (wrapping at its width, with a document of its own) lay out a
// paragraph that holds a long run without a break opportunity, such as a
// pasted link or encoded data, in time in proportion to its length. Qt's own
// layout looks for the end of the run again for every line it breaks inside
// it, which takes minutes for a run of a megabyte. The lines come out as
// Qt's: broken at word boundaries, and inside a run too long for a line
// where the next character would pass the width. Call once, right after
// creating the edit: it gets a new, empty document.
void wrapLongRunsInLinearTime(QPlainTextEdit& edit);

} // namespace quillery
