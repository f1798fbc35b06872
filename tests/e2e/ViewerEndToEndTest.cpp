#include "TempDir.h"
#include "ChildProgram.h"
#include "XSession.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using namespace quillery::test;

namespace {

constexpr int ToolTimeoutMs = 10000;

const QString ViewerName = QStringLiteral("quillview");
const QString EditorName = QStringLiteral("quilledit");
const QString EditorSettingsName = QStringLiteral("quilledit.INI");
const QString EditorTitleLead = QStringLiteral("Create Meeting Minutes for ");
// The middle of the editor's "Quit/Save" button in its window: the button's
// designed place on the Details page below the page control's tabs.
const QPoint QuitSaveCentre(484, 421);
const QString MainTitleLead = QStringLiteral("Meeting Minutes for ");
const QString ChooserTitle = QStringLiteral("Select Minutes File");
const QString CommentTitle = QStringLiteral("Add Comment");

// A day's minutes in the editor's layout, as its "Quit/Save" leaves them.
const QByteArray EditorsMinutes = "Meeting Minutes for Harnock\r\n"
                                  "=====================================================\r\n"
                                  "\r\n"
                                  "Date: Tuesday, March 12, 2002\r\n"
                                  "Time: 8:15:02 AM\r\n"
                                  "\r\n"
                                  "Topics: Line 3 changeover\r\n"
                                  "\r\n"
                                  "Attendees: Operations\r\n"
                                  "\r\n"
                                  "Comments: 112\r\n"
                                  "\r\n"
                                  "Customer Complaints: None\r\n"
                                  "\r\n"
                                  "Oldest Past Due: Order 4471 late\r\n"
                                  "\r\n"
                                  "\r\n"
                                  "\r\n"
                                  "======================\r\n"
                                  "     Goals/Actual\r\n"
                                  "======================\r\n"
                                  "Sales Goal:     10,000\r\n"
                                  "Sales Actual:   9,850\r\n"
                                  "Production Goal:           13,500\r\n"
                                  "Production Actual:         13,720\r\n"
                                  "\r\n"
                                  "========================\r\n"
                                  "Meeting Attendee Details\r\n"
                                  "========================\r\n"
                                  "\r\n"
                                  "- Operations-\r\n"
                                  "===============\r\n"
                                  "Reviewed schedule.\r\n"
                                  "\r\n"
                                  "Health and Saftey Issues\r\n"
                                  "============================\r\n"
                                  "Wet floor near dock.\r\n"
                                  "\r\n"
                                  "Comments/Suggetions/Opinions\r\n"
                                  "============================\r\n";

// The user at the keyboard and the mouse: xdotool on the private server. No window
// manager runs there, so a window gets the keyboard by being focused.
class UserInput {
public:
    explicit UserInput(const XSession& session)
        : m_environment(environmentOn(session))
    {
    }

    [[nodiscard]] static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    bool focus(XSession::WindowId window) const
    {
        return run(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }
    bool key(const QString& name) const { return run({QStringLiteral("key"), name}); }
    // A click of the left button at `at` in `window`.
    bool click(XSession::WindowId window, QPoint at) const
    {
        return run({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QStringLiteral("--window"), QString::number(window), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    bool type(const QString& characters) const
    {
        return run(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), characters});
    }

private:
    bool run(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(ToolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    QProcessEnvironment m_environment;
};

// Waits until `condition` holds or the viewer exits or the time is up.
bool waitFor(QProcess& viewer, std::chrono::milliseconds timeout,
             const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired() || viewer.state() == QProcess::NotRunning)
            return false;
        viewer.waitForFinished(
            static_cast<int>(std::min<qint64>(ms(SearchPace), deadline.remainingTime())));
    }
}

std::optional<XSession::TopLevelWindow>
windowTitled(const XSession& session, const std::function<bool(const QString&)>& matches)
{
    for (const auto& window : session.topLevelWindows()) {
        if (matches(window.title))
            return window;
    }
    return std::nullopt;
}

QString titles(const XSession& session)
{
    QStringList seen;
    for (const auto& window : session.topLevelWindows())
        seen.append(window.title);
    return seen.join(QStringLiteral(" | "));
}

// The reader's part: the installed viewer, copied into `folder` as
// `program`, starts on the session's screen; "Today" in its chooser loads
// today's file, a character typed into the view opens the comment window,
// "Done" appends the comment, and the close box ends the program.
void commentThroughTheViewer(const XSession& session, const QString& program, const QString& folder)
{
    const UserInput user(session);
    ChildProgram viewer(program, folder, environmentOn(session));
    ASSERT_TRUE(viewer.process().waitForStarted(ms(ProgramStartTimeout)))
        << "cannot start " << text(program) << ": " << text(viewer.process().errorString());

    std::optional<XSession::TopLevelWindow> main;
    std::optional<XSession::TopLevelWindow> chooser;
    ASSERT_TRUE(waitFor(
        viewer.process(), WindowTimeout,
        [&] {
            main = windowTitled(session, [](const QString& t) {
                return t.startsWith(MainTitleLead) && t.size() > MainTitleLead.size();
            });
            chooser = windowTitled(session, [](const QString& t) { return t == ChooserTitle; });
            return main && chooser;
        }))
        << "windows on the screen: [" << text(titles(session)) << "]; output: " << viewer.output();

    // "OK" has the focus in the chooser, with "Today" selected.
    ASSERT_TRUE(user.focus(chooser->id));
    ASSERT_TRUE(user.key(QStringLiteral("space")));
    ASSERT_TRUE(waitFor(
        viewer.process(), WindowTimeout,
        [&] { return !windowTitled(session, [](const QString& t) { return t == ChooserTitle; }); }))
        << "the chooser stayed open; windows: [" << text(titles(session)) << "]";

    // Typing into the view starts the comment with that character.
    ASSERT_TRUE(user.focus(main->id));
    ASSERT_TRUE(user.type(QStringLiteral("P")));
    std::optional<XSession::TopLevelWindow> comment;
    ASSERT_TRUE(waitFor(viewer.process(), WindowTimeout,
                        [&] {
                            comment = windowTitled(
                                session, [](const QString& t) { return t == CommentTitle; });
                            return comment.has_value();
                        }))
        << "no comment window; windows: [" << text(titles(session))
        << "]; output: " << viewer.output();
    ASSERT_TRUE(user.focus(comment->id));
    ASSERT_TRUE(user.type(QStringLiteral("lease check press 2.")));
    ASSERT_TRUE(user.key(QStringLiteral("Tab")));
    ASSERT_TRUE(user.key(QStringLiteral("space")));
    ASSERT_TRUE(waitFor(
        viewer.process(), WindowTimeout,
        [&] { return !windowTitled(session, [](const QString& t) { return t == CommentTitle; }); }))
        << "the comment window stayed open; output: " << viewer.output();

    ASSERT_TRUE(session.requestClose(main->id));
    ASSERT_TRUE(viewer.process().waitForFinished(ms(ExitTimeout)))
        << "the viewer did not exit after its window was closed; output: " << viewer.output();
    EXPECT_EQ(QProcess::NormalExit, viewer.process().exitStatus()) << viewer.output();
    EXPECT_EQ(0, viewer.process().exitCode()) << viewer.output();
}

// What the tests need, or the reason to skip.
std::optional<std::string> missingTools()
{
    if (!XSession::serverInstalled())
        return "Xvfb is not installed; this test needs it to give the programs a screen";
    if (!UserInput::installed())
        return "xdotool is not installed; this test needs it to type into the programs";
    return std::nullopt;
}

QString installedProgram(const QString& name)
{
    return QDir(QStringLiteral(QUILLERY_INSTALL_DIR)).filePath(name);
}

QString todaysName()
{
    return QDate::currentDate().toString(QStringLiteral("MMddyy")) + QStringLiteral(".mnt");
}

} // namespace

// A file in the editor's layout lies in the viewer's folder; the viewer
// appends a comment to it. The file then holds its bytes followed by exactly
// the comment block, and the viewer leaves no other file behind.
TEST(ViewerEndToEnd, AReaderAppendsACommentToTodaysMinutes)
{
    const QString installed = installedProgram(ViewerName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable())
        << "no installed viewer at " << text(installed)
        << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools())
        GTEST_SKIP() << *missing;

    // The viewer lists the folder it lies in: a private copy beside the file.
    const TempDir folder;
    const QString program = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installed, program));
    const QString minutes = folder.write(todaysName(), EditorsMinutes);

    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());
    commentThroughTheViewer(session, program, folder.path());
    if (HasFatalFailure())
        return;

    EXPECT_EQ(quillery::test::readBytes(minutes).toStdString(),
              (EditorsMinutes + "\r\nPlease check press 2.\r\n").toStdString());
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{todaysName(), ViewerName})) << "the viewer creates no file";
}

// The two programs installed side by side: the keeper's "Quit/Save" writes
// the day's file, a reader comments on it in the viewer, and the file holds
// the editor's bytes followed by exactly the comment block.
TEST(ViewerEndToEnd, AReaderCommentsOnTheMinutesTheEditorWrote)
{
    const QString installedEditor = installedProgram(EditorName);
    const QString installedViewer = installedProgram(ViewerName);
    for (const QString& installed : {installedEditor, installedViewer})
        ASSERT_TRUE(QFileInfo(installed).isExecutable())
            << "no installed program at " << text(installed)
            << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools())
        GTEST_SKIP() << *missing;

    const TempDir folder;
    const QString editorProgram = folder.file(EditorName);
    const QString viewerProgram = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installedEditor, editorProgram));
    ASSERT_TRUE(QFile::copy(installedViewer, viewerProgram));
    // No automatic e-mail: the save writes the file and nothing leaves the machine.
    folder.write(EditorSettingsName, "[Options]\r\nAutoEmail=false\r\n");

    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    {
        ChildProgram editor(editorProgram, folder.path(), environmentOn(session));
        ASSERT_TRUE(editor.process().waitForStarted(ms(ProgramStartTimeout)))
            << "cannot start " << text(editorProgram) << ": "
            << text(editor.process().errorString());
        std::optional<XSession::TopLevelWindow> window;
        ASSERT_TRUE(waitFor(editor.process(), WindowTimeout,
                            [&] {
                                window = windowTitled(session, [](const QString& t) {
                                    return t.startsWith(EditorTitleLead);
                                });
                                return window.has_value();
                            }))
            << "windows on the screen: [" << text(titles(session))
            << "]; output: " << editor.output();

        // A click on "Quit/Save", at its designed place on the Details page.
        ASSERT_TRUE(UserInput(session).click(window->id, QuitSaveCentre));
        ASSERT_TRUE(editor.process().waitForFinished(ms(ExitTimeout)))
            << "the editor did not end after Quit/Save; output: " << editor.output();
        EXPECT_EQ(0, editor.process().exitCode()) << editor.output();
    }
    const QByteArray written = quillery::test::readBytes(folder.file(todaysName()));
    ASSERT_TRUE(written.startsWith("Meeting Minutes for Harnock\r\n")) << written.toStdString();
    ASSERT_TRUE(
        written.endsWith("Comments/Suggetions/Opinions\r\n============================\r\n"))
        << written.toStdString();

    commentThroughTheViewer(session, viewerProgram, folder.path());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(quillery::test::readBytes(folder.file(todaysName())).toStdString(),
              (written + "\r\nPlease check press 2.\r\n").toStdString());
}
