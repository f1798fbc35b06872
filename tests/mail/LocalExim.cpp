/*
 * Runs a throwaway exim on a free loopback port and hands back the messages it delivers.
 * Construction prepares the folder, writes a configuration, starts the daemon and waits until its
 * log says that it listens; the port is recorded and the error cleared only at that point. The
 * configuration accepts every recipient and delivers into a single maildir, which
 * waitForMessages() polls and clearMessages() empties. Two free functions then take a stored
 * message apart, relying on the bare LF line ends of the maildir files.
 */
#include "LocalExim.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace quillery::test {

namespace {

// Open is 0755, enough for exim's user to enter and read a folder; Shared is 0777, for the folders
// in which it has to create files.
constexpr QFile::Permissions Open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions Shared = Open | QFile::WriteGroup | QFile::WriteOther;

quint16 freeLoopbackPort()
{
    // Port 0 lets the system choose a free one. The probe's destructor releases it on return, so
    // that exim can bind it. The result is 0 if listening failed.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Exim never delivers as root; as root it delivers as its own user, and
// otherwise as whoever runs the tests.
QByteArray deliveryUser()
{
    if (::geteuid() == 0)
        return "Debian-exim";
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? QByteArray(user->pw_name) : QByteArray();
}

QByteArray configuration(const QString& folder, quint16 port)
{
    // Exim fills the %s of the log path with the kind of log, which yields the mainlog and
    // paniclog that start() reads. With daemon_startup_retries = 0 a taken port fails at once, so
    // that the constructor can move on to another. The empty host_lookup and rfc1413_hosts spare
    // each connection a name lookup and an ident call.
    const QByteArray f = QFile::encodeName(folder);
    return "primary_hostname = quillery.test\n"
           "daemon_smtp_ports = " + QByteArray::number(port) + "\n"
           "local_interfaces = 127.0.0.1\n"
           "daemon_startup_retries = 0\n"
           "spool_directory = " + f + "/spool\n"
           "log_file_path = " + f + "/log/%slog\n"
           "pid_file_path = " + f + "/exim.pid\n"
           "message_size_limit = 0\n"
           "keep_environment =\n"
           "tls_advertise_hosts =\n"
           "host_lookup =\n"
           "rfc1413_hosts =\n"
           "acl_smtp_rcpt = accept_all\n"
           "begin acl\n"
           "accept_all:\n"
           "  accept\n"
           "begin routers\n"
           "everyone:\n"
           "  driver = accept\n"
           "  transport = to_maildir\n"
           "begin transports\n"
           "to_maildir:\n"
           "  driver = appendfile\n"
           "  directory = " + f + "/maildir\n"
           "  maildir_format\n"
           "  create_directory\n"
           "  mode = 0644\n"
           "  user = " + deliveryUser() + "\n"
           "begin retry\n"
           "* * F,1m,1m\n";
}

QByteArray readFile(const QString& path)
{
    // A missing file reads as empty, so start() can poll the log before exim has created it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

LocalExim::LocalExim(const QString& folder)
    : m_folder(folder)
{
    // The folders are named because /usr/sbin is often not on an ordinary user's PATH.
    const QString exim = QStandardPaths::findExecutable(
        QStringLiteral("exim4"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (exim.isEmpty()) {
        m_error = QStringLiteral("exim4 is not installed (Debian's exim4-daemon-light, which "
                                 "scripts/setup.sh installs)");
        return;
    }
    m_exim.setProgram(exim);
    m_exim.setProcessChannelMode(QProcess::MergedChannels);

    // Exim works as its own user once started: it must reach the folder and
    // write its spool, log and maildir.
    QFile::setPermissions(folder, Open);
    for (const char* sub : {"spool", "log", "maildir"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        QFile::setPermissions(path, Shared);
    }
    // The port is free when asked for but may be taken before exim binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt asks for a new port. After the third failure m_error holds the reason of
        // the last one.
        if (start(freeLoopbackPort()))
            return;
    }
}

LocalExim::~LocalExim()
{
    stop();
}

bool LocalExim::start(quint16 port)
{
    const QString config = m_folder + QStringLiteral("/exim.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(configuration(m_folder, port)) < 0) {
        m_error = QStringLiteral("cannot write the exim configuration");
        return false;
    }
    file.close();
    // Mode 0644: exim must be able to read the file as its own user, but nobody except the owner
    // may change it.
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                      | QFile::ReadOther);
    const QString mainLog = m_folder + QStringLiteral("/log/mainlog");
    // A log left by an earlier attempt could already hold the line waited for below and make a
    // daemon that is not listening look ready.
    QFile::remove(mainLog);

    // In the foreground (-bdf) so that the daemon is our child and ends with
    // us; -odi delivers each message in the process that received it.
    m_exim.setArguments(
        {QStringLiteral("-C"), config, QStringLiteral("-bdf"), QStringLiteral("-odi")});
    m_exim.start();
    if (!m_exim.waitForStarted(5000)) {
        m_error = QStringLiteral("exim4 did not start: ") + m_exim.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        if (readFile(mainLog).contains("listening for SMTP on")) {
            m_port = port;
            m_error.clear();
            return true;
        }
        // Serves as the 20 ms pause between looks at the log, and ends the wait early when exim
        // exits, for instance because the port was taken.
        if (m_exim.waitForFinished(20))
            break;
    }
    m_error = QStringLiteral("exim4 did not start listening: ")
        + QString::fromLocal8Bit(m_exim.readAll() + readFile(mainLog)
                                 + readFile(m_folder + QStringLiteral("/log/paniclog")));
    // After a timeout the daemon may still be running, and m_exim cannot be started again for the
    // next attempt until it has ended.
    stop();
    return false;
}

void LocalExim::stop()
{
    if (m_exim.state() == QProcess::NotRunning)
        return;
    // Asks first and allows five seconds, then kills.
    m_exim.terminate();
    if (!m_exim.waitForFinished(5000)) {
        m_exim.kill();
        m_exim.waitForFinished(2000);
    }
}

QByteArrayList LocalExim::waitForMessages(int count, std::chrono::milliseconds limit) const
{
    // A maildir delivery is written under tmp and renamed into new when done, so a file seen here
    // is complete.
    const QDir arrived(m_folder + QStringLiteral("/maildir/new"));
    const QDeadlineTimer deadline(limit);
    QStringList names;
    for (;;) {
        names = arrived.entryList(QDir::Files, QDir::Name);
        // The folder is read before the clock is checked, so even a limit of zero looks once. At
        // the deadline the caller gets whatever has arrived, perhaps fewer than `count`.
        if (names.size() >= count || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    QByteArrayList messages;
    for (const QString& name : std::as_const(names))
        messages.append(readFile(arrived.filePath(name)));
    return messages;
}

void LocalExim::clearMessages() const
{
    QDir arrived(m_folder + QStringLiteral("/maildir/new"));
    for (const QString& name : arrived.entryList(QDir::Files))
        arrived.remove(name);
}

QByteArray messageBody(const QByteArray& stored)
{
    // The first empty line parts header and body. In "A: 1\n\nHi\n" it is found at 4, and the body
    // is what starts at 6, "Hi\n". Without an empty line the body is empty.
    const qsizetype end = stored.indexOf("\n\n");
    return end < 0 ? QByteArray() : stored.mid(end + 2);
}

QByteArray messageHeader(const QByteArray& stored, const QByteArray& name)
{
    const qsizetype end = stored.indexOf("\n\n");
    // Names are compared in lower case, but the value is cut from the line as stored. The first
    // match wins, and of a folded header only its first line is returned.
    const QByteArray prefix = name.toLower() + ": ";
    for (const QByteArray& line : stored.left(end < 0 ? stored.size() : end).split('\n')) {
        if (line.toLower().startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace quillery::test
