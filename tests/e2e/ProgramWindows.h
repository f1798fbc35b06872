#pragma once

#include "XSession.h"

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace quillery::test {

// The middle of the editor's "Quit/Save" button in its window: the button's
// designed place on the Details page below the page control's tabs.
inline const QPoint QuitSaveCentre(484, 421);

// The user at the keyboard and the mouse: xdotool on the private server.
// Without a window manager a window gets the keyboard by being focused;
// with one, by being activated, as a click on it does.
class UserInput {
public:
    explicit UserInput(const XSession& session);

    [[nodiscard]] static bool installed();

    bool focus(XSession::WindowId window) const;
    bool key(const QString& name) const;
    // A click of the left button at `at` in `window`; two for a double click.
    bool click(XSession::WindowId window, QPoint at, int clicks = 1) const;
    // Types `characters` with `delayMs` between the keys.
    bool type(const QString& characters, int delayMs = 20) const;

private:
    bool run(const QStringList& arguments) const;

    QProcessEnvironment m_environment;
    bool m_activate;
};

// Waits until `condition` holds or `program` exits or the time is up.
bool waitFor(QProcess& program, std::chrono::milliseconds timeout,
             const std::function<bool()>& condition);

// The first window on the screen whose title `matches`.
[[nodiscard]] std::optional<XSession::TopLevelWindow>
windowTitled(const XSession& session, const std::function<bool(const QString&)>& matches);

// The titles of the windows on the screen, for failure messages.
[[nodiscard]] QString titles(const XSession& session);

} // namespace quillery::test
