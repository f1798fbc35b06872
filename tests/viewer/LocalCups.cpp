/*
 * Runs a cupsd of its own from two configuration files written into a given folder, and drives it
 * with the CUPS command line tools. The constructor looks for the tools, starts the scheduler and
 * only then points CUPS_SERVER and libcups at its socket; the destructor undoes this. Tool calls
 * go through run(), which directs the child process to the same socket and keeps the reason of a
 * failure in m_error. Adding a queue needs a running scheduler, so callers ask isRunning() first.
 */
#include "LocalCups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#if defined(QUILLERY_HAVE_CUPS)
#include <cups/cups.h>
#endif

namespace quillery::test {

namespace {

constexpr int ToolTimeoutMs = 10'000;
// Applied twice in start(), to launching cupsd and to waiting for its answer, so a failing start
// can take 20 seconds and a last lpstat call on top.
constexpr int StartTimeoutMs = 10'000;

const QStringList& toolFolders()
{
    static const QStringList folders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")};
    return folders;
}

QString findTool(const QString& name)
{
    // Only these two folders are searched, not PATH, which often lacks /usr/sbin for an ordinary
    // user.
    return QStandardPaths::findExecutable(name, toolFolders());
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The flush makes a failed write show up here; otherwise buffered bytes would go out at close,
    // where the result is lost.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// clang-format off
QByteArray schedulerConfiguration(const QString& socket)
{
    // No authentication and no sharing: whoever reaches the private socket
    // may add and change queues.
    return "Listen " + QFile::encodeName(socket) + "\n"
           "LogLevel warn\n"
           "FileDevice Yes\n"
           "Browsing No\n"
           "WebInterface No\n"
           "DefaultAuthType None\n"
           "<Location />\n"
           "  Order allow,deny\n"
           "  Allow all\n"
           "</Location>\n"
           "<Policy default>\n"
           "  <Limit All>\n"
           "    Order deny,allow\n"
           "  </Limit>\n"
           "</Policy>\n";
}

// The folders named here are the ones that start() creates, and jobDocuments() reads the spool
// among them, so a name has to change in all three places.
QByteArray filesConfiguration(const QString& folder)
{
    const QByteArray f = QFile::encodeName(folder);
    return "ServerRoot " + f + "\n"
           "RequestRoot " + f + "/spool\n"
           "CacheDir " + f + "/cache\n"
           "StateDir " + f + "/state\n"
           "TempDir " + f + "/tmp\n"
           "ErrorLog " + f + "/log/error_log\n"
           "AccessLog " + f + "/log/access_log\n"
           "PageLog " + f + "/log/page_log\n"
           "Printcap " + f + "/printcap\n";
}
// clang-format on

} // namespace

LocalCups::LocalCups(const QString& folder)
    : m_folder(folder)
    , m_socket(folder + QStringLiteral("/cups.sock"))
{
#if defined(QUILLERY_HAVE_CUPS)
    for (const char* tool :
         {"cupsd", "lpadmin", "cupsaccept", "cupsreject", "cupsdisable", "lpstat"}) {
        if (findTool(QLatin1String(tool)).isEmpty()) {
            m_error = QStringLiteral("%1 is not installed (Debian's cups-daemon and cups-client, "
                                     "which scripts/setup.sh installs)")
                          .arg(QLatin1String(tool));
            return;
        }
    }
    m_running = start();
    if (!m_running) {
        // A cupsd that was launched but never answered may still be running. stop() leaves m_error
        // alone, so the reason from start() survives.
        stop();
        return;
    }
    // libcups reads CUPS_SERVER once per thread and keeps the answer, so a
    // thread that asked for printers already is pointed here directly.
    m_previousServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(m_socket));
    cupsSetServer(QFile::encodeName(m_socket).constData());
#else
    m_error = QStringLiteral("printing here does not go through CUPS");
#endif
}

LocalCups::~LocalCups()
{
#if defined(QUILLERY_HAVE_CUPS)
    // True only if the constructor got as far as redirecting CUPS. An unset variable and an empty
    // one are both saved as an empty array, and both end up unset.
    if (m_running) {
        if (m_previousServer.isEmpty())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_previousServer);
        cupsSetServer(nullptr);
    }
#endif
    stop();
}

bool LocalCups::start()
{
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub));
    const QString config = m_folder + QStringLiteral("/cupsd.conf");
    const QString files = m_folder + QStringLiteral("/cups-files.conf");
    if (!writeFile(config, schedulerConfiguration(m_socket)) ||
        !writeFile(files, filesConfiguration(m_folder))) {
        m_error = QStringLiteral("cannot write the CUPS configuration in ") + m_folder;
        return false;
    }

    // In the foreground (-f) so that the scheduler is our child and ends
    // with us.
    m_cupsd.setProgram(findTool(QStringLiteral("cupsd")));
    m_cupsd.setArguments(
        {QStringLiteral("-f"), QStringLiteral("-c"), config, QStringLiteral("-s"), files});
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start();
    if (!m_cupsd.waitForStarted(StartTimeoutMs)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return false;
    }
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        // A socket file alone does not prove that requests are served, so lpstat has to succeed
        // through it as well.
        if (QFile::exists(m_socket) && run(QStringLiteral("lpstat"), {QStringLiteral("-r")})) {
            // Earlier rounds may have left an lpstat failure here.
            m_error.clear();
            return true;
        }
        // This paces the loop and also ends it early when cupsd exits, instead of waiting for the
        // deadline.
        if (m_cupsd.waitForFinished(20))
            break;
    }
    // The merged output holds what cupsd printed itself, the log what it reported there; a log
    // that cannot be opened adds nothing.
    QFile log(m_folder + QStringLiteral("/log/error_log"));
    m_error =
        QStringLiteral("cupsd did not start listening: ") +
        QString::fromLocal8Bit(m_cupsd.readAll() +
                               (log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray()));
    return false;
}

void LocalCups::stop()
{
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(5000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
}

bool LocalCups::run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child explicitly, because start() calls this before the constructor has changed
    // the program's own environment.
    environment.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(findTool(tool), arguments);
    const bool finished = process.waitForFinished(ToolTimeoutMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // This also covers a tool that could not be launched, for which kill() does nothing.
    if (!finished)
        process.kill();
    m_error = QStringLiteral("%1 %2 failed: %3")
                  .arg(tool, arguments.join(QLatin1Char(' ')),
                       QString::fromLocal8Bit(process.readAll()).trimmed());
    return false;
}

// The queue has to exist before it can be stopped, and it is stopped before it is opened to jobs.
// The first failing step ends the chain and leaves its message in m_error.
bool LocalCups::addQueue(const QString& name)
{
    // A queue without a driver on a file device: the job's document is kept
    // as the program sent it.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                           QStringLiteral("file:///dev/null")}) &&
           run(QStringLiteral("cupsdisable"), {name}) && setAccepting(name, true);
}

bool LocalCups::setAccepting(const QString& name, bool accepting)
{
    return run(accepting ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {name});
}

QStringList LocalCups::jobDocuments() const
{
    // The scheduler keeps a job's documents in its spool as d<job>-<number>.
    const QDir spool(m_folder + QStringLiteral("/spool"));
    QStringList documents;
    // Sorting by name gives the order of the jobs because CUPS pads their numbers with zeros:
    // d00001-001 comes before d00002-001.
    for (const QString& name : spool.entryList({QStringLiteral("d*")}, QDir::Files, QDir::Name))
        documents.append(spool.filePath(name));
    return documents;
}

} // namespace quillery::test
