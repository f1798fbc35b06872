/*
 * Walks the controls of one window and returns a readable line for each layout or naming fault, so
 * an empty list means that none was found. Captions are measured in the control's own font and
 * compared with the room that the widget's geometry or its style gives them. The style is asked
 * through options filled from the widget, which makes the results depend on the style and fonts in
 * use. Controls that belong to another window, such as a child dialog, are left out.
 */
#include "WindowChecks.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QWidget>

namespace quillery::test {

namespace {

// The control's name in the window design, or for a part that Qt makes
// (such as a tab control's bar) its class and the control it belongs to.
QString nameOf(const QWidget& control)
{
    // Qt gives its internal parts names that start with "qt_", which would tell a reader little.
    // The recursion climbs until it meets a usable name or a widget without a parent, so the bar
    // of a tab control named "Pages" becomes "QTabBar of Pages".
    const QString name = control.objectName();
    if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
        return name;
    const QString kind = QString::fromLatin1(control.metaObject()->className());
    const QWidget* owner = control.parentWidget();
    return owner == nullptr ? kind : kind + QStringLiteral(" of ") + nameOf(*owner);
}

QSize textSize(const QWidget& control, const QString& text)
{
    // With TextShowMnemonic the ampersand of a shortcut is not measured: "&Save" is as wide as
    // "Save". Line breaks count, so a caption of two lines needs the height of two.
    return QFontMetrics(control.font()).size(Qt::TextShowMnemonic, text);
}

QString sizes(QSize text, QSize room)
{
    return QStringLiteral("text %1x%2, room %3x%4")
        .arg(text.width())
        .arg(text.height())
        .arg(room.width())
        .arg(room.height());
}

QString fault(const QWidget& control, const QString& caption, const QString& what)
{
    // One arg() call puts in all three strings at once, so a "%1" inside a caption is not taken
    // for a place marker.
    return QStringLiteral("%1 \"%2\": %3").arg(nameOf(control), caption, what);
}

bool fits(QSize text, QSize room)
{
    // Text that fills the room exactly still fits.
    return text.width() <= room.width() && text.height() <= room.height();
}

// A label's text fits the label, stays inside its parent and ends before the
// nearest control to its right whose height it shares.
void checkLabel(const QLabel& label, QStringList& faults)
{
    const QString caption = label.text();
    if (caption.isEmpty())
        return;
    const QSize text = textSize(label, caption);
    const QRect room = label.contentsRect();
    if (!fits(text, room.size()))
        faults << fault(label, caption, sizes(text, room.size()));
    const QWidget* parent = label.parentWidget();
    // The position just past the text, in the parent's coordinates, for text that starts at the
    // left edge of the room. A label at x 8 with no margin and text 60 wide gives 68, which a
    // parent 68 wide still holds. The parent exists because findChildren() returns only
    // descendants of the window.
    const int textEnd = label.x() + room.left() + text.width();
    if (textEnd > parent->width())
        faults << fault(label, caption,
                        QStringLiteral("ends at %1, outside %2").arg(textEnd).arg(nameOf(*parent)));
    const QRect row = label.geometry();
    const QWidget* neighbour = nullptr;
    for (const QObject* child : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(child);
        // isHidden() is used rather than isVisible() because the controls of a window that is not
        // shown are not visible, yet need not be hidden.
        if (sibling == nullptr || sibling == &label || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect place = sibling->geometry();
        // QRect's bottom() is its last row, not the one after it: a label at y 10 and 13 high
        // covers rows 10 to 22, so a sibling that starts at 23 is not beside it. A sibling that
        // starts left of the label is passed over even if it overlaps it.
        if (place.left() < row.left() || place.bottom() < row.top() || place.top() > row.bottom())
            continue;
        if (neighbour == nullptr || place.left() < neighbour->x())
            neighbour = sibling;
    }
    // Touching is allowed. With the text ending at 68, a neighbour at x 68 passes and one at x 66
    // is reported as reached by 2 px.
    if (neighbour != nullptr && textEnd > neighbour->x())
        faults << fault(label, caption,
                        QStringLiteral("reaches %1 px into %2")
                            .arg(textEnd - neighbour->x())
                            .arg(nameOf(*neighbour)));
}

// A button draws its caption in the style's contents rectangle `contents`:
// a push button centred inside its frame, where a wider caption is cut at
// both ends; a check box right of its box.
void checkButton(const QAbstractButton& button, QStyleOptionButton::ButtonFeatures features,
                 QStyle::SubElement contents, QStringList& faults)
{
    if (button.text().isEmpty())
        return;
    QStyleOptionButton option;
    // initFrom() copies the state, rectangle, font metrics and palette of the widget, so the style
    // computes the room for this very button.
    option.initFrom(&button);
    option.text = button.text();
    option.features = features;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    const QSize text = textSize(button, button.text());
    if (!fits(text, room.size()))
        faults << fault(button, button.text(), sizes(text, room.size()));
}

void checkPushButton(const QPushButton& button, QStringList& faults)
{
    // A style may keep room for the frame of a default button, so the features must match the
    // button's real ones for the contents rectangle to be right.
    QStyleOptionButton::ButtonFeatures features;
    if (button.autoDefault())
        features |= QStyleOptionButton::AutoDefaultButton;
    if (button.isDefault())
        features |= QStyleOptionButton::DefaultButton;
    if (button.isFlat())
        features |= QStyleOptionButton::Flat;
    checkButton(button, features, QStyle::SE_PushButtonContents, faults);
}

// The style places a group box's title (in the font it draws it in) on the
// frame; the title must lie inside the box.
QStyleOptionGroupBox groupBoxOption(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box stands on the title's line, so the style has to know of it to place the title.
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.features = box.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return option;
}

void checkGroupBox(const QGroupBox& box, QStringList& faults)
{
    if (box.title().isEmpty())
        return;
    const QStyleOptionGroupBox option = groupBoxOption(box);
    const QRect title =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const QSize text = textSize(box, box.title());
    // Two separate conditions: the title's rectangle must lie within the box, and the rectangle
    // must be large enough for the text.
    if (!box.rect().contains(title) || !fits(text, title.size()))
        faults << fault(box, box.title(),
                        QStringLiteral("title at %1,%2 %3x%4 in a box %5 wide, text %6x%7")
                            .arg(title.x())
                            .arg(title.y())
                            .arg(title.width())
                            .arg(title.height())
                            .arg(box.width())
                            .arg(text.width())
                            .arg(text.height()));
}

// Each tab holds its caption with the style's spacing and lies wholly inside
// the bar and the bar inside its control, so that nothing is cut off or
// scrolled away.
void checkTabBar(const QTabBar& bar, QStringList& faults)
{
    const int spacing = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
    const QWidget* owner = bar.parentWidget();
    for (int i = 0; i < bar.count(); ++i) {
        const QString caption = bar.tabText(i);
        const QRect tab = bar.tabRect(i);
        const QSize text = textSize(bar, caption);
        // The spacing is part of the tab's width but not room for text: a tab 60 wide with a
        // spacing of 24 leaves 36 for the caption.
        const QSize room(tab.width() - spacing, tab.height());
        if (!fits(text, room))
            faults << fault(bar, caption, sizes(text, room));
        // The tab is in the bar's coordinates and the bar's geometry in its owner's, so each is
        // compared with the rectangle of the widget that holds it.
        if (!bar.rect().contains(tab) || !owner->rect().contains(bar.geometry()))
            faults << fault(bar, caption, QStringLiteral("tab cut off by %1").arg(nameOf(*owner)));
    }
}

} // namespace

QStringList captionsThatDoNotFit(const QWidget& window)
{
    QStringList faults;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        // The windows that belong to this one are checked on their own.
        if (control->window() != &window)
            continue;
        // Controls of other kinds match no branch and are passed over. A check box needs no
        // features of its own, so it goes straight to checkButton().
        if (const auto* label = qobject_cast<const QLabel*>(control))
            checkLabel(*label, faults);
        else if (const auto* button = qobject_cast<const QPushButton*>(control))
            checkPushButton(*button, faults);
        else if (const auto* box = qobject_cast<const QCheckBox*>(control))
            checkButton(*box, QStyleOptionButton::None, QStyle::SE_CheckBoxContents, faults);
        else if (const auto* group = qobject_cast<const QGroupBox*>(control))
            checkGroupBox(*group, faults);
        else if (const auto* bar = qobject_cast<const QTabBar*>(control))
            checkTabBar(*bar, faults);
    }
    return faults;
}

QStringList controlsOutsideTheirGroup(const QWidget& window)
{
    QStringList faults;
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) {
        if (box->window() != &window)
            continue;
        const QStyleOptionGroupBox option = groupBoxOption(*box);
        const QRect inside = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxContents, box);
        // Only direct children are compared, since their geometry is in the box's coordinates, as
        // `inside` is. A group box nested in another is found by the outer loop and checked with
        // its own children.
        for (const QObject* child : box->children()) {
            const auto* control = qobject_cast<const QWidget*>(child);
            if (control == nullptr || control->isWindow() || control->isHidden())
                continue;
            const QRect place = control->geometry();
            // The whole control must lie inside, though it may touch the edges. An inside of 100
            // px from x 9 ends at 108, so a control at x 100 that is 10 wide, ending at 109, is
            // reported.
            if (!inside.contains(place))
                faults << QStringLiteral(
                              "%1 at %2,%3 %4x%5: outside the inside of %6, %7,%8 %9x%10")
                              .arg(nameOf(*control))
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.width())
                              .arg(place.height())
                              .arg(nameOf(*box))
                              .arg(inside.x())
                              .arg(inside.y())
                              .arg(inside.width())
                              .arg(inside.height());
        }
    }
    return faults;
}

QStringList focusableControlsWithoutName(const QWidget& window)
{
    QStringList unnamed;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // The test is for the TabFocus bit, which StrongFocus and WheelFocus contain as well; a
        // control that takes focus by click alone is passed over.
        if (control->window() != &window || !(control->focusPolicy() & Qt::TabFocus))
            continue;
        const QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
        // A name of nothing but white space counts as missing, as does a control without an
        // accessible interface. The interface belongs to Qt's cache and must not be deleted here.
        if (node == nullptr || node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(
                nameOf(*control), QString::fromLatin1(control->metaObject()->className()));
    }
    return unnamed;
}

} // namespace quillery::test
