#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace quillery {

// The window icon of `program` ("quilledit" or "quillview"), in each size of
// the desktop's icon theme from 16 to 128 pixels, from the pictures stored in
// the program; the theme's 256 px picture goes with the applications menu
// entry. The pictures are decoded when first asked for. Null for another
// name.
[[nodiscard]] QIcon programIcon(const QString& program);

// Gives `window` the icon `icon` once its first drawing is done, then makes
// it the application's icon, which boxes shown while no window of the
// program is active carry. Until then the window has no icon of its own: on
// X11 every picture of a window's icon is decoded and sent to the X server
// with the window, before it can show anything. `window` must not have been
// drawn yet.
void setWindowIconOnceDrawn(QWidget& window, const QIcon& icon);

} // namespace quillery
