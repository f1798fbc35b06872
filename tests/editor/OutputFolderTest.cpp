/*
 * Checks the two buttons that set the output folder, "..." and "Default", and the picker dialog
 * behind the first. Both store SaveDir for later starts and change the path shown in Edit7, while
 * OutputFilePath, where this run writes, stays as set at start-up. The tests compare the settings
 * file, the shown path and the run's path after each click. The order of storing and showing
 * differs between the buttons, which becomes visible when the settings file cannot be written.
 */
#include "BrowseFolder.h"
#include "Clock.h"
#include "EditorFixture.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace quillery;

namespace {

const QString Title = QStringLiteral("Please select a folder");

// The editor in a fresh folder, started on Tuesday 12 March 2002, its clock
// free to move on during the run.
class OutputFolder : public test::EditorFixture {
protected:
    // "..." as the user clicks it, answering the picker with `folder`
    // (nothing for Cancel).
    void browse(std::optional<QString> folder)
    {
        // The answer must be waiting before the click, because the picker opens and returns while
        // the click is handled.
        dialogs.answerFolder(std::move(folder));
        QTest::mouseClick(form->Button4, Qt::LeftButton);
    }

    void pressDefault() { QTest::mouseClick(form->Button5, Qt::LeftButton); }
};

} // namespace

TEST_F(OutputFolder, APickedFolderIsStoredWithItsSeparatorAndShownWithTheRunsFileName)
{
    // The stored folder must end in exactly one separator, whether or not the picker gave one:
    // "/srv/reports" gains it, "/" keeps its own. The shown path is that folder followed by the
    // run's file name.
    const struct {
        const char* name;
        QString picked;
        QByteArray stored;
        QString shown;
    } cases[] = {
        {"a folder", QStringLiteral("/srv/reports"), "/srv/reports/",
         QStringLiteral("/srv/reports/031202.mnt")},
        {"the root, without a doubled separator", QStringLiteral("/"), "/",
         QStringLiteral("/031202.mnt")},
        {"a folder the picker gave with its separator", QStringLiteral("/srv/reports/"),
         "/srv/reports/", QStringLiteral("/srv/reports/031202.mnt")},
        {"a folder with blanks in its name", QStringLiteral("/srv/daily reports"),
         "/srv/daily reports/", QStringLiteral("/srv/daily reports/031202.mnt")},
    };
    for (const auto& c : cases) {
        // Without the removal the next start would take its folder from the previous round, and
        // `startPath` would no longer be the default.
        QFile::remove(settingsPath());
        TForm1& w = start();
        const QString startPath = w.OutputFilePath;

        browse(c.picked);
        // Picking a folder writes this one key and no other option, not even the defaults.
        EXPECT_EQ(settings(), "[Options]\r\nSaveDir=" + c.stored + "\r\n") << c.name;
        EXPECT_EQ(w.Edit7->text(), c.shown) << c.name;
        EXPECT_FALSE(w.Edit7->isEnabled()) << c.name;
        EXPECT_EQ(w.OutputFilePath, startPath) << c.name << ": this run's file stays";
    }
    // One title for each round shows that every click opened the picker exactly once.
    EXPECT_EQ(dialogs.folderTitles(), QStringList(std::size(cases), Title));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(OutputFolder, ThePickedFolderReplacesSaveDirInPlaceAndGovernsTheNextStart)
{
    start("[Options]\r\nCompany=Acme\r\nSaveDir=/old/place/\r\nAutoEmail=false\r\n");
    EXPECT_EQ(form->OutputFilePath, QStringLiteral("/old/place/031202.mnt"));

    browse(QStringLiteral("/srv/reports"));
    EXPECT_EQ(settings(),
              "[Options]\r\nCompany=Acme\r\nSaveDir=/srv/reports/\r\nAutoEmail=false\r\n");

    // Saving the options leaves SaveDir alone.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(settings().count("SaveDir="), 1);
    EXPECT_TRUE(settings().contains("SaveDir=/srv/reports/\r\n"));

    // Ends the first run completely, so that the next window can know the folder only from the
    // file.
    form.reset();
    TForm1& next = start();
    EXPECT_EQ(next.OutputFilePath, QStringLiteral("/srv/reports/031202.mnt"));
    EXPECT_EQ(next.Edit7->text(), QStringLiteral("/srv/reports/031202.mnt"));
}

TEST_F(OutputFolder, CancellingThePickerChangesNothing)
{
    TForm1& w = start();
    const QString shown = w.Edit7->text();

    browse(std::nullopt);
    // The picker did open; it is the missing answer that leaves everything unchanged.
    EXPECT_EQ(dialogs.folderTitles(), QStringList{Title});
    EXPECT_EQ(w.Edit7->text(), shown);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing was written";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutputFolder, DefaultStoresTheProgramFolderAndShowsTheDateOfTheClick)
{
    TForm1& w = start();
    browse(QStringLiteral("/srv/reports"));

    // A run that goes on past midnight.
    now = QDateTime(QDate(2002, 3, 13), QTime(0, 5, 0));
    pressDefault();
    // The folder picked before is replaced, not joined by a second SaveDir line.
    EXPECT_EQ(settings(), "[Options]\r\nSaveDir=" + programFolder().toLocal8Bit() + "\r\n")
        << "the last button pressed wins";
    // The clock now says 13 March, so the shown name is 031302 while the run's own file stays
    // 031202.
    EXPECT_EQ(w.Edit7->text(), programFolder() + QStringLiteral("031302.mnt"));
    EXPECT_EQ(w.OutputFilePath, programFolder() + QStringLiteral("031202.mnt"))
        << "this run's file keeps the start-up date";

    // "..." shows this run's file name again, not the date of the click.
    browse(QStringLiteral("/srv/reports"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("/srv/reports/031202.mnt"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutputFolder, AStartUpFolderWithoutItsSeparatorLendsItsNameToTheShownFile)
{
    TForm1& w = start("[Options]\r\nSaveDir=/srv/notes\r\n");
    // Joined without a separator, "/srv/notes" and "031202.mnt" make a file in /srv named
    // "notes031202.mnt". The "..." button keeps that whole last part as the file name, so it
    // reappears below the picked folder.
    EXPECT_EQ(w.OutputFilePath, QStringLiteral("/srv/notes031202.mnt"));

    browse(QStringLiteral("/data/minutes"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("/data/minutes/notes031202.mnt"));
    EXPECT_TRUE(settings().contains("SaveDir=/data/minutes/\r\n"));
}

TEST_F(OutputFolder, QuitSaveOfThisRunStillWritesIntoTheStartUpFolder)
{
    const test::TempDir elsewhere;
    // Automatic mail is switched off so that Quit/Save only has the minutes to write.
    TForm1& w = start("[Options]\r\nAutoEmail=false\r\n");
    browse(elsewhere.path());
    QTest::mouseClick(w.Button1, Qt::LeftButton);

    EXPECT_TRUE(QFile::exists(programFolder() + QStringLiteral("031202.mnt")));
    // The picked folder counts from the next start on, so nothing may appear in it during this
    // run.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutputFolder, AnUnwritableSettingsFileFailsEachButtonInItsOwnOrder)
{
    TForm1& w = start();
    const QString startShown = w.Edit7->text();
    ASSERT_TRUE(QDir().mkdir(settingsPath()))
        << "a folder in the settings file's place refuses writes";
    const QString refusal =
        QStringLiteral("Unable to write to ") + settingsPath() + QLatin1Char('.');

    // "..." stores first: the failure leaves Edit7 as it was.
    browse(QStringLiteral("/srv/reports"));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, refusal);
    // Edit7 would already show the picked folder if the path were displayed before the write.
    EXPECT_EQ(w.Edit7->text(), startShown);

    // "Default" shows first: Edit7 has the default path, with the date of
    // the click, though nothing was stored.
    now = QDateTime(QDate(2002, 3, 13), QTime(9, 0, 0));
    pressDefault();
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].text, refusal);
    EXPECT_EQ(w.Edit7->text(), programFolder() + QStringLiteral("031302.mnt"));
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir()) << "no setting was stored";

    // Once the cause is gone the buttons work again.
    ASSERT_TRUE(QDir().rmdir(settingsPath()));
    browse(QStringLiteral("/srv/reports"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("/srv/reports/031202.mnt"));
    EXPECT_EQ(settings(), "[Options]\r\nSaveDir=/srv/reports/\r\n");
    // Still the two messages from before: the retry raised no new error.
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST(BrowseForFolderDialog, FolderIsEmptyUntilAPickIsConfirmed)
{
    test::ScriptedDialogs dialogs;
    TBrowseForFolderDialog chooser;
    chooser.Title = QStringLiteral("Pick one");
    EXPECT_TRUE(chooser.Folder().isEmpty());

    dialogs.answerFolder(std::nullopt);
    EXPECT_FALSE(chooser.Execute());
    EXPECT_TRUE(chooser.Folder().isEmpty());

    // The picker answers with a trailing separator and Folder() must give the path without it;
    // adding one for the settings is left to the window.
    dialogs.answerFolder(QStringLiteral("/srv/reports/"));
    EXPECT_TRUE(chooser.Execute());
    EXPECT_EQ(chooser.Folder(), QStringLiteral("/srv/reports"));

    // A later cancel keeps the last confirmed folder.
    dialogs.answerFolder(std::nullopt);
    EXPECT_FALSE(chooser.Execute());
    EXPECT_EQ(chooser.Folder(), QStringLiteral("/srv/reports"));
    // Cancelled openings count as well, and each of the three carried the title set on the dialog.
    EXPECT_EQ(dialogs.folderTitles(), QStringList(3, QStringLiteral("Pick one")));
}
