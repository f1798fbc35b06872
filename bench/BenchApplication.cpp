/*
 * Prepares a benchmark process to show windows, and holds back a timing until a window is really
 * up. The application object has to exist before any window is passed to showAndSettle.
 */
#include "BenchApplication.h"

#include "DesignedFonts.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace quillery::bench {

BenchApplication::BenchApplication(char* programName, Program program)
    : m_argv{programName, nullptr}
{
    // Must come before the application is constructed, since Qt picks its platform then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool editor = program == Program::Editor;
    m_application = std::make_unique<Application>(
        m_argc, m_argv,
        ApplicationInfo{editor ? QStringLiteral("Quillery Editor")
                               : QStringLiteral("Quillery Viewer"),
                        editor ? QStringLiteral("2.1.0.11") : QStringLiteral("2.1.0.4"),
                        QStringLiteral("Harnock Inc.")});
    // The windows are drawn in the faces the programs set up.
    installDesignedFonts();
}

void showAndSettle(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    // The native handle can be null at first, so it is tested before isExposed.
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

} // namespace quillery::bench
