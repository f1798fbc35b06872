#pragma once

#include <QProcess>

namespace quillery::test {

// Ends a server or helper that a test started: asked to end first, so that
// it can clean up after itself (lock files, sockets, mounts), and killed
// when it has not within `waitMs`. Does nothing when it does not run.
inline void stopProcess(QProcess& process, int waitMs = 5000)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

} // namespace quillery::test
