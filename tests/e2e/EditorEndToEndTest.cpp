#include "ChildProgram.h"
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
using namespace quillery::test;

namespace {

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

bool isEditorTitle(const QString& title)
{
    return title.startsWith(TitleLead) && title.endsWith(TitleTail) &&
           title.size() > TitleLead.size() + TitleTail.size();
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
                               << text(search.seen.join(QStringLiteral(" | "))) << "]; the editor "
                               << (editor.process().state() == QProcess::NotRunning
                                       ? "exited with code " +
                                             std::to_string(editor.process().exitCode())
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
    EXPECT_TRUE(minutes.isEmpty())
        << "closing wrote minutes nobody asked for: " << text(minutes.join(QStringLiteral(", ")));
}
