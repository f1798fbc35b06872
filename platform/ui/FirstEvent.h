#pragma once

#include <QEvent>

#include <functional>

class QObject;

namespace quillery {

// Calls `action` once, when `object` first receives an event of `type`, just
// before the object handles it. Nothing is called when the object goes
// first.
void onFirstEvent(QObject& object, QEvent::Type type, std::function<void()> action);

} // namespace quillery
