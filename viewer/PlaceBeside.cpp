/*
 * Positions a window next to another one in screen coordinates, trying the right side, then below,
 * then clamping to the screen's available area.
 */
#include "PlaceBeside.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

void placeBeside(QWidget& window, const QWidget& view, int down)
{
    const QWidget& owner = *view.window();
    const QRect beside = owner.frameGeometry();
    const QSize size = window.frameGeometry().size();
    QRect place(QPoint(beside.right() + 1, owner.geometry().top() + view.y() + down), size);
    if (const QScreen* screen = owner.screen()) {
        const QRect free = screen->availableGeometry();
        if (const QRect below(QPoint(beside.left(), beside.bottom() + 1), size);
            !free.contains(place) && free.contains(below))
            place = below;
        // With free spanning 0 to 1919, a window 300 wide gets a left edge of at most 1620. The
        // outer max() makes the left edge win when the window is wider than the screen.
        place.moveLeft(
            std::max(free.left(), std::min(place.left(), free.right() + 1 - size.width())));
        place.moveTop(
            std::max(free.top(), std::min(place.top(), free.bottom() + 1 - size.height())));
    }
    window.move(place.topLeft());
}
