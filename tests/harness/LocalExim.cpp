/*
 * Writes an exim configuration into a folder, runs exim4 on it as a child process and reads back
 * the mail stored there. The constructor prepares the folder, then calls start() with newly probed
 * ports up to three times; start() launches the daemon and watches its main log until it listens.
 * An empty m_error stands for a running server, so a successful start clears what a failed attempt
 * left. Messages pass through the file system: exim writes them into maildir/new, where
 * waitForMessages() finds them and clearMessages() deletes them. messageBody() and messageHeader()
 * take a stored message apart.
 */
#include "LocalExim.h"

#include "ProcessStop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

namespace quillery::test {

namespace {

// Mode 0755: exim's own user can enter the folder and read it, but writes only in the subfolders
// opened with Shared (0777).
constexpr QFile::Permissions Open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
constexpr QFile::Permissions Shared = Open | QFile::WriteGroup | QFile::WriteOther;

// `count` different ports, each free when asked for.
QList<quint16> freeLoopbackPorts(int count)
{
    // The probes keep listening until the function returns, so the system cannot hand out one port
    // twice. Their destruction then frees the ports for exim.
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<QTcpServer>());
        // Port 0 asks the system to pick a free port; a 0 in the result marks a probe that could
        // not listen.
        ports.append(probes.back()->listen(QHostAddress::LocalHost, 0) ? probes.back()->serverPort()
                                                                       : quint16(0));
    }
    return ports;
}

// Exim never delivers as root; as root it delivers as its own user, and
// otherwise as whoever runs the tests.
QByteArray deliveryUser()
{
    if (::geteuid() == 0)
        return "Debian-exim";
    // getpwuid() returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a QByteArray here.
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? QByteArray(user->pw_name) : QByteArray();
}

// The sign-in of `options`' account by `mechanism`, offered inside TLS only,
// as servers on the open network do.
QByteArray authenticator(const EximOptions& options, const QByteArray& mechanism)
{
    const QByteArray name = mechanism.toLower();
    // The comparison is exact: any name other than "PLAIN" gets the variables and prompts of
    // LOGIN.
    const bool plain = mechanism == "PLAIN";
    // PLAIN brings the identity to act for, the user and the password at
    // once; LOGIN asks for the user, then the password.
    const QByteArray user = plain ? "$auth2" : "$auth1";
    const QByteArray password = plain ? "$auth3" : "$auth2";
    // A single colon separates items in an exim list and a doubled one is a literal colon. LOGIN
    // thus gets the two prompts "Username:" and "Password:", while PLAIN gets one empty prompt.
    const QByteArray prompts = plain ? ":" : "Username:: : Password::";
    // For PLAIN with user "anna" and password "pw1" the condition becomes ${if and
    // {{eq{$auth2}{anna}}{eq{$auth3}{pw1}}}}. User and password go in unescaped, so a "$" or a
    // brace in them would be read as exim syntax. server_set_id fills $authenticated_id, which the
    // session ACL in configuration() writes into the X-Test-Session header.
    return name +
           ":\n"
           "  driver = plaintext\n"
           "  public_name = " +
           mechanism +
           "\n"
           "  server_prompts = " +
           prompts +
           "\n"
           "  server_condition = ${if and {{eq{" +
           user + "}{" + options.user +
           "}}"
           "{eq{" +
           password + "}{" + options.password +
           "}}}}\n"
           "  server_set_id = " +
           user +
           "\n"
           "  server_advertise_condition = ${if def:tls_in_cipher}\n";
}

// Builds the whole configuration as text; a `tlsPort` of 0 means a server without TLS. The main
// options must come first, since a "begin" line ends them and opens a named section.
QByteArray configuration(const QString& folder, quint16 port, quint16 tlsPort,
                         const EximOptions& options)
{
    const QByteArray f = QFile::encodeName(folder);
    const bool tls = tlsPort != 0;
    // Ports 2525 and 4650 give "daemon_smtp_ports = 2525 : 4650". With no startup retries exim
    // gives up at once when a port is taken, which lets the constructor move on to other ports.
    // Exim replaces the %s in the log path by the kind of log, which yields the log/mainlog and
    // log/paniclog that start() reads.
    QByteArray config = "primary_hostname = quillery.test\n"
                        "daemon_smtp_ports = " +
                        QByteArray::number(port) +
                        (tls ? " : " + QByteArray::number(tlsPort) : QByteArray()) +
                        "\n"
                        "local_interfaces = 127.0.0.1\n"
                        "daemon_startup_retries = 0\n"
                        "spool_directory = " +
                        f +
                        "/spool\n"
                        "log_file_path = " +
                        f +
                        "/log/%slog\n"
                        "pid_file_path = " +
                        f +
                        "/exim.pid\n"
                        "message_size_limit = 0\n"
                        "keep_environment =\n";
    if (tls) {
        // Both ports need naming: daemon_smtp_ports makes exim listen on the TLS port, and
        // tls_on_connect_ports makes it start TLS there without waiting for STARTTLS.
        config += "tls_advertise_hosts = *\n"
                  "tls_certificate = " +
                  f +
                  "/server.crt\n"
                  "tls_privatekey = " +
                  f +
                  "/server.key\n"
                  "tls_on_connect_ports = " +
                  QByteArray::number(tlsPort) + "\n";
    } else {
        config += "tls_advertise_hosts =\n";
    }
    // requireSignIn is true by default, so it counts only along with a user; without an account no
    // client could meet the demand.
    const bool signInRequired = !options.user.isEmpty() && options.requireSignIn;
    // The empty host_lookup and rfc1413_hosts spare a connection the reverse DNS and ident
    // queries, which could delay it. Both conditions under "accept" must hold, or the recipient
    // falls through to "deny". The data ACL adds its header before it accepts, so the header is
    // part of the stored file. Mode 0644 lets the tests read files that belong to another user.
    config += "host_lookup =\n"
              "rfc1413_hosts =\n"
              "acl_smtp_rcpt = recipients\n"
              "acl_smtp_data = session\n"
              "begin acl\n"
              "recipients:\n" +
              QByteArray(signInRequired ? "  accept encrypted = *\n"
                                          "         authenticated = *\n"
                                          "  deny message = sign in over TLS first\n"
                                        : "  accept\n") +
              "session:\n"
              "  warn add_header = X-Test-Session: auth=$sender_host_authenticated "
              "id=$authenticated_id tls=$tls_in_cipher\n"
              "  accept\n"
              "begin routers\n"
              "everyone:\n"
              "  driver = accept\n"
              "  transport = to_maildir\n"
              "begin transports\n"
              "to_maildir:\n"
              "  driver = appendfile\n"
              "  directory = " +
              f +
              "/maildir\n"
              "  maildir_format\n"
              "  create_directory\n"
              "  mode = 0644\n"
              "  user = " +
              deliveryUser() +
              "\n"
              "begin retry\n"
              "* * F,1m,1m\n";
    // Without an account the section is left out, so the server offers no AUTH.
    if (!options.user.isEmpty()) {
        config += "begin authenticators\n";
        for (const QByteArray& mechanism : options.mechanisms)
            config += authenticator(options, mechanism);
    }
    return config;
}

// A file that is missing or cannot be opened reads as empty. start() relies on this while it polls
// for a log that exim has yet to create.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each early return leaves its reason in m_error, and exim is not started.
LocalExim::LocalExim(const QString& folder, EximOptions options)
    : m_folder(folder)
    , m_options(std::move(options))
{
    // With a list of folders given, findExecutable() searches those instead of PATH, which for an
    // ordinary user may lack /usr/sbin.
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
        // The mode is set separately because the umask limits what mkpath() creates.
        QFile::setPermissions(path, Shared);
    }
    // Exim reads the certificate and key as its own user.
    const bool tls = !m_options.certificateFile.isEmpty();
    if (tls) {
        const std::pair<QString, QString> files[] = {
            {m_options.certificateFile, QStringLiteral("server.crt")},
            {m_options.keyFile, QStringLiteral("server.key")}};
        for (const auto& [from, to] : files) {
            const QString target = folder + QLatin1Char('/') + to;
            // QFile::copy() refuses to overwrite, so a copy from an earlier instance in the same
            // folder has to go first.
            QFile::remove(target);
            if (!QFile::copy(from, target)) {
                m_error = QStringLiteral("cannot copy ") + from;
                return;
            }
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther);
        }
    }
    // The port is free when asked for but may be taken before exim binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt probes anew, so a port lost to another program is not simply tried again.
        // After three failures the last attempt's m_error stays.
        const QList<quint16> ports = freeLoopbackPorts(tls ? 2 : 1);
        if (start(ports[0], tls ? ports[1] : 0))
            return;
    }
}

LocalExim::~LocalExim()
{
    stop();
}

// Makes one attempt on the given ports. On success it records them and clears m_error; on failure
// it sets m_error, leaving the stored ports as they were.
bool LocalExim::start(quint16 port, quint16 tlsPort)
{
    const QString config = m_folder + QStringLiteral("/exim.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(configuration(m_folder, port, tlsPort, m_options)) < 0) {
        m_error = QStringLiteral("cannot write the exim configuration");
        return false;
    }
    // QFile buffers what is written; closing hands it to the system before exim opens the file.
    file.close();
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    const QString mainLog = m_folder + QStringLiteral("/log/mainlog");
    // A log left by an earlier run in this folder could already hold the "listening" line and pass
    // for a started server.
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
            m_tlsPort = tlsPort;
            m_error.clear();
            return true;
        }
        // Serves as the pause between two looks at the log and as the check for an early end: it
        // returns true once exim has exited, so a failed bind does not use up the ten seconds.
        if (m_exim.waitForFinished(20))
            break;
    }
    m_error = QStringLiteral("exim4 did not start listening: ") +
              QString::fromLocal8Bit(m_exim.readAll() + readFile(mainLog) +
                                     readFile(m_folder + QStringLiteral("/log/paniclog")));
    // The QProcess must be idle before the next attempt can start it again.
    stop();
    return false;
}

void LocalExim::stop()
{
    stopProcess(m_exim);
}

// May return more than `count` messages when further ones have arrived, so a caller who expects an
// exact number has to check the size.
QByteArrayList LocalExim::waitForMessages(int count, std::chrono::milliseconds limit) const
{
    const QDir arrived(m_folder + QStringLiteral("/maildir/new"));
    const QDeadlineTimer deadline(limit);
    QStringList names;
    for (;;) {
        // The listing comes before the deadline check, so even a limit of 0 gets one look. A
        // maildir writer finishes a file in "tmp" before moving it to "new", hence the files
        // listed here are complete.
        names = arrived.entryList(QDir::Files, QDir::Name);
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

// The lines {"a", "b"} end the body as "a\nb\n"; an empty list leaves just the fixed text and its
// closing empty line.
QByteArray storedMinutesBody(const QString& minutesPath, const QByteArrayList& fileLines)
{
    QByteArray body = "This message is auto-generated by the Quillery Application (v 2.1)\n"
                      "The file: " +
                      minutesPath.toLocal8Bit() +
                      "  is being sent.\n"
                      "This information is confidential.\n\n";
    for (const QByteArray& line : fileLines)
        body += line + '\n';
    return body;
}

QByteArray messageBody(const QByteArray& stored)
{
    // In "A: 1\n\nhi\n" the empty line is found at 4, so the body starts at 6 and is "hi\n". A
    // message without an empty line has no body.
    const qsizetype end = stored.indexOf("\n\n");
    return end < 0 ? QByteArray() : stored.mid(end + 2);
}

// Looks at the header part alone, so a body line of the same form cannot match. Names are compared
// without regard to case, while the value keeps its own. The first field of that name wins.
QByteArray messageHeader(const QByteArray& stored, const QByteArray& name)
{
    const qsizetype end = stored.indexOf("\n\n");
    const QByteArray prefix = name.toLower() + ": ";
    const QByteArrayList lines = stored.left(end < 0 ? stored.size() : end).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].toLower().startsWith(prefix))
            continue;
        // A folded field goes on in the lines that begin with a blank.
        QByteArray value = lines[i].mid(prefix.size());
        // The line break goes but the leading blank stays as separator: "Subject: one" followed by
        // " two" gives "one two".
        while (i + 1 < lines.size() &&
               (lines[i + 1].startsWith(' ') || lines[i + 1].startsWith('\t')))
            value += lines[++i];
        return value;
    }
    return {};
}

} // namespace quillery::test
