#pragma once

#include <QFont>
#include <QString>

namespace quillery {

// The face of the programs' message boxes, input boxes and menus: the one
// of their windows' design, "MS Sans Serif" 8 pt, as designedFont() gives it.
[[nodiscard]] QFont boxFont();

// The narrowest width, in pixels, at which a box's frame shows `title`
// whole: the title as wide as the title bar's font (in bold, as most window
// managers draw it) makes it, and room for the window's icon and the frame's
// buttons on both sides, where a title bar centres its title.
[[nodiscard]] int widthForTitle(const QString& title);

} // namespace quillery
