/*
 * Drives a program's windows from outside for the end-to-end tests. Each input method of UserInput
 * builds an argument list for xdotool and hands it to run(), which blocks until the tool ends and
 * reports success as a bool. The free functions look at the session's top-level windows afresh on
 * each call, so a test can poll them through waitFor() until a window appears or goes.
 */
#include "ProgramWindows.h"

#include "ChildProgram.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <algorithm>

namespace quillery::test {

namespace {

constexpr int ToolTimeoutMs = 10000;

} // namespace

UserInput::UserInput(const XSession& session)
    : m_environment(environmentOn(session))
    , m_activate(session.hasWindowManager())
{
}

bool UserInput::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

bool UserInput::focus(XSession::WindowId window) const
{
    return run({m_activate ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                QStringLiteral("--sync"), QString::number(window)});
}

bool UserInput::key(const QString& name) const
{
    return run({QStringLiteral("key"), name});
}

bool UserInput::click(XSession::WindowId window, QPoint at, int clicks) const
{
    // One xdotool call chains both commands, so the click follows the move; the coordinates count
    // from the window's own corner.
    return run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                QString::number(window), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                QStringLiteral("1")});
}

bool UserInput::type(const QString& characters, int delayMs) const
{
    return run(
        {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), characters});
}

bool UserInput::run(const QStringList& arguments) const
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // A tool that cannot start, or outlasts the limit, fails here too; QProcess kills one still
    // running when `tool` is destroyed.
    return tool.waitForFinished(ToolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool waitFor(QProcess& program, std::chrono::milliseconds timeout,
             const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // Tested before the deadline and the exit, so a zero timeout still gets one look, and a
        // condition met as the program ends counts.
        if (condition())
            return true;
        if (deadline.hasExpired() || program.state() == QProcess::NotRunning)
            return false;
        // Sleeps on the program rather than the clock, so its exit cuts the pause short; with 5 ms
        // left it waits at most 5.
        program.waitForFinished(
            static_cast<int>(std::min<qint64>(ms(SearchPace), deadline.remainingTime())));
    }
}

std::optional<XSession::TopLevelWindow>
windowTitled(const XSession& session, const std::function<bool(const QString&)>& matches)
{
    for (const auto& window : session.topLevelWindows()) {
        if (matches(window.title))
            return window;
    }
    return std::nullopt;
}

QString titles(const XSession& session)
{
    QStringList seen;
    for (const auto& window : session.topLevelWindows())
        seen.append(window.title);
    return seen.join(QStringLiteral(" | "));
}

} // namespace quillery::test
