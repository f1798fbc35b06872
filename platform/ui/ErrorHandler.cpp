#include "ErrorHandler.h"

#include "Application.h"
#include "DialogService.h"

namespace quillery {

QString withFullStop(const QString& message)
{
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

} // namespace quillery
