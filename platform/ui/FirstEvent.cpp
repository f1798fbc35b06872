/*
 * Runs an action once, at an object's first event of a given type, through an event filter that
 * the object owns as its child. The wait for a first drawing builds on this, and puts the action
 * off from the paint event to the event loop.
 */
#include "FirstEvent.h"

#include <QObject>
#include <QTimer>

#include <utility>

namespace quillery {

namespace {

// Watches its parent until the event comes, then goes.
class FirstEventWatcher final : public QObject {
public:
    FirstEventWatcher(QObject& object, QEvent::Type type, std::function<void()> action)
        : QObject(&object)
        , m_type(type)
        , m_action(std::move(action))
    {
        object.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == m_type) {
            watched->removeEventFilter(this);
            // Not deleted at once, since this function is still running on the watcher.
            deleteLater();
            // Moved out of the member first, so the function being run no longer lives in the
            // watcher.
            std::exchange(m_action, {})();
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

} // namespace

void onFirstEvent(QObject& object, QEvent::Type type, std::function<void()> action)
{
    new FirstEventWatcher(object, type, std::move(action));
}

void onFirstDrawingDone(QObject& window, std::function<void()> action)
{
    QObject* const target = &window;
    onFirstEvent(window, QEvent::Paint,
                 [target, action = std::move(action)] { QTimer::singleShot(0, target, action); });
}

} // namespace quillery
