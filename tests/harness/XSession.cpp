#include "XSession.h"

#include "ProcessStop.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <optional>

namespace quillery::test {

namespace {

constexpr int StopTimeoutMs = 5000;

struct XFreeDeleter {
    void operator()(void* data) const
    {
        if (data)
            XFree(data);
    }
};

template <class T> using XPointer = std::unique_ptr<T, XFreeDeleter>;

int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// An 8-bit property's bytes and type; nothing when the window lacks it or
// has gone.
struct TextProperty {
    QByteArray bytes;
    Atom type = 0;
};

std::optional<TextProperty> textProperty(Display* display, Window window, Atom name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Titles are short; 4096 32-bit units is far more than any title needs.
    if (XGetWindowProperty(display, window, name, 0, 4096, False, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) != Success)
        return std::nullopt;
    const XPointer<unsigned char> owned(data);
    if (type == 0 || format != 8)
        return std::nullopt;
    return TextProperty{
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count)), type};
}

} // namespace

// Windows of a program under test come and go while they are being looked at;
// Xlib's default handler would end the whole test process on the resulting
// BadWindow, where a vanished window should simply read as absent.
struct XSession::ErrorTrap {
    ErrorTrap()
        : m_previous(XSetErrorHandler(&ignore))
    {
    }
    ~ErrorTrap() { XSetErrorHandler(m_previous); }

    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }

    XErrorHandler m_previous;
};

void XSession::DisplayCloser::operator()(_XDisplay* display) const
{
    XCloseDisplay(display);
}

bool XSession::serverInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool XSession::windowManagerInstalled(WindowManager manager)
{
    return manager == WindowManager::Absent ||
           !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

XSession::XSession(std::chrono::milliseconds startTimeout, WindowManager manager)
    : m_manager(manager)
{
    const QDeadlineTimer deadline(startTimeout);
    // With -displayfd the server picks a free display itself and reports it
    // only once it accepts clients: tests running side by side never collide,
    // and nobody connects too early.
    m_server.setProgram(QStringLiteral("Xvfb"));
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp")});
    m_server.start(QIODevice::ReadOnly);
    if (!m_server.waitForStarted(remainingMs(deadline))) {
        m_error = QStringLiteral("cannot start Xvfb: ") + m_server.errorString();
        stopServer();
        return;
    }

    QByteArray output;
    while (!output.contains('\n') && m_server.waitForReadyRead(remainingMs(deadline)))
        output += m_server.readAllStandardOutput();
    bool isNumber = false;
    const int display = output.left(output.indexOf('\n')).trimmed().toInt(&isNumber);
    if (!output.contains('\n') || !isNumber) {
        m_error = QStringLiteral("Xvfb reported no display within %1 ms; it said: %2")
                      .arg(startTimeout.count())
                      .arg(QString::fromLocal8Bit(output + m_server.readAllStandardError()));
        stopServer();
        return;
    }
    m_displayName = QStringLiteral(":%1").arg(display);

    m_errorTrap = std::make_unique<ErrorTrap>();
    m_display.reset(XOpenDisplay(m_displayName.toLocal8Bit().constData()));
    if (!m_display) {
        m_error = QStringLiteral("cannot connect to Xvfb on ") + m_displayName;
        m_errorTrap.reset();
        stopServer();
        return;
    }
    if (m_manager != WindowManager::Absent &&
        !startWindowManager(std::chrono::milliseconds(remainingMs(deadline)))) {
        m_display.reset();
        m_errorTrap.reset();
        stopWindowManager();
        stopServer();
    }
}

bool XSession::startWindowManager(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    // Debian's own configuration: what a user's openbox would read from
    // their home has no say in the tests.
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--config-file"),
                                                      QStringLiteral("/etc/xdg/openbox/rc.xml")});
    if (!m_windowManager.waitForStarted(remainingMs(deadline))) {
        m_error = QStringLiteral("cannot start openbox: ") + m_windowManager.errorString();
        return false;
    }
    // A window manager announces itself on the root window once it manages
    // windows; a program shown before that would come up unmanaged.
    while (!windowManagerRuns()) {
        if (deadline.hasExpired() || m_windowManager.state() == QProcess::NotRunning) {
            m_error = QStringLiteral("openbox did not take the screen; it said: ") +
                      QString::fromLocal8Bit(m_windowManager.readAll());
            return false;
        }
        m_windowManager.waitForFinished(20);
    }
    return true;
}

bool XSession::windowManagerRuns() const
{
    return !rootWindowList("_NET_SUPPORTING_WM_CHECK").empty() &&
           !rootWindowList("_NET_SUPPORTED").empty();
}

std::vector<unsigned long> XSession::rootWindowList(const char* property) const
{
    std::vector<unsigned long> items;
    Display* display = m_display.get();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, property, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &count, &remaining, &data) != Success)
        return items;
    const XPointer<unsigned char> owned(data);
    if (format != 32 || data == nullptr)
        return items;
    // Xlib hands 32-bit items to the client as longs.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
    return items;
}

void XSession::stopWindowManager()
{
    stopProcess(m_windowManager, StopTimeoutMs);
}

XSession::~XSession()
{
    // The connection goes before the server, so that Xlib never sees the
    // server vanish under it (which it answers by ending the process).
    m_display.reset();
    m_errorTrap.reset();
    stopWindowManager();
    stopServer();
}

void XSession::stopServer()
{
    // A terminated server removes its lock file and socket; a killed one
    // leaves them behind for the machine.
    stopProcess(m_server, StopTimeoutMs);
}

std::vector<XSession::TopLevelWindow> XSession::topLevelWindows() const
{
    std::vector<TopLevelWindow> windows;
    if (!m_display)
        return windows;
    Display* display = m_display.get();
    std::vector<unsigned long> candidates;
    if (hasWindowManager()) {
        // The programs' windows lie inside the window manager's frames; it
        // lists the windows it manages on the root window.
        candidates = rootWindowList("_NET_CLIENT_LIST");
    } else {
        // Without a window manager programs' top-level windows are the
        // root's own children.
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return windows;
        const XPointer<Window> owned(children);
        candidates.assign(children, children + count);
    }
    for (const unsigned long window : candidates) {
        XWindowAttributes attributes;
        // Hidden helper windows and override-redirect pop-ups are nothing a
        // user would see as a window with a close box.
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable || attributes.override_redirect)
            continue;
        windows.push_back({window, titleOf(window)});
    }
    return windows;
}

XSession::WindowId XSession::focusedWindow() const
{
    if (!m_display)
        return 0;
    if (hasWindowManager()) {
        const std::vector<unsigned long> active = rootWindowList("_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(m_display.get(), &focus, &revertTo);
    // PointerRoot and None are no window of a program.
    return focus > PointerRoot ? focus : 0;
}

std::optional<std::pair<int, int>> XSession::framePosition(WindowId window) const
{
    if (!m_display)
        return std::nullopt;
    Display* display = m_display.get();
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success) {
        const XPointer<unsigned char> owned(data);
        // left, right, top, bottom
        if (format == 32 && count == 4) {
            const auto* extents = reinterpret_cast<const unsigned long*>(data);
            x -= static_cast<int>(extents[0]);
            y -= static_cast<int>(extents[2]);
        }
    }
    return std::make_pair(x, y);
}

bool XSession::hasProperty(WindowId window, const char* name) const
{
    if (!m_display)
        return false;
    Display* display = m_display.get();
    int count = 0;
    const XPointer<Atom> properties(XListProperties(display, window, &count));
    const Atom wanted = XInternAtom(display, name, False);
    return properties && std::find(properties.get(), properties.get() + count, wanted) !=
                             properties.get() + count;
}

QString XSession::titleOf(WindowId window) const
{
    Display* display = m_display.get();
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // Window managers prefer the UTF-8 title and fall back to the ICCCM one.
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        const auto title = textProperty(display, window, XInternAtom(display, name, False));
        if (!title)
            continue;
        // STRING is Latin-1, and ASCII reads the same in every other encoding.
        return title->type == utf8 ? QString::fromUtf8(title->bytes)
                                   : QString::fromLatin1(title->bytes);
    }
    return {};
}

bool XSession::requestClose(WindowId window) const
{
    if (!m_display)
        return false;
    Display* display = m_display.get();
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* supported = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &supported, &count))
        return false;
    const XPointer<Atom> owned(supported);
    if (std::find(supported, supported + count, deleteWindow) == supported + count)
        return false;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

} // namespace quillery::test
