/*
 * Sets up an sshfs mount of a local folder, served by an sshd process of its own. The constructor
 * runs makeKeys(), startServer() and mount() in that order and stops at the first that fails, as
 * each needs the files or the port the one before left behind. They share the temporary folder
 * m_keys, which holds the keys, the server's configuration and the known hosts. sshd stays a child
 * process in m_server, whereas sshfs outlives its launch and is ended through fusermount.
 * Destruction goes the other way, unmounting before the server stops.
 */
#include "LocalSshfs.h"

#include "ProcessStop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace quillery::test {

namespace {

// Longer than the ConnectTimeout of 10 seconds in mount(), so ssh can report a failed connection
// before run() kills sshfs.
constexpr int ToolTimeoutMs = 20'000;
constexpr int ServerStartTimeoutMs = 10'000;
constexpr int StopTimeoutMs = 5'000;

// sshd lies in /usr/sbin, which a user's search path may lack.
QString findProgram(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return found;
}

// Prefers the tool of FUSE 3 and falls back to the older name; empty when neither is found.
QString fusermount()
{
    const QString three = findProgram(QStringLiteral("fusermount3"));
    return three.isEmpty() ? findProgram(QStringLiteral("fusermount")) : three;
}

// `output` holds standard output and standard error together, for use in error messages.
struct Run {
    bool ok = false;
    QString output;
};

// Runs a program to its end and counts it as a success only when it exits normally with code 0 in
// time. A program that cannot be started gives ok = false.
Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.ok = process.waitForFinished(ToolTimeoutMs) &&
                process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Reached after a timeout. The second wait lets the killed process end before its QProcess is
    // destroyed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(StopTimeoutMs);
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The probe closes on return, so another program may still take the port before sshd binds it. 0
// means that none was found, which startServer() reports.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
}

QString userName()
{
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? QString::fromLocal8Bit(user->pw_name) : QString();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The file closes on return, so programs started afterwards can
// read it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

std::optional<QString> LocalSshfs::whyUnavailable()
{
    // These are looked up as the later steps do it, through findProgram(), so a program found here
    // is found there too.
    for (const char* program : {"sshd", "ssh", "ssh-keygen", "sshfs"}) {
        if (findProgram(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian's openssh-server, openssh-client "
                                  "and sshfs; bash scripts/setup.sh installs them)")
                .arg(QString::fromLatin1(program));
    }
    if (fusermount().isEmpty())
        return QStringLiteral("fusermount is not installed (Debian's fuse3)");
    // Opening for reading and writing tells more than a test for existence: the device may be
    // there and still be refused to this user.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return QStringLiteral("/dev/fuse is missing or cannot be opened: no FUSE mounts here");
    ::close(fuse);
    return std::nullopt;
}

// Existing folders are fine, as mkpath() accepts them. m_mounted becomes true only when all three
// steps succeed, and unmount() later depends on it.
LocalSshfs::LocalSshfs(const QString& folder)
    : m_keys(QDir::tempPath() + QStringLiteral("/quillery-sshd-XXXXXX"))
    , m_served(QDir(folder).filePath(QStringLiteral("served")))
    , m_mountPoint(QDir(folder).filePath(QStringLiteral("mounted")))
{
    if (!m_keys.isValid() || !QDir().mkpath(m_served) || !QDir().mkpath(m_mountPoint)) {
        m_error = QStringLiteral("cannot make the folders in ") + folder;
        return;
    }
    m_mounted = makeKeys() && startServer() && mount();
}

// sshfs needs its server to answer, so the mount goes first. The folder of m_keys is removed after
// this body, when sshd no longer uses it.
LocalSshfs::~LocalSshfs()
{
    unmount();
    stopServer();
}

bool LocalSshfs::makeKeys()
{
    const QString keygen = findProgram(QStringLiteral("ssh-keygen"));
    // ssh-keygen writes two files per name, the private key and a ".pub" beside it. The folder is
    // new, so it finds no older key to ask about.
    for (const char* name : {"host_key", "client_key"}) {
        const Run made =
            run(keygen, {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                         QStringLiteral("-N"), QString(), QStringLiteral("-f"),
                         m_keys.filePath(QString::fromLatin1(name))});
        if (!made.ok) {
            m_error = QStringLiteral("ssh-keygen failed: ") + made.output;
            return false;
        }
    }
    // The client's public key is the whole list of authorized keys, so sshd accepts no other key.
    return writeFile(m_keys.filePath(QStringLiteral("authorized_keys")),
                     readFile(m_keys.filePath(QStringLiteral("client_key.pub"))));
}

// Picks the port, writes the configuration and returns true once sshd reports that it listens.
// mount() uses the m_port set here.
bool LocalSshfs::startServer()
{
    m_port = freeLoopbackPort();
    // The server's configuration alone: no PAM, no passwords, the test's
    // key only. StrictModes would refuse the keys under the world-writable
    // temporary folder.
    const QByteArray config =
        "ListenAddress 127.0.0.1\n"
        "HostKey " +
        QFile::encodeName(m_keys.filePath(QStringLiteral("host_key"))) +
        "\n"
        "AuthorizedKeysFile " +
        QFile::encodeName(m_keys.filePath(QStringLiteral("authorized_keys"))) +
        "\n"
        "PidFile none\n"
        "StrictModes no\n"
        "UsePAM no\n"
        "PasswordAuthentication no\n"
        "KbdInteractiveAuthentication no\n"
        "PubkeyAuthentication yes\n"
        "PermitRootLogin prohibit-password\n"
        "Subsystem sftp internal-sftp\n";
    const QString configPath = m_keys.filePath(QStringLiteral("sshd_config"));
    if (m_port == 0 || !writeFile(configPath, config)) {
        m_error = QStringLiteral("no free port, or cannot write ") + configPath;
        return false;
    }
    // sshd started as root separates its privileges into this empty folder.
    if (::geteuid() == 0 && !QDir().mkpath(QStringLiteral("/run/sshd"))) {
        m_error = QStringLiteral("cannot make /run/sshd");
        return false;
    }

    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // sshd wants to be started by its absolute path because it executes itself again, and
    // findProgram() supplies one. With -D it stays in the foreground, so m_server controls the
    // server itself and not a parent that has already exited.
    m_server.start(findProgram(QStringLiteral("sshd")),
                   {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), configPath,
                    QStringLiteral("-p"), QString::number(m_port)});
    QByteArray output;
    const QDeadlineTimer deadline(ServerStartTimeoutMs);
    if (m_server.waitForStarted(ServerStartTimeoutMs)) {
        // With -e the server tells on its output when it takes connections.
        while (!output.contains("Server listening on") && !deadline.hasExpired() &&
               m_server.state() == QProcess::Running) {
            // Waits at most 50 ms, so the loop soon notices an sshd that has exited. The output is
            // accumulated because the awaited words may arrive split over two reads.
            m_server.waitForReadyRead(50);
            output += m_server.readAll();
        }
        // Checked again because the loop also ends when time runs out or the server exits.
        if (output.contains("Server listening on"))
            return true;
    }
    output += m_server.readAll();
    m_error = QStringLiteral("sshd did not start listening: ") + QString::fromLocal8Bit(output);
    stopServer();
    return false;
}

// Writes the known hosts entry and runs sshfs as the current user against m_port, so startServer()
// must have succeeded.
bool LocalSshfs::mount()
{
    // The host key is the test's own, and the system's ssh configuration and
    // known hosts stay out; nothing asks for a password.
    const QString knownHosts = m_keys.filePath(QStringLiteral("known_hosts"));
    // A public key file reads "ssh-ed25519 <key> <comment>"; the first two parts are kept and the
    // comment is dropped. A file that cannot be read gives fewer than two parts and ends in the
    // error below.
    const QList<QByteArray> hostKey =
        readFile(m_keys.filePath(QStringLiteral("host_key.pub"))).split(' ');
    if (hostKey.size() < 2 ||
        !writeFile(knownHosts, "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + hostKey[0] +
                                   ' ' + hostKey[1] + '\n')) {
        m_error = QStringLiteral("cannot write ") + knownHosts;
        return false;
    }
    // Commas separate the options, so the paths put in must hold none. Strict checking makes ssh
    // refuse an unknown host instead of asking, which is why the entry above has to be written
    // first.
    const QString options =
        QStringLiteral("IdentityFile=%1,IdentitiesOnly=yes,StrictHostKeyChecking=yes,"
                       "UserKnownHostsFile=%2,BatchMode=yes,ConnectTimeout=10")
            .arg(m_keys.filePath(QStringLiteral("client_key")), knownHosts);
    // sshfs goes to the background once the folder is mounted.
    const Run mounted =
        run(findProgram(QStringLiteral("sshfs")),
            {userName() + QStringLiteral("@127.0.0.1:") + m_served, m_mountPoint,
             QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-p"),
             QString::number(m_port), QStringLiteral("-o"), options});
    if (!mounted.ok) {
        // Gives sshd a moment to pass on its own account of the failure, which often says more
        // than that of sshfs.
        m_server.waitForReadyRead(100);
        m_error = QStringLiteral("sshfs could not mount the folder: ") + mounted.output +
                  QStringLiteral("; sshd: ") + QString::fromLocal8Bit(m_server.readAll());
        return false;
    }
    return true;
}

// Does nothing unless mount() succeeded. The flag is cleared first, so a second call has no
// effect.
void LocalSshfs::unmount()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    // A program of the test that still holds a file keeps the mount busy:
    // it goes when that file closes.
    if (!run(fusermount(), {QStringLiteral("-u"), m_mountPoint}).ok)
        (void)run(fusermount(), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
}

// Also called when sshd failed to start listening, so the destructor may call it a second time.
void LocalSshfs::stopServer()
{
    stopProcess(m_server, StopTimeoutMs);
}

} // namespace quillery::test
