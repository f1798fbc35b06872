#include "TempDir.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using quillery::test::TempDir;
using quillery::test::XSession;

namespace {

constexpr std::chrono::milliseconds ServerStartTimeout = 10s;
constexpr std::chrono::milliseconds ProgramStartTimeout = 10s;
constexpr std::chrono::milliseconds WindowTimeout = 20s;
constexpr std::chrono::milliseconds ExitTimeout = 20s;
constexpr std::chrono::milliseconds SearchPace = 50ms;
constexpr int KillTimeoutMs = 5000;

const QString EditorName = QStringLiteral("quilledit");
const QString SettingsName = QStringLiteral("quilledit.INI");

// The date between the two depends on the day and the machine's locale.
const QString TitleLead = QStringLiteral("Create Meeting Minutes for ");
const QString TitleTail = QStringLiteral(" - Harnock");

const QByteArray DefaultSettings = "[Options]\r\n"
                                   "Company=Harnock\r\n"
                                   "Custom1Value=Custom1\r\n"
                                   "Custom2Value=Custom2\r\n"
                                   "Custom3Value=Custom3\r\n"
                                   "Custom4Value=Custom4\r\n"
                                   "Custom5Value=Custom5\r\n"
                                   "Custom6Value=Custom6\r\n"
                                   "GoalSales=10,000\r\n"
                                   "GoalProd=13,500\r\n"
                                   "AutoEmail=true\r\n"
                                   "HostAddress=minutes@harnock.example\r\n"
                                   "EmailFrom=minutes@harnock.example\r\n"
                                   "EmailSubject=Minutes Email\r\n";

std::string text(const QString& value)
{
    return value.toStdString();
}

int ms(std::chrono::milliseconds duration)
{
    return static_cast<int>(duration.count());
}

// A program started for a test; killed should the test end before it does,
// so that a failing test leaves nothing running.
class ChildProgram {
public:
    ChildProgram(const QString& path, const QString& folder,
                 const QProcessEnvironment& environment)
    {
        m_process.setProgram(path);
        m_process.setWorkingDirectory(folder);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QIODevice::ReadOnly);
    }

    ~ChildProgram()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(KillTimeoutMs);
    }

    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    QProcess& process() { return m_process; }

    // Everything the program wrote so far, for failure messages.
    std::string output()
    {
        m_output += m_process.readAll();
        return text(QString::fromLocal8Bit(m_output));
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The environment of a desktop session whose only screen is `session`.
QProcessEnvironment environmentOn(const XSession& session)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // ctest puts every test on the offscreen platform; the editor has to pick
    // its platform as it does on a user's desktop.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // A Wayland session around the test run would win over the private server.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.insert(QStringLiteral("DISPLAY"), session.displayName());
    return environment;
}

bool isEditorTitle(const QString& title)
{
    return title.startsWith(TitleLead) && title.endsWith(TitleTail)
           && title.size() > TitleLead.size() + TitleTail.size();
}

struct WindowSearch {
    std::optional<XSession::TopLevelWindow> window;
    // The titles on the screen when the search ended, for failure messages.
    QStringList seen;
};

WindowSearch waitForEditorWindow(const XSession& session, QProcess& editor,
                                 std::chrono::milliseconds timeout)
{
    WindowSearch search;
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        search.seen.clear();
        for (const auto& window : session.topLevelWindows()) {
            search.seen.append(window.title);
            if (isEditorTitle(window.title)) {
                search.window = window;
                return search;
            }
        }
        if (deadline.hasExpired() || editor.state() == QProcess::NotRunning)
            return search;
        // Waiting on the editor paces the search and ends it at once should
        // the editor exit instead of showing its window.
        const auto pause = std::min<qint64>(ms(SearchPace), deadline.remainingTime());
        if (editor.waitForFinished(static_cast<int>(pause)))
            return search;
    }
}

} // namespace

// The first thing a new user may do: start the installed editor and close its
// window with the close box. The editor must come up on a real X display,
// obey the window manager's close request, exit cleanly and leave the default
// options beside the program, with no minutes written.
TEST(EditorEndToEnd, ClosingTheUntouchedWindowLeavesTheDefaultSettings)
{
    const QString installed = QDir(QStringLiteral(QUILLERY_INSTALL_DIR)).filePath(EditorName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable())
        << "no installed editor at " << text(installed)
        << "; run cmake --install <build folder> before the tests";
    if (!XSession::serverInstalled())
        GTEST_SKIP() << "Xvfb is not installed; this test needs it to give the editor a screen";

    // The editor keeps its settings beside itself: a private copy keeps the
    // installed folder untouched and starts from no settings at all.
    const TempDir folder;
    const QString program = folder.file(EditorName);
    ASSERT_TRUE(QFile::copy(installed, program))
        << "cannot copy " << text(installed) << " to " << text(program);

    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    ChildProgram editor(program, folder.path(), environmentOn(session));
    ASSERT_TRUE(editor.process().waitForStarted(ms(ProgramStartTimeout)))
        << "cannot start " << text(program) << ": " << text(editor.process().errorString());

    const WindowSearch search = waitForEditorWindow(session, editor.process(), WindowTimeout);
    ASSERT_TRUE(search.window) << "no window titled \"" << text(TitleLead) << "<date>"
                               << text(TitleTail) << "\" appeared; windows on the screen: ["
                               << text(search.seen.join(QStringLiteral(" | ")))
                               << "]; the editor "
                               << (editor.process().state() == QProcess::NotRunning
                                       ? "exited with code "
                                             + std::to_string(editor.process().exitCode())
                                       : std::string("still runs"))
                               << "; its output: " << editor.output();

    ASSERT_TRUE(session.requestClose(search.window->id))
        << "the editor's window does not take close requests (WM_DELETE_WINDOW)";
    ASSERT_TRUE(editor.process().waitForFinished(ms(ExitTimeout)))
        << "the editor did not exit after its window was closed; output: " << editor.output();
    EXPECT_EQ(QProcess::NormalExit, editor.process().exitStatus())
        << "the editor crashed on close; output: " << editor.output();
    EXPECT_EQ(0, editor.process().exitCode()) << "output: " << editor.output();

    EXPECT_EQ(DefaultSettings.toStdString(),
              quillery::test::readBytes(folder.file(SettingsName)).toStdString());
    const QStringList minutes =
        QDir(folder.path()).entryList({QStringLiteral("*.mnt")}, QDir::Files);
    EXPECT_TRUE(minutes.isEmpty()) << "closing wrote minutes nobody asked for: "
                                   << text(minutes.join(QStringLiteral(", ")));
}
