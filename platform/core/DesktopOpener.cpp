#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

namespace quillery {

OpenerOutcome runDesktopOpener(const QString& target, const OpenerLaunch& launch)
{
    auto opener = std::make_unique<QProcess>();
    opener->setProgram(launch.program);
    opener->setArguments({target});
    opener->setProcessEnvironment(launch.environment);
    // No pipes to this program: a mail program that the opener starts may
    // outlive the editor and must not lose its output channels with it.
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(QIODevice::NotOpen);

    const int waitMs = static_cast<int>(launch.handOver.count());
    if (!opener->waitForStarted(waitMs)) {
        if (opener->error() == QProcess::FailedToStart)
            return {OpenerOutcome::State::NotStarted, 0};
    }
    if (!opener->waitForFinished(waitMs) && opener->state() != QProcess::NotRunning) {
        // The target's program has been started and holds the opener: let
        // both run on. The opener goes away once it ends, or with the
        // application.
        QProcess* running = opener.release();
        running->setParent(QCoreApplication::instance());
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return {OpenerOutcome::State::StillRunning, 0};
    }
    if (opener->exitStatus() == QProcess::CrashExit)
        return {OpenerOutcome::State::Crashed, 0};
    return {OpenerOutcome::State::Exited, opener->exitCode()};
}

} // namespace quillery
