#pragma once

#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

// Xlib's own headers stay out of here: their macros (None, Bool, Status...)
// clash with Qt and GoogleTest.
struct _XDisplay;

namespace quillery::test {

// A private X server (Xvfb) with one client connection to it, both gone with
// the object, so that a program under test gets a real screen no other test
// or desktop shares.
class XSession {
public:
    using WindowId = unsigned long;

    struct TopLevelWindow {
        WindowId id = 0;
        QString title;
    };

    // Whether an Xvfb program is on the search path.
    [[nodiscard]] static bool serverInstalled();

    // Starts the server and connects to it; see isOpen() and error().
    explicit XSession(std::chrono::milliseconds startTimeout);
    ~XSession();

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] bool isOpen() const { return m_display != nullptr; }
    // Why the session is not open.
    [[nodiscard]] QString error() const { return m_error; }
    // The value of DISPLAY for programs that are to use this server.
    [[nodiscard]] QString displayName() const { return m_displayName; }

    // The windows shown on the screen now, with their titles.
    [[nodiscard]] std::vector<TopLevelWindow> topLevelWindows() const;

    // Asks the window to close, as a window manager does when the user clicks
    // its close box. False when the window does not take part in that protocol
    // (a window manager would then kill its client instead).
    bool requestClose(WindowId window) const;

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };

    [[nodiscard]] QString titleOf(WindowId window) const;
    void stopServer();

    struct ErrorTrap;

    QProcess m_server;
    QString m_displayName;
    QString m_error;
    std::unique_ptr<ErrorTrap> m_errorTrap;
    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
};

} // namespace quillery::test
