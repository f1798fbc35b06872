#include "ChildProgram.h"

namespace quillery::test {

namespace {

constexpr int KillTimeoutMs = 5000;

} // namespace

ChildProgram::ChildProgram(const QString& path, const QString& folder,
                           const QProcessEnvironment& environment)
{
    m_process.setProgram(path);
    m_process.setWorkingDirectory(folder);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QIODevice::ReadOnly);
}

ChildProgram::~ChildProgram()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(KillTimeoutMs);
}

std::string ChildProgram::output()
{
    m_output += m_process.readAll();
    return text(QString::fromLocal8Bit(m_output));
}

QProcessEnvironment environmentOn(const XSession& session)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // ctest puts every test on the offscreen platform; the programs have to
    // pick their platform as they do on a user's desktop.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A Wayland session around the test run would win over the private server.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.insert(QStringLiteral("DISPLAY"), session.displayName());
    return environment;
}

} // namespace quillery::test
