#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace quillery {

// What the desktop's opener reported for one target.
struct OpenerOutcome {
    enum class State {
        NotStarted,   // the opener could not be started: it is not installed
        StillRunning, // still busy when the hand-over time was up
        Exited,       // ended by itself with exitCode
        Crashed,      // ended by a signal
    };

    State state = State::NotStarted;
    int exitCode = 0;
};

// How the opener is run: the programs use the defaults; tests point them
// elsewhere (another program, a private desktop environment).
struct OpenerLaunch {
    QString program = QStringLiteral("xdg-open");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // How long the caller waits for the opener to report.
    std::chrono::milliseconds handOver{2000};
};

// Runs the desktop's opener (xdg-open) with `target` as its one argument and
// waits up to launch.handOver for it to end. Without a desktop session
// xdg-open stays until the program it started for the target ends; an opener
// still running when the time is up is left to run, owned by the application
// object, and reported as StillRunning. The opener reads from and writes to
// the null device, so that the programs it starts depend on nothing of the
// caller's. Needs a QCoreApplication; never throws.
[[nodiscard]] OpenerOutcome runDesktopOpener(const QString& target,
                                             const OpenerLaunch& launch = {});

} // namespace quillery
