#pragma once

#include <QString>

class QWidget;

namespace quillery {

// The longest text the input box takes.
inline constexpr int InputBoxMaxLength = 255;

// Shows the modal input box: `caption`, `prompt`, one field of at most 255
// characters starting with `initial`, "OK" (the default button) and "Cancel".
// Returns the field's text for OK, the empty text for Cancel or closing.
[[nodiscard]] QString InputBox(const QString& caption, const QString& prompt,
                               const QString& initial, QWidget* parent);

} // namespace quillery
