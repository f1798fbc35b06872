#pragma once

#include <QString>

#include <functional>

namespace quillery {

// Receives each progress text of a send as it happens, in the sending
// thread; the window shows it at once.
using MailStatusHandler = std::function<void(const QString& text)>;

} // namespace quillery
