#include "ChildProgram.h"
#include "ProgramWindows.h"
#include "TempDir.h"
#include "XSession.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using namespace quillery::test;

namespace {

const QString ViewerName = QStringLiteral("quillview");
const QString EditorName = QStringLiteral("quilledit");
const QString EditorSettingsName = QStringLiteral("quilledit.INI");
const QString EditorTitleLead = QStringLiteral("Create Meeting Minutes for ");
const QString MainTitleLead = QStringLiteral("Meeting Minutes for ");
const QString ChooserTitle = QStringLiteral("Select Minutes File");
const QString CommentTitle = QStringLiteral("Add Comment");
const QString SearchTitle = QStringLiteral("Find in All Minutes");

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

bool isMainTitle(const QString& title)
{
    return title.startsWith(MainTitleLead) && title.size() > MainTitleLead.size();
}

bool isChooserTitle(const QString& title)
{
    return title == ChooserTitle;
}

bool isCommentTitle(const QString& title)
{
    return title == CommentTitle;
}

// How the reader makes the first choice in the chooser.
enum class FirstChoice {
    // Focuses the chooser and presses Space on its focused "OK".
    FocusAndSpace,
    // Presses Enter without focusing anything: the chooser is in front with
    // the keyboard from the start, and Enter presses its "OK".
    EnterAtOnce,
};

// The installed viewer, copied into `folder` as `program`, running on the
// session's screen with its main window and chooser up.
class RunningViewer {
public:
    RunningViewer(const XSession& session, const QString& program, const QString& folder)
        : m_session(session)
        , m_user(session)
        , m_viewer(program, folder, environmentOn(session))
    {
    }

    // Waits for the main window and the chooser; false (with a failure
    // reported) when they do not come.
    void waitForWindows()
    {
        ASSERT_TRUE(m_viewer.process().waitForStarted(ms(ProgramStartTimeout)))
            << text(m_viewer.process().errorString());
        ASSERT_TRUE(waitFor(m_viewer.process(), WindowTimeout,
                            [&] {
                                main = windowTitled(m_session, isMainTitle);
                                chooser = windowTitled(m_session, isChooserTitle);
                                return main && chooser;
                            }))
            << "windows on the screen: [" << text(titles(m_session)) << "]; output: " << output();
    }

    // "Today" (selected at start) through "OK".
    void chooseToday(FirstChoice way)
    {
        if (way == FirstChoice::FocusAndSpace) {
            ASSERT_TRUE(m_user.focus(chooser->id));
            ASSERT_TRUE(m_user.key(QStringLiteral("space")));
        } else {
            ASSERT_TRUE(waitFor(m_viewer.process(), WindowTimeout,
                                [&] { return m_session.focusedWindow() == chooser->id; }))
                << "the chooser does not have the keyboard; window " << m_session.focusedWindow()
                << " has it, the main window is " << main->id;
            ASSERT_TRUE(m_user.key(QStringLiteral("Return")));
        }
        ASSERT_TRUE(waitFor(m_viewer.process(), WindowTimeout,
                            [&] { return !windowTitled(m_session, isChooserTitle); }))
            << "the chooser stayed open; windows: [" << text(titles(m_session)) << "]";
    }

    // Types `typed` into the view, the first character opening the comment
    // window, then "Done" through Tab and Space.
    void comment(const QString& typed, int delayMs = 20)
    {
        ASSERT_FALSE(windowTitled(m_session, isCommentTitle))
            << "a comment window opened before anything was typed into the view";
        ASSERT_TRUE(m_user.focus(main->id));
        ASSERT_TRUE(m_user.type(typed, delayMs));
        std::optional<XSession::TopLevelWindow> box;
        ASSERT_TRUE(waitFor(m_viewer.process(), WindowTimeout,
                            [&] {
                                box = windowTitled(m_session, isCommentTitle);
                                return box && m_session.focusedWindow() == box->id;
                            }))
            << "no comment window with the keyboard; windows: [" << text(titles(m_session))
            << "]; output: " << output();
        ASSERT_TRUE(m_user.key(QStringLiteral("Tab")));
        ASSERT_TRUE(m_user.key(QStringLiteral("space")));
        ASSERT_TRUE(waitFor(m_viewer.process(), WindowTimeout,
                            [&] { return !windowTitled(m_session, isCommentTitle); }))
            << "the comment window stayed open; output: " << output();
    }

    // The close box of the main window ends the program.
    void close()
    {
        ASSERT_TRUE(m_session.requestClose(main->id));
        ASSERT_TRUE(m_viewer.process().waitForFinished(ms(ExitTimeout)))
            << "the viewer did not exit after its window was closed; output: " << output();
        EXPECT_EQ(QProcess::NormalExit, m_viewer.process().exitStatus()) << output();
        EXPECT_EQ(0, m_viewer.process().exitCode()) << output();
    }

    [[nodiscard]] std::string output() { return m_viewer.output(); }
    [[nodiscard]] QProcess& process() { return m_viewer.process(); }
    [[nodiscard]] const UserInput& user() const { return m_user; }

    std::optional<XSession::TopLevelWindow> main;
    std::optional<XSession::TopLevelWindow> chooser;

private:
    const XSession& m_session;
    UserInput m_user;
    ChildProgram m_viewer;
};

// The reader's part: the installed viewer, copied into `folder` as
// `program`, starts on the session's screen; "Today" in its chooser loads
// today's file, a character typed into the view opens the comment window,
// "Done" appends the comment, and the close box ends the program.
void commentThroughTheViewer(const XSession& session, const QString& program, const QString& folder,
                             FirstChoice way = FirstChoice::FocusAndSpace)
{
    RunningViewer viewer(session, program, folder);
    ASSERT_NO_FATAL_FAILURE(viewer.waitForWindows());
    ASSERT_NO_FATAL_FAILURE(viewer.chooseToday(way));
    ASSERT_NO_FATAL_FAILURE(viewer.comment(QStringLiteral("Please check press 2.")));
    ASSERT_NO_FATAL_FAILURE(viewer.close());
}

// What the tests need, or the reason to skip.
std::optional<std::string> missingTools(XSession::WindowManager manager)
{
    if (!XSession::serverInstalled())
        return "Xvfb is not installed; this test needs it to give the programs a screen";
    if (!UserInput::installed())
        return "xdotool is not installed; this test needs it to type into the programs";
    if (!XSession::windowManagerInstalled(manager))
        return "openbox is not installed; this test needs it to run under a window manager";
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

// Each test runs on a bare X server and under a window manager, which frames,
// stacks and focuses the windows itself.
class ViewerEndToEnd : public ::testing::TestWithParam<XSession::WindowManager> {};

} // namespace

// A file in the editor's layout lies in the viewer's folder; the viewer
// appends a comment to it. The file then holds its bytes followed by exactly
// the comment block, and the viewer leaves no other file behind.
TEST_P(ViewerEndToEnd, AReaderAppendsACommentToTodaysMinutes)
{
    const QString installed = installedProgram(ViewerName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable())
        << "no installed viewer at " << text(installed)
        << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;

    // The viewer lists the folder it lies in: a private copy beside the file.
    const TempDir folder;
    const QString program = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installed, program));
    const QString minutes = folder.write(todaysName(), EditorsMinutes);

    const XSession session(ServerStartTimeout, GetParam());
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
TEST_P(ViewerEndToEnd, AReaderCommentsOnTheMinutesTheEditorWrote)
{
    const QString installedEditor = installedProgram(EditorName);
    const QString installedViewer = installedProgram(ViewerName);
    for (const QString& installed : {installedEditor, installedViewer})
        ASSERT_TRUE(QFileInfo(installed).isExecutable())
            << "no installed program at " << text(installed)
            << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;

    const TempDir folder;
    const QString editorProgram = folder.file(EditorName);
    const QString viewerProgram = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installedEditor, editorProgram));
    ASSERT_TRUE(QFile::copy(installedViewer, viewerProgram));
    // No automatic e-mail: the save writes the file and nothing leaves the machine.
    folder.write(EditorSettingsName, "[Options]\r\nAutoEmail=false\r\n");

    const XSession session(ServerStartTimeout, GetParam());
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

// Right after a start, before the comment window has ever been shown: the
// characters typed after the first one, while the window comes up, all reach
// the comment in order, in every one of several fresh starts.
TEST_P(ViewerEndToEnd, EveryKeyTypedWhileTheCommentWindowOpensReachesTheComment)
{
    const QString installed = installedProgram(ViewerName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable()) << text(installed);
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;
    const TempDir folder;
    const QString program = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installed, program));
    const XSession session(ServerStartTimeout, GetParam());
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    constexpr int Starts = 5;
    for (int start = 1; start <= Starts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const QString minutes = folder.write(todaysName(), EditorsMinutes);
        RunningViewer viewer(session, program, folder.path());
        ASSERT_NO_FATAL_FAILURE(viewer.waitForWindows());
        ASSERT_NO_FATAL_FAILURE(viewer.chooseToday(FirstChoice::FocusAndSpace));
        // A quick typist: 12 ms a key.
        ASSERT_NO_FATAL_FAILURE(viewer.comment(QStringLiteral("Hello world"), 12));
        ASSERT_NO_FATAL_FAILURE(viewer.close());
        EXPECT_EQ(quillery::test::readBytes(minutes).toStdString(),
                  (EditorsMinutes + "\r\nHello world\r\n").toStdString());
    }
}

// The chooser comes up in front of the main window and has the keyboard, with
// "OK" focused: Enter presses it, and no comment window opens until the
// reader types into the view.
TEST_P(ViewerEndToEnd, TheChooserComesUpInFrontAndEnterPressesItsOk)
{
    const QString installed = installedProgram(ViewerName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable()) << text(installed);
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;
    const TempDir folder;
    const QString program = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installed, program));
    const QString minutes = folder.write(todaysName(), EditorsMinutes);
    const XSession session(ServerStartTimeout, GetParam());
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    commentThroughTheViewer(session, program, folder.path(), FirstChoice::EnterAtOnce);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(quillery::test::readBytes(minutes).toStdString(),
              (EditorsMinutes + "\r\nPlease check press 2.\r\n").toStdString());
}

// The designed places of the windows are those of their frames: the title
// bars of both main windows come up on the screen, at the designed corner.
TEST_P(ViewerEndToEnd, BothMainWindowsFramesStandAtTheirDesignedPlaces)
{
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;
    const TempDir folder;
    for (const QString& name : {EditorName, ViewerName}) {
        const QString installed = installedProgram(name);
        ASSERT_TRUE(QFileInfo(installed).isExecutable()) << text(installed);
        ASSERT_TRUE(QFile::copy(installed, folder.file(name)));
    }
    folder.write(EditorSettingsName, "[Options]\r\nAutoEmail=false\r\n");
    const XSession session(ServerStartTimeout, GetParam());
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    const struct {
        QString program;
        std::function<bool(const QString&)> isTitle;
        std::pair<int, int> place;
    } windows[] = {
        {EditorName, [](const QString& t) { return t.startsWith(EditorTitleLead); }, {1, 1}},
        {ViewerName, isMainTitle, {1, 0}},
        {ViewerName, isChooserTitle, {18, 17}},
    };
    for (const auto& window : windows) {
        SCOPED_TRACE(text(window.program));
        ChildProgram program(folder.file(window.program), folder.path(), environmentOn(session));
        std::optional<XSession::TopLevelWindow> shown;
        std::optional<std::pair<int, int>> frame;
        // A window manager frames a window just after it is mapped.
        ASSERT_TRUE(waitFor(program.process(), WindowTimeout,
                            [&] {
                                shown = windowTitled(session, window.isTitle);
                                frame = shown ? session.framePosition(shown->id) : std::nullopt;
                                return frame &&
                                       (!session.hasWindowManager() || *frame == window.place);
                            }))
            << "windows on the screen: [" << text(titles(session))
            << "]; output: " << program.output();
        EXPECT_EQ(*frame, window.place) << text(shown->title);
        EXPECT_GE(frame->second, 0) << "the title bar is on the screen";
    }
}

// "Find in All Minutes" finds a word in three of four files, one row each,
// newest day first; the second row, chosen with the keyboard, loads its file
// into the view, and the comment typed then lands in that file alone.
TEST_P(ViewerEndToEnd, AReaderFindsAWordAcrossThreeFilesAndShowsTheSecond)
{
    const QString installed = installedProgram(ViewerName);
    ASSERT_TRUE(QFileInfo(installed).isExecutable()) << text(installed);
    if (const auto missing = missingTools(GetParam()))
        GTEST_SKIP() << *missing;
    const TempDir folder;
    const QString program = folder.file(ViewerName);
    ASSERT_TRUE(QFile::copy(installed, program));
    const struct {
        QString name;
        QByteArray bytes;
    } files[] = {
        {QStringLiteral("030402.mnt"), EditorsMinutes + "The forklift is back.\r\n"},
        {QStringLiteral("030502.mnt"), EditorsMinutes},
        {QStringLiteral("030102.mnt"), EditorsMinutes + "Order a FORKLIFT battery.\r\n"},
        {QStringLiteral("030602.mnt"), EditorsMinutes + "Forklift at dock 2.\r\n"},
    };
    for (const auto& file : files)
        folder.write(file.name, file.bytes);
    const XSession session(ServerStartTimeout, GetParam());
    ASSERT_TRUE(session.isOpen()) << text(session.error());

    RunningViewer viewer(session, program, folder.path());
    ASSERT_NO_FATAL_FAILURE(viewer.waitForWindows());
    const UserInput& user = viewer.user();
    ASSERT_TRUE(user.focus(viewer.main->id));
    ASSERT_TRUE(user.key(QStringLiteral("ctrl+shift+f")));
    std::optional<XSession::TopLevelWindow> search;
    ASSERT_TRUE(waitFor(viewer.process(), WindowTimeout,
                        [&] {
                            search = windowTitled(
                                session, [](const QString& t) { return t == SearchTitle; });
                            return search.has_value();
                        }))
        << "windows on the screen: [" << text(titles(session)) << "]; output: " << viewer.output();
    ASSERT_TRUE(user.focus(search->id));
    ASSERT_TRUE(user.type(QStringLiteral("forklift")));
    // Enter presses "Find"; three Tabs lead past "Find", the greyed "Stop"
    // and "Match case" to the rows, the newest one current; Down goes to the
    // second, and Enter chooses it.
    ASSERT_TRUE(user.key(QStringLiteral("Return")));
    for (const char* key : {"Tab", "Tab", "Tab", "Down", "Return"})
        ASSERT_TRUE(user.key(QString::fromLatin1(key)));
    ASSERT_NO_FATAL_FAILURE(viewer.comment(QStringLiteral("Found it.")));
    ASSERT_NO_FATAL_FAILURE(viewer.close());

    for (const auto& file : files) {
        const QByteArray expected = file.name == QStringLiteral("030402.mnt")
                                        ? file.bytes + "\r\nFound it.\r\n"
                                        : file.bytes;
        EXPECT_EQ(quillery::test::readBytes(folder.file(file.name)).toStdString(),
                  expected.toStdString())
            << text(file.name);
    }
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left.size(), qsizetype(std::size(files)) + 1) << "the search writes no file";
}

INSTANTIATE_TEST_SUITE_P(, ViewerEndToEnd,
                         ::testing::Values(XSession::WindowManager::Absent,
                                           XSession::WindowManager::Openbox),
                         [](const ::testing::TestParamInfo<XSession::WindowManager>& info) {
                             return info.param == XSession::WindowManager::Absent
                                        ? std::string("BareServer")
                                        : std::string("Openbox");
                         });
