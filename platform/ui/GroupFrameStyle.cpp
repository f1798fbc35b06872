/*
 * Lays out and draws group boxes whose frame runs through the middle of the title. Drawing takes
 * its rectangles from the same layout function that answers for the box's contents, so the two
 * agree. Flat boxes and other controls go straight to the base style.
 */
#include "GroupFrameStyle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace quillery {

namespace {

// The title's distance from the box's left edge, and the frame's width: an
// etched line, dark above light.
constexpr int TitleIndent = 8;
constexpr int FrameWidth = 2;

int frameTop(const QStyleOptionGroupBox& box)
{
    // With a font 16 pixels high, the frame's top line stands at 8; without a title it stands at
    // the box's top.
    return box.text.isEmpty() ? 0 : box.fontMetrics.height() / 2;
}

} // namespace

GroupFrameStyle::GroupFrameStyle() = default;

QRect GroupFrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl part, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->features & QStyleOptionFrame::Flat)
        return QProxyStyle::subControlRect(control, option, part, widget);
    QRect frame = box->rect;
    // Moves the top edge only, the bottom staying in place. In a box of 200 by 100 at the origin
    // with a 16 pixel font, the frame is 92 high and the contents start at (2, 10), 196 by 88.
    frame.setTop(frameTop(*box));
    switch (part) {
    case SC_GroupBoxFrame:
        return frame;
    case SC_GroupBoxContents:
        return frame.adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    case SC_GroupBoxLabel: {
        QRect title = QProxyStyle::subControlRect(control, option, part, widget);
        // An alignment without a horizontal flag counts as left. A centred or right-aligned title
        // keeps the base style's horizontal place.
        if ((box->textAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft ||
            !(box->textAlignment & Qt::AlignHorizontal_Mask))
            title.moveLeft(TitleIndent);
        title.moveTop(0);
        return title;
    }
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

void GroupFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || box == nullptr || box->features & QStyleOptionFrame::Flat) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The frame here, broken where the title stands on it; the title (and a
    // check box, where the group has one) as the application's style draws
    // them.
    if (box->subControls & SC_GroupBoxFrame) {
        painter->save();
        QRegion open(box->rect);
        // The gap reaches 2 pixels past the title on both sides, so that the line doesn't touch
        // the text.
        if (!box->text.isEmpty())
            open -= subControlRect(control, option, SC_GroupBoxLabel, widget).adjusted(-2, 0, 2, 0);
        painter->setClipRegion(open);
        // Sunken, with a line width of 1 and no middle line: two lines of one pixel, which make up
        // FrameWidth.
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget),
                       box->palette, true, 1, 0);
        painter->restore();
    }
    QStyleOptionGroupBox inside(*box);
    // Cleared in a copy, as the option is const; otherwise the base style would draw its own frame
    // as well.
    inside.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &inside, painter, widget);
}

QStyle* groupFrameStyle()
{
    // Becomes null when the application object deletes its child, so a later call makes a new
    // style instead of returning a dangling pointer.
    static QPointer<GroupFrameStyle> style;
    if (style.isNull()) {
        style = new GroupFrameStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

} // namespace quillery
