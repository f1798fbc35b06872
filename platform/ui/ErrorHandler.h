#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace quillery {

// `message` with a full stop added when its last character sorts after "."
// in character-code order ("Disk full" becomes "Disk full.", while
// "Unable to write to /x/y." and "Failed!" stay as they are).
[[nodiscard]] QString withFullStop(const QString& message);

// The default error handler: shows withFullStop(message) in a message box
// captioned with the application title, with the error icon and one OK button.
void showErrorMessage(const QString& message);

// A plain notice: captioned with the application title, no icon, one OK button.
void showNotice(const QString& message);

// Information: captioned with the application title, the information icon,
// one OK button.
void showInformation(const QString& message);

// Runs an event handler. An error it throws ends it at the failing step and
// is shown by the error handler; the program goes on. Returns false when the
// handler failed.
bool runHandler(const std::function<void()>& handler);

// Connects `signal` of `sender` to the handler `method` of `receiver`
// through runHandler, so that no error of the handler crosses Qt's event
// delivery.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection connectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*method)())
{
    return QObject::connect(sender, signal, receiver,
                            [receiver, method] { runHandler([&] { (receiver->*method)(); }); });
}

} // namespace quillery
