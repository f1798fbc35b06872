#pragma once

#include <QEvent>

#include <functional>

class QObject;

namespace quillery {

// Calls `action` once, when `object` first receives an event of `type`, just
// before the object handles it. Nothing is called when the object goes
// first.
void onFirstEvent(QObject& object, QEvent::Type type, std::function<void()> action);

// Calls `action` once the first drawing of `window` is done: when its thread
// is back in its event loop after the window's first paint event, by which
// time the drawing has gone to the screen. Nothing is called when the window
// goes first.
void onFirstDrawingDone(QObject& window, std::function<void()> action);

} // namespace quillery
