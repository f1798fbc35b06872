/*
 * Computes where a window's outer frame must go to sit centred in the free area of a screen.
 */
#include "ScreenCentred.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillery {

void centreOnScreen(QWidget& window)
{
    const QWidget* owner = window.parentWidget();
    QScreen* screen = owner != nullptr ? owner->window()->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(available.center());
    // A frame 1000 high centred in an area 800 high starting at 0 gets top -100, which the maximum
    // raises to 0.
    frame.moveTopLeft(
        QPoint(qMax(frame.left(), available.left()), qMax(frame.top(), available.top())));
    window.move(frame.topLeft());
}

} // namespace quillery
