#include "Application.h"
#include "EditorFixture.h"
#include "FirstEvent.h"
#include "Main.h"
#include "MountTable.h"
#include "MountTables.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "UserConfigFolder.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

const QString CheckBoxText = QStringLiteral("Do not show this again for this folder");

QString noticeText(const QString& folder, const QString& type)
{
    return QStringLiteral("The folder ") + folder + QStringLiteral(" is on ") + type +
           QStringLiteral(", whose file locks other computers do not see. Minutes saved while a "
                          "reader on another computer adds a comment can lose that comment. See "
                          "\"A folder shared between machines\" in the README.");
}

// The editor in a fresh folder, shown as the program shows it.
class LocalLocksNotice : public test::EditorFixture {
protected:
    // Starts the editor with `settingsText` and returns once its window is
    // drawn and what the program does after that has run.
    void startShown(const QByteArray& settingsText = "[Options]\r\nAutoEmail=false\r\n")
    {
        start(settingsText);
        bool settled = false;
        // Posted after the window's own work of its first drawing, so it
        // runs after all of it.
        onFirstDrawingDone(*form, [&] { QTimer::singleShot(0, [&] { settled = true; }); });
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }));
    }

    [[nodiscard]] QStringList noticesShown() const
    {
        QStringList shown;
        for (const auto& message : dialogs.messages()) {
            if (!message.checkBox.isEmpty())
                shown.append(message.text);
        }
        return shown;
    }
};

} // namespace

TEST_F(LocalLocksNotice, AFolderWhoseLocksStayOnThisComputerIsNamedOnceAfterTheWindowIsUp)
{
    const ScopedMountTable mounts(test::tableWithMount(dir.path(), "fuse.sshfs"));
    dialogs.answerCheckBox(false);
    start("[Options]\r\nAutoEmail=false\r\n");
    EXPECT_TRUE(dialogs.messages().empty()) << "nothing is said before the window is up";
    bool settled = false;
    onFirstDrawingDone(*form, [&] { QTimer::singleShot(0, [&] { settled = true; }); });
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }));

    ASSERT_EQ(dialogs.messages().size(), 1U);
    const auto& box = dialogs.messages().front();
    EXPECT_EQ(box.kind, MessageKind::Information);
    EXPECT_EQ(box.caption, applicationTitle());
    EXPECT_EQ(box.text, noticeText(dir.path(), QStringLiteral("fuse.sshfs")));
    EXPECT_EQ(box.checkBox, CheckBoxText);

    // Once a start: not again when the window is shown and drawn anew.
    form->hide();
    form->show();
    form->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.messages().size(), 1U);
    EXPECT_TRUE(dialogs.allAnswered());

    // Not ticked: the next start says it again.
    dialogs.answerCheckBox(false);
    ASSERT_NO_FATAL_FAILURE(startShown());
    EXPECT_EQ(noticesShown().size(), 2);
}

TEST_F(LocalLocksNotice, ATickIsKeptForTheFolderAndItsTypeInTheUsersOwnFolder)
{
    const QByteArray settingsText = "[Options]\r\nAutoEmail=false\r\n";
    {
        const ScopedMountTable mounts(test::tableWithMount(dir.path(), "fuse.sshfs"));
        dialogs.answerCheckBox(true);
        ASSERT_NO_FATAL_FAILURE(startShown(settingsText));
        ASSERT_EQ(noticesShown().size(), 1);
        form.reset();

        ASSERT_NO_FATAL_FAILURE(startShown(settingsText));
        EXPECT_EQ(noticesShown().size(), 1) << "the ticked box is not shown again";
        form.reset();
    }
    // Kept beside the user's other own files, not in the shared folder nor
    // in the settings that every user of it shares.
    EXPECT_FALSE(test::filesUnder(userConfigFolder()).isEmpty());
    EXPECT_EQ(test::filesUnder(dir.path()), QStringList{QStringLiteral("quilledit.INI")});
    EXPECT_EQ(settings(), settingsText);

    // The same folder on another file system whose locks stay here, and
    // another folder on sshfs: each is named again.
    {
        const ScopedMountTable mounts(
            test::tableWithMount(dir.path(), "nfs", "rw,vers=3,nolock,local_lock=all"));
        dialogs.answerCheckBox(false);
        ASSERT_NO_FATAL_FAILURE(startShown(settingsText));
        ASSERT_EQ(noticesShown().size(), 2);
        EXPECT_EQ(noticesShown().back(), noticeText(dir.path(), QStringLiteral("nfs")));
        form.reset();
    }
    const test::TempDir other;
    {
        const ScopedMountTable mounts(test::tableWithMount(other.path(), "fuse.sshfs"));
        dialogs.answerCheckBox(false);
        ASSERT_NO_FATAL_FAILURE(startShown(
            "[Options]\r\nAutoEmail=false\r\nSaveDir=" + other.path().toUtf8() + "/\r\n"));
        ASSERT_EQ(noticesShown().size(), 3);
        EXPECT_EQ(noticesShown().back(), noticeText(other.path(), QStringLiteral("fuse.sshfs")));
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

// The folder that the minutes go to is the one checked: SaveDir's, or the
// program's own when SaveDir is empty; a SaveDir without its separator
// writes into the folder above it.
TEST_F(LocalLocksNotice, TheFolderOfTheMinutesFileIsTheOneChecked)
{
    const test::TempDir shared;
    ASSERT_TRUE(QDir().mkpath(shared.file(QStringLiteral("notes"))));
    const struct {
        const char* name;
        QString saveDir;
        QString mounted;
        QString named; // empty for no notice
    } cases[] = {
        {"the program's folder", QString(), dir.path(), dir.path()},
        {"the program's folder, SaveDir elsewhere", shared.path() + QLatin1Char('/'), dir.path(),
         QString()},
        {"SaveDir's folder", shared.path() + QLatin1Char('/'), shared.path(), shared.path()},
        {"SaveDir without its separator", shared.file(QStringLiteral("notes")), shared.path(),
         shared.path()},
        {"a folder below a mounted one", shared.file(QStringLiteral("notes/")), shared.path(),
         shared.file(QStringLiteral("notes"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedMountTable mounts(test::tableWithMount(c.mounted, "fuse.sshfs"));
        const qsizetype before = noticesShown().size();
        if (!c.named.isEmpty())
            dialogs.answerCheckBox(false);
        ASSERT_NO_FATAL_FAILURE(
            startShown("[Options]\r\nAutoEmail=false\r\nSaveDir=" + c.saveDir.toUtf8() + "\r\n"));
        const QStringList shown = noticesShown().mid(before);
        EXPECT_EQ(shown, c.named.isEmpty()
                             ? QStringList()
                             : QStringList{noticeText(c.named, QStringLiteral("fuse.sshfs"))});
        form.reset();
    }
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(LocalLocksNotice, FoldersWhoseLocksEveryProgramSeesAreNotNamed)
{
    const struct {
        const char* name;
        QByteArray table;
    } cases[] = {
        {"a local disk", test::localDiskTable()},
        {"tmpfs", test::tableWithMount(dir.path(), "tmpfs", "rw,size=16k")},
        {"ntfs-3g on a disk of this machine", test::tableWithMount(dir.path(), "fuseblk")},
        {"nfs4", test::tableWithMount(dir.path(), "nfs4", "rw,vers=4.2,local_lock=none")},
        {"nfs with its lock service", test::tableWithMount(dir.path(), "nfs", "rw,vers=3")},
        {"cifs", test::tableWithMount(dir.path(), "cifs", "rw,vers=3.1.1")},
        {"no mount table at all", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedMountTable mounts(c.table);
        ASSERT_NO_FATAL_FAILURE(startShown());
        form.reset();
    }
    EXPECT_TRUE(dialogs.messages().empty());
}

// A tick that cannot be kept is reported with the file's name; the editor
// goes on and says it again at the next start.
TEST_F(LocalLocksNotice, ATickThatCannotBeKeptIsReported)
{
    const ScopedMountTable mounts(test::tableWithMount(dir.path(), "fuse.sshfs"));
    // A file where the user's configuration folder should be.
    const test::TempDir home;
    const QString notAFolder = home.write(QStringLiteral("config"), "a file");
    const ScopedUserConfigFolder config(notAFolder);
    dialogs.answerCheckBox(true);
    ASSERT_NO_FATAL_FAILURE(startShown());
    ASSERT_EQ(dialogs.messages().size(), 2U);
    EXPECT_EQ(dialogs.messages().back().kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages().back().text, QStringLiteral("Unable to write to ") + notAFolder +
                                                  QStringLiteral("/LocalLockFolders.txt."));
    EXPECT_TRUE(form->isVisible());
    form.reset();

    dialogs.answerCheckBox(false);
    ASSERT_NO_FATAL_FAILURE(startShown());
    EXPECT_EQ(noticesShown().size(), 2);
}
