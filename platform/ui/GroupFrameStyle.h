#pragma once

#include <QProxyStyle>

namespace quillery {

// Group boxes as the window design draws them: the frame's top line runs
// through the middle of the title, which stands on it a little in from the
// left, and the inside of the box begins just below that line. The design
// places a group's controls, in pixels from the box's top, inside such a
// frame; a style that puts the title above the frame (as Fusion does) would
// draw the frame's top line through the first row of controls. Everything
// else is drawn as the application's style draws it.
class GroupFrameStyle : public QProxyStyle {
    Q_OBJECT

public:
    GroupFrameStyle();

    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                       SubControl part, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

// The style to give each group box of the programs' windows (QWidget::
// setStyle); one for the whole program, which lasts as long as the
// application object.
[[nodiscard]] QStyle* groupFrameStyle();

} // namespace quillery
