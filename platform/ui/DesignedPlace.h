#pragma once

#include <QString>
#include <QWidget>

namespace quillery {

// Puts `control` at its fixed place of the window design (left, top, width
// and height in pixels at 96 dpi, relative to its parent) under the name the
// design gives it. Returns the control.
template <class Control>
Control* place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace quillery
