#include "ClickNotifier.h"

#include <QMouseEvent>
#include <QWidget>

namespace quillery {

ClickNotifier::ClickNotifier(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->installEventFilter(this);
}

bool ClickNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;

    switch (type) {
    case QEvent::MouseButtonPress:
        m_pressed = true;
        break;
    case QEvent::MouseButtonDblClick:
        // Qt delivers the second press of a double click as this event; it
        // starts no second click, so that a link opens its target once.
        m_pressed = false;
        break;
    default:
        if (m_pressed) {
            m_pressed = false;
            // Letting go outside the widget takes the click back.
            if (m_widget->rect().contains(mouse->position().toPoint()))
                emit clicked();
        }
        break;
    }
    return true;
}

} // namespace quillery
