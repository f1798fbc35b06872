#pragma once

#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Xlib's own headers stay out of here: their macros (None, Bool, Status...)
// clash with Qt and GoogleTest.
struct _XDisplay;

namespace quillery::test {

// A private X server (Xvfb) with one client connection to it, both gone with
// the object, so that a program under test gets a real screen no other test
// or desktop shares; optionally with a window manager (openbox) that frames,
// stacks and focuses the windows as on a user's desktop.
class XSession {
public:
    using WindowId = unsigned long;

    enum class WindowManager { Absent, Openbox };

    struct TopLevelWindow {
        WindowId id = 0;
        QString title;
    };

    // Whether an Xvfb program is on the search path.
    [[nodiscard]] static bool serverInstalled();
    // Whether the program of `manager` is on the search path (true for Absent).
    [[nodiscard]] static bool windowManagerInstalled(WindowManager manager);

    // Starts the server, connects to it and, with `manager`, starts the
    // window manager and waits until it manages windows; see isOpen() and
    // error().
    explicit XSession(std::chrono::milliseconds startTimeout,
                      WindowManager manager = WindowManager::Absent);
    ~XSession();

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] bool isOpen() const { return m_display != nullptr; }
    // Why the session is not open.
    [[nodiscard]] QString error() const { return m_error; }
    // The value of DISPLAY for programs that are to use this server.
    [[nodiscard]] QString displayName() const { return m_displayName; }

    [[nodiscard]] bool hasWindowManager() const { return m_manager != WindowManager::Absent; }

    // The windows shown on the screen now, with their titles: the programs'
    // own windows, not the frames a window manager puts around them.
    [[nodiscard]] std::vector<TopLevelWindow> topLevelWindows() const;

    // The window that has the keyboard focus: the window manager's active
    // window where one runs, else the X server's focus window; 0 for none.
    [[nodiscard]] WindowId focusedWindow() const;

    // Where the top-left corner of the window's frame lies on the screen:
    // the window's own corner less the frame's left and top edges
    // (_NET_FRAME_EXTENTS), which are 0 without a window manager.
    [[nodiscard]] std::optional<std::pair<int, int>> framePosition(WindowId window) const;

    // Whether the window carries the property `name` ("_NET_WM_ICON").
    [[nodiscard]] bool hasProperty(WindowId window, const char* name) const;

    // Asks the window to close, as a window manager does when the user clicks
    // its close box. False when the window does not take part in that protocol
    // (a window manager would then kill its client instead).
    bool requestClose(WindowId window) const;

private:
    struct DisplayCloser {
        void operator()(_XDisplay* display) const;
    };

    [[nodiscard]] QString titleOf(WindowId window) const;
    [[nodiscard]] bool startWindowManager(std::chrono::milliseconds timeout);
    [[nodiscard]] bool windowManagerRuns() const;
    [[nodiscard]] std::vector<unsigned long> rootWindowList(const char* property) const;
    void stopServer();
    void stopWindowManager();

    struct ErrorTrap;

    QProcess m_server;
    QProcess m_windowManager;
    WindowManager m_manager = WindowManager::Absent;
    QString m_displayName;
    QString m_error;
    std::unique_ptr<ErrorTrap> m_errorTrap;
    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
};

} // namespace quillery::test
