/*
 * Mounts, remounts and unmounts a tmpfs by running the system's mount and umount programs, and
 * keeps whether the mount succeeded so that the later steps do nothing without it.
 */
#include "Tmpfs.h"

#include <QProcess>

namespace quillery::test {

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, takes over ten seconds, crashes or returns a non-zero code
    // counts as failed.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

Tmpfs::Tmpfs(const QString& options)
{
    m_mounted =
        m_dir.isValid() && run(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                options, QStringLiteral("quillery-test"), m_dir.path()});
}

Tmpfs::~Tmpfs()
{
    // This runs before m_dir is destroyed, so the folder is no longer a mount point when it is
    // removed.
    if (m_mounted)
        run(QStringLiteral("umount"), {m_dir.path()});
}

bool Tmpfs::remount(const QString& options)
{
    return m_mounted &&
           run(QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,") + options, m_dir.path()});
}

} // namespace quillery::test
