#pragma once

#include <QString>

namespace quillery {

// `message` with a full stop added when its last character sorts after "."
// in character-code order ("Disk full" becomes "Disk full.", while
// "Unable to write to /x/y." and "Failed!" stay as they are).
[[nodiscard]] QString withFullStop(const QString& message);

// The default error handler: shows withFullStop(message) in a message box
// captioned with the application title, with the error icon and one OK button.
void showErrorMessage(const QString& message);

// A plain notice: captioned with the application title, no icon, one OK button.
void showNotice(const QString& message);

} // namespace quillery
