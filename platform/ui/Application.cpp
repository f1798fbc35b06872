#include "Application.h"

#include "ErrorHandler.h"
#include "UserError.h"

namespace quillery {

Application::Application(int& argc, char** argv, const ApplicationInfo& info)
    : QApplication(argc, argv)
{
    // The application name, not the display name: Qt appends a display name
    // to every window title, and the titles are the product's own.
    setApplicationName(info.title);
    setApplicationVersion(info.version);
    setOrganizationName(info.organization);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const UserError& error) {
        showErrorMessage(error.message());
    } catch (const std::exception& error) {
        showErrorMessage(QString::fromLocal8Bit(error.what()));
    }
    return true;
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace quillery
