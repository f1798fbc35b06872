#include "BoxLooks.h"

#include "DesignedFonts.h"

#include <QApplication>
#include <QFontMetrics>

namespace quillery {

QFont boxFont()
{
    return designedFont(QStringLiteral("MS Sans Serif"), 8);
}

int widthForTitle(const QString& title)
{
    // Qt's name for the font in which the desktop draws title bars.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // A frame button is about as wide as the bar is high, a line and a half
    // of the title; an icon and the close button on one side, two more
    // buttons on the other, and a margin at each end.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

} // namespace quillery
