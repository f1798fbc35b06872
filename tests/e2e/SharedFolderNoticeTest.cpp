#include "ChildProgram.h"
#include "EditorInfo.h"
#include "LocalSshfs.h"
#include "ProgramWindows.h"
#include "TempDir.h"
#include "Tmpfs.h"
#include "XSession.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quillery::test;

namespace {

const QString EditorName = QStringLiteral("quilledit");
const QString EditorTitleLead = QStringLiteral("Create Meeting Minutes for ");

bool isEditorTitle(const QString& title)
{
    return title.startsWith(EditorTitleLead);
}

// The editor's boxes are captioned with its title.
bool isBoxTitle(const QString& title)
{
    return title == quillery::editorInfo().title;
}

QString installedEditor()
{
    return QDir(QStringLiteral(QUILLERY_INSTALL_DIR)).filePath(EditorName);
}

QString todaysName()
{
    return QDate::currentDate().toString(QStringLiteral("MMddyy")) + QStringLiteral(".mnt");
}

// The installed editor, copied into a folder of its own on the local disk,
// that writes its minutes into `saveDir` and keeps its user's own files in a
// configuration folder of its own (XDG_CONFIG_HOME), started anew for each
// run on the session's screen.
class EditorOnFolder {
public:
    EditorOnFolder(const XSession& session, const TempDir& work, const QString& saveDir)
        : m_session(session)
        , m_folder(work.file(QStringLiteral("program")))
        , m_config(work.file(QStringLiteral("config")))
        , m_environment(environmentOn(session))
    {
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config);
        const QString installed = installedEditor();
        EXPECT_TRUE(QDir().mkpath(m_folder) &&
                    QFile::copy(installed, QDir(m_folder).filePath(EditorName)))
            << "cannot copy " << text(installed);
        writeBytes(QDir(m_folder).filePath(QStringLiteral("quilledit.INI")),
                   "[Options]\r\nAutoEmail=false\r\nSaveDir=" + saveDir.toUtf8() + "/\r\n");
    }

    // Starts the editor and waits for its window.
    void start()
    {
        m_editor.emplace(QDir(m_folder).filePath(EditorName), m_folder, m_environment);
        ASSERT_TRUE(m_editor->process().waitForStarted(ms(ProgramStartTimeout)))
            << text(m_editor->process().errorString());
        ASSERT_TRUE(waitFor(m_editor->process(), WindowTimeout,
                            [&] {
                                window = windowTitled(m_session, isEditorTitle);
                                return window.has_value();
                            }))
            << "windows on the screen: [" << text(titles(m_session)) << "]; output: " << output();
    }

    // Waits for the box that names the folder, ticks or leaves its check box
    // and closes it with OK.
    void answerBox(bool tick)
    {
        std::optional<XSession::TopLevelWindow> box;
        ASSERT_TRUE(waitFor(m_editor->process(), WindowTimeout,
                            [&] {
                                box = windowTitled(m_session, isBoxTitle);
                                return box.has_value();
                            }))
            << "no box titled \"" << text(quillery::editorInfo().title)
            << "\"; windows on the screen: [" << text(titles(m_session))
            << "]; output: " << output();
        const UserInput user(m_session);
        ASSERT_TRUE(user.focus(box->id));
        // OK has the keyboard; the check box comes next.
        if (tick) {
            ASSERT_TRUE(user.key(QStringLiteral("Tab")));
            ASSERT_TRUE(user.key(QStringLiteral("space")));
        }
        ASSERT_TRUE(user.key(QStringLiteral("Return")));
        ASSERT_TRUE(waitFor(m_editor->process(), WindowTimeout,
                            [&] { return !windowTitled(m_session, isBoxTitle); }))
            << "the box stayed open; output: " << output();
    }

    // Once the window is drawn (it then takes its icon) and whatever the
    // editor does after that has begun, "Quit/Save": with no box in the
    // way, the editor writes the day's minutes and ends.
    void quitSaveWithNoBox()
    {
        ASSERT_TRUE(waitFor(m_editor->process(), WindowTimeout,
                            [&] { return m_session.hasProperty(window->id, "_NET_WM_ICON"); }))
            << "the window was never drawn; output: " << output();
        ASSERT_TRUE(UserInput(m_session).click(window->id, QuitSaveCentre));
        ASSERT_TRUE(m_editor->process().waitForFinished(ms(ExitTimeout)))
            << "the editor did not end after Quit/Save; windows on the screen: ["
            << text(titles(m_session)) << "]; output: " << output();
        EXPECT_EQ(0, m_editor->process().exitCode()) << output();
        EXPECT_FALSE(windowTitled(m_session, isBoxTitle)) << "a box was left on the screen";
    }

    // The close box ends the program.
    void close()
    {
        ASSERT_TRUE(m_session.requestClose(window->id));
        ASSERT_TRUE(m_editor->process().waitForFinished(ms(ExitTimeout)))
            << "the editor did not exit after its window was closed; output: " << output();
        EXPECT_EQ(0, m_editor->process().exitCode()) << output();
    }

    [[nodiscard]] std::string output() { return m_editor ? m_editor->output() : std::string(); }
    [[nodiscard]] QStringList configFiles() const { return filesUnder(m_config); }

    std::optional<XSession::TopLevelWindow> window;

private:
    const XSession& m_session;
    QString m_folder;
    QString m_config;
    QProcessEnvironment m_environment;
    std::optional<ChildProgram> m_editor;
};

std::optional<std::string> missingTools()
{
    if (!XSession::serverInstalled())
        return "Xvfb is not installed; this test needs it to give the editor a screen";
    if (!UserInput::installed())
        return "xdotool is not installed; this test needs it to answer the editor's box";
    return std::nullopt;
}

} // namespace

// The output folder is shared through sshfs from a server on 127.0.0.1: the
// editor names it in a box once its window is up, again at the next start
// while the box was not ticked, and no more once it was. The minutes are
// saved on the share as on any folder.
TEST(SharedFolderNoticeEndToEnd, TheEditorNamesAnSshfsFolderUntilTheBoxIsTicked)
{
    ASSERT_TRUE(QFileInfo(installedEditor()).isExecutable())
        << "no installed editor at " << text(installedEditor())
        << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools())
        GTEST_SKIP() << *missing;
    if (const auto why = LocalSshfs::whyUnavailable())
        GTEST_SKIP() << text(*why) << "; this test needs an sshfs mount";

    const TempDir work;
    const LocalSshfs share(work.path());
    ASSERT_TRUE(share.isMounted()) << text(share.error());
    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());
    EditorOnFolder editor(session, work, share.mountPoint());
    if (HasFailure())
        return;

    ASSERT_NO_FATAL_FAILURE(editor.start());
    ASSERT_NO_FATAL_FAILURE(editor.answerBox(false));
    ASSERT_NO_FATAL_FAILURE(editor.close());
    EXPECT_TRUE(editor.configFiles().filter(QStringLiteral("LocalLockFolders")).isEmpty())
        << "nothing is kept while the box is not ticked";

    ASSERT_NO_FATAL_FAILURE(editor.start());
    ASSERT_NO_FATAL_FAILURE(editor.answerBox(true));
    ASSERT_NO_FATAL_FAILURE(editor.close());
    EXPECT_FALSE(editor.configFiles().filter(QStringLiteral("LocalLockFolders")).isEmpty())
        << "the tick is kept in the user's own configuration folder; it holds: "
        << text(editor.configFiles().join(QStringLiteral(", ")));

    ASSERT_NO_FATAL_FAILURE(editor.start());
    ASSERT_NO_FATAL_FAILURE(editor.quitSaveWithNoBox());
    const QByteArray saved = readBytes(QDir(share.served()).filePath(todaysName()));
    EXPECT_TRUE(saved.startsWith("Meeting Minutes for Harnock\r\n")) << saved.toStdString();
}

// The output folder is on a tmpfs, a disk of this machine (or, where the test
// may not mount one, on the disk of the temporary folder): the editor says
// nothing and saves as always.
TEST(SharedFolderNoticeEndToEnd, TheEditorSaysNothingAboutAFolderOnALocalDisk)
{
    ASSERT_TRUE(QFileInfo(installedEditor()).isExecutable())
        << "no installed editor at " << text(installedEditor())
        << "; run cmake --install <build folder> before the tests";
    if (const auto missing = missingTools())
        GTEST_SKIP() << *missing;

    const TempDir work;
    const Tmpfs tmpfs(QStringLiteral("size=1m"));
    const TempDir disk;
    const QString folder = tmpfs.isMounted() ? tmpfs.path() : disk.path();
    const XSession session(ServerStartTimeout);
    ASSERT_TRUE(session.isOpen()) << text(session.error());
    EditorOnFolder editor(session, work, folder);
    if (HasFailure())
        return;

    ASSERT_NO_FATAL_FAILURE(editor.start());
    ASSERT_NO_FATAL_FAILURE(editor.quitSaveWithNoBox());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(todaysName())));
}
