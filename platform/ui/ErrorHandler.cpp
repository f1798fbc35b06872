/*
 * Turns errors and messages into dialog boxes titled with the application's name. An exception
 * from a handler ends in the same error box as a direct call, so the text gets its full stop in
 * one place.
 */
#include "ErrorHandler.h"

#include "Application.h"
#include "DialogService.h"
#include "UserError.h"

namespace quillery {

QString withFullStop(const QString& message)
{
    // The last character's code decides: "k" (107) gets a stop, while "!" (33) and "." (46) do
    // not.
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void showErrorMessage(const QString& message)
{
    dialogs().showMessage(MessageKind::Error, applicationTitle(), withFullStop(message));
}

void showNotice(const QString& message)
{
    dialogs().showMessage(MessageKind::Notice, applicationTitle(), message);
}

void showInformation(const QString& message)
{
    dialogs().showMessage(MessageKind::Information, applicationTitle(), message);
}

bool runHandler(const std::function<void()>& handler)
{
    try {
        handler();
        return true;
    } catch (const UserError& error) {
        showErrorMessage(error.message());
    } catch (const std::exception& error) {
        showErrorMessage(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

} // namespace quillery
