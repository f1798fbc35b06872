#pragma once

class QPlainTextEdit;

namespace quillery {

// Makes a triple click in `edit` select one line, where a line ends at a
// paragraph end or at a line separator (U+2028), as a triple click selects a
// paragraph of an edit without line separators: the line under the mouse and
// the line end after it (none after the last line), the anchor at the line's
// start. Below the last line of a text that ends in a line end, where the
// edit shows an empty line that is no line of the text, it selects the last
// line. Dragging on with the button held, or a Shift click after it, extends
// the selection by whole lines, from the end of the first line when going up
// and from its start when going down; each click is taken at the line under
// the mouse before anything scrolls the view. Copying the selection gives
// every line end as a line feed, as for paragraphs. Everything else in the
// edit stays as Qt does it. Call once; what it installs belongs to the edit.
void selectLinesOnTripleClick(QPlainTextEdit& edit);

} // namespace quillery
