#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quillery {

// The longest text the input box takes.
inline constexpr int InputBoxMaxLength = 255;

// Shows the modal input box: `caption`, `prompt`, one field of at most 255
// characters starting with `initial`, "OK" (the default button) and "Cancel".
// Returns the field's text for OK, the empty text for Cancel or closing.
[[nodiscard]] QString InputBox(const QString& caption, const QString& prompt,
                               const QString& initial, QWidget* parent);

// The same box with a masked field for a password: its text for OK, nothing
// for Cancel or closing.
[[nodiscard]] std::optional<QString> PasswordBox(const QString& caption, const QString& prompt,
                                                 QWidget* parent);

} // namespace quillery
