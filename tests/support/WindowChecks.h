#pragma once

#include <QList>
#include <QSize>
#include <QStringList>

#include <string>

class QWidget;

namespace quillery::test {

// Every caption of `window` (labels, push buttons, check boxes, group box
// titles, tabs) that does not fit in the font its control really uses: the
// text is wider or taller than the room the style leaves for it inside the
// control, or a label's text reaches into the control to its right on the
// same row or out of its parent. One line per fault, naming the control and
// the widths. Lay the window out (show it) first.
[[nodiscard]] QStringList captionsThatDoNotFit(const QWidget& window);

// Every control of `window` that stands in a group box but reaches out of
// the box's inside, as the box's style gives it: across the frame (its top
// line, where the title is) or beyond it. One line per fault, naming the
// control, its place and the box's inside. Lay the window out first.
[[nodiscard]] QStringList controlsOutsideTheirGroup(const QWidget& window);

// Every control of `window` that takes the keyboard focus but has no name in
// the accessibility tree, as "objectName (class)".
[[nodiscard]] QStringList focusableControlsWithoutName(const QWidget& window);

// The faults one to a line, for a failure message; empty when there are none.
[[nodiscard]] inline std::string lines(const QStringList& faults)
{
    return faults.join(QLatin1Char('\n')).toStdString();
}

// The sizes in which a window's icon comes: those of the desktop's icon
// theme up to 128 px (the 256 px picture goes with the menu entry).
inline const QList<QSize> IconThemeSizes = {{16, 16}, {22, 22}, {24, 24},  {32, 32},
                                            {48, 48}, {64, 64}, {128, 128}};

} // namespace quillery::test
