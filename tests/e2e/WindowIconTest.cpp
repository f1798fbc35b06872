#include "ChildProgram.h"
#include "TempDir.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Last: Xlib's macros (None, Bool, Status...) clash with Qt and GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace quillery::test;

namespace {

// The desktop's icon theme sizes up to 128 px. The theme's 256 px picture is
// installed with the menu entry, which is what a desktop shows that large;
// in _NET_WM_ICON it would be most of what the program decodes and sends
// to the X server as its window is made.
const QList<QSize> WindowIconSizes = {{16, 16}, {22, 22}, {24, 24},  {32, 32},
                                      {48, 48}, {64, 64}, {128, 128}};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The pictures of a window's _NET_WM_ICON, which window managers and task
// bars show: a list of width, height and width x height ARGB pixels. Also
// whether a picture is wholly transparent.
struct WindowIcon {
    QList<QSize> sizes;
    bool blank = false;
};

WindowIcon iconOf(const XSession& session, XSession::WindowId window)
{
    WindowIcon icon;
    const std::unique_ptr<Display, DisplayCloser> display(
        XOpenDisplay(session.displayName().toLocal8Bit().constData()));
    if (!display)
        return icon;
    const Atom name = XInternAtom(display.get(), "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Enough 32-bit units for far more pictures than a window should carry.
    if (XGetWindowProperty(display.get(), window, name, 0, 1L << 20, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) != Success ||
        data == nullptr)
        return icon;
    const std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
    // Xlib hands 32-bit items to the client as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
        const unsigned long width = items[at];
        const unsigned long height = items[at + 1];
        at += 2;
        if (width * height > count - at)
            break;
        icon.sizes.append(QSize(int(width), int(height)));
        bool opaquePixel = false;
        for (unsigned long i = 0; i < width * height && !opaquePixel; ++i)
            opaquePixel = (items[at + i] >> 24) != 0;
        icon.blank = icon.blank || !opaquePixel;
        at += width * height;
    }
    return icon;
}

// The window's icon once it has one: a window may take it only once it is
// drawn. Nothing if the time runs out first.
WindowIcon waitForIcon(const XSession& session, QProcess& program, XSession::WindowId window)
{
    const QDeadlineTimer deadline(WindowTimeout);
    for (;;) {
        const WindowIcon icon = iconOf(session, window);
        if (!icon.sizes.isEmpty() || deadline.hasExpired() ||
            program.state() == QProcess::NotRunning)
            return icon;
        program.waitForFinished(
            static_cast<int>(std::min<qint64>(ms(SearchPace), deadline.remainingTime())));
    }
}

std::string sizesText(const QList<QSize>& sizes)
{
    QStringList texts;
    for (const QSize size : sizes)
        texts.append(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    return text(texts.join(QLatin1Char(' ')));
}

// The windows that `matches` names, once all are on the screen; none if
// the program exits or the time runs out first.
QList<XSession::TopLevelWindow> waitForWindows(const XSession& session, QProcess& program,
                                               const std::function<bool(const QString&)>& matches,
                                               qsizetype count)
{
    const QDeadlineTimer deadline(WindowTimeout);
    for (;;) {
        QList<XSession::TopLevelWindow> found;
        for (const auto& window : session.topLevelWindows()) {
            if (matches(window.title))
                found.append(window);
        }
        if (found.size() >= count)
            return found;
        if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
            return {};
        program.waitForFinished(
            static_cast<int>(std::min<qint64>(ms(SearchPace), deadline.remainingTime())));
    }
}

// The installed `name`, copied into a fresh folder, started on the session's
// screen; each of the `count` windows that `matches` names carries the
// program's icon in each of WindowIconSizes and in no other size.
void expectIconsOnTheWindows(const QString& name,
                             const std::function<bool(const QString&)>& matches, qsizetype count)
{
    const QString installed = QDir(QStringLiteral(QUILLERY_INSTALL_DIR)).filePath(name);
    ASSERT_TRUE(QFileInfo(installed).isExecutable())
        << "no installed " << text(name) << " at " << text(installed)
        << "; run cmake --install <build folder> before the tests";
    if (!XSession::serverInstalled())
        GTEST_SKIP() << "Xvfb is not installed; this test needs it to give the programs a screen";
    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());
    const TempDir folder;
    const QString program = folder.file(name);
    ASSERT_TRUE(QFile::copy(installed, program));

    ChildProgram child(program, folder.path(), environmentOn(session));
    ASSERT_TRUE(child.process().waitForStarted(ms(ProgramStartTimeout)))
        << text(child.process().errorString());
    const QList<XSession::TopLevelWindow> windows =
        waitForWindows(session, child.process(), matches, count);
    ASSERT_EQ(windows.size(), count) << "output: " << child.output();
    for (const auto& window : windows) {
        const WindowIcon icon = waitForIcon(session, child.process(), window.id);
        EXPECT_EQ(sizesText(icon.sizes), sizesText(WindowIconSizes)) << text(window.title);
        EXPECT_FALSE(icon.blank) << text(window.title);
    }
}

} // namespace

TEST(WindowIcons, TheEditorsWindowShowsItsIconInEveryWindowIconSize)
{
    expectIconsOnTheWindows(
        QStringLiteral("quilledit"),
        [](const QString& title) {
            return title.startsWith(QLatin1String("Create Meeting Minutes for "));
        },
        1);
}

TEST(WindowIcons, TheViewersMainWindowAndChooserShowTheirIconInEveryWindowIconSize)
{
    expectIconsOnTheWindows(
        QStringLiteral("quillview"),
        [](const QString& title) {
            return title.startsWith(QLatin1String("Meeting Minutes for ")) ||
                   title == QLatin1String("Select Minutes File");
        },
        2);
}
