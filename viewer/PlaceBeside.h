#pragma once

class QWidget;

// Moves `window` to the right of the window that holds `view`, `down`
// pixels below the top of the view; where the screen has no room there,
// below that window; and where it has room in neither place, as near as
// the screen allows, so that it is always in reach.
void placeBeside(QWidget& window, const QWidget& view, int down = 0);
