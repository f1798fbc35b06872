#pragma once

class QLineEdit;

namespace quillery {

// Keeps `field` free of line breaks, whichever way text reaches it (typing,
// pasting, dropping, setText): each line break becomes one space, as the
// field shows it (see lineBreaksToSpaces), and the caret stays after what was
// inserted. A value on one line must stay one line in the files it goes to,
// whose every line ends with CR LF. Uses the field's validator, so the field
// takes no other one.
void keepOnOneLine(QLineEdit& field);

} // namespace quillery
