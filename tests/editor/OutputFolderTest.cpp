/*
 * Clicks the editor's folder buttons and checks three things that can drift apart: the SaveDir
 * line of the settings file, the path shown in Edit7, and OutputFilePath, the file this run
 * writes. A test queues the picker's answer in the scripted dialogs, clicks, and reads the state
 * back. A confirmed pick changes the first two, while OutputFilePath keeps the value it got at
 * start-up, so a new folder takes effect only with a newly started form. Later tests press Button1
 * to see where the minutes really land for relative, foreign and missing folders. The last test
 * runs the folder dialog class without a form.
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

// Compared with the titles the scripted dialogs record, so a change of the picker's wording in the
// form has to be made here too.
const QString Title = QStringLiteral("Please select a folder");

// The editor in a fresh folder, started on Tuesday 12 March 2002, its clock
// free to move on during the run.
class OutputFolder : public test::EditorFixture {
protected:
    // "..." as the user clicks it, answering the picker with `folder`
    // (nothing for Cancel).
    void browse(std::optional<QString> folder)
    {
        // Queued before the click, because the picker opens and closes while mouseClick() is still
        // running; an answer given afterwards would come too late.
        dialogs.answerFolder(std::move(folder));
        QTest::mouseClick(form->Button4, Qt::LeftButton);
    }

    // Opens no picker, so no answer is queued here. An unused one would make allAnswered() fail.
    void pressDefault() { QTest::mouseClick(form->Button5, Qt::LeftButton); }
};

} // namespace

// The file name is the start-up date as month, day and two digits of the year: 12 March 2002 gives
// 031202.mnt. The stored folder ends in exactly one separator however the picker gave it, so
// "/srv/reports" and "/srv/reports/" both store "/srv/reports/", and "/" stays "/".
TEST_F(OutputFolder, APickedFolderIsStoredWithItsSeparatorAndShownWithTheRunsFileName)
{
    const struct {
        const char* name;
        QString picked;
        // Kept as bytes because the settings file is compared byte for byte, line ends included.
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
        // Each case begins without a settings file, so the exact comparison below sees what this
        // click wrote and not the line of the case before.
        QFile::remove(settingsPath());
        TForm1& w = start();
        // Taken before the click, since picking a folder must not move the file of the run in
        // progress.
        const QString startPath = w.OutputFilePath;

        browse(c.picked);
        EXPECT_EQ(settings(), "[Options]\r\nSaveDir=" + c.stored + "\r\n") << c.name;
        EXPECT_EQ(w.Edit7->text(), c.shown) << c.name;
        EXPECT_FALSE(w.Edit7->isEnabled()) << c.name;
        EXPECT_EQ(w.OutputFilePath, startPath) << c.name << ": this run's file stays";
    }
    // QStringList(n, Title) is a list of n equal strings: the picker must have opened once for
    // each case, under this title each time.
    EXPECT_EQ(dialogs.folderTitles(), QStringList(std::size(cases), Title));
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(dialogs.allAnswered());
}

// SaveDir starts out between two other settings, so the full comparison shows both that its value
// was exchanged on the same line and that its neighbours kept their values and order.
TEST_F(OutputFolder, ThePickedFolderReplacesSaveDirInPlaceAndGovernsTheNextStart)
{
    start("[Options]\r\nCompany=Acme\r\nSaveDir=/old/place/\r\nAutoEmail=false\r\n");
    EXPECT_EQ(form->OutputFilePath, QStringLiteral("/old/place/031202.mnt"));

    browse(QStringLiteral("/srv/reports"));
    EXPECT_EQ(settings(),
              "[Options]\r\nCompany=Acme\r\nSaveDir=/srv/reports/\r\nAutoEmail=false\r\n");

    // Saving the options leaves SaveDir alone.
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    // Exactly one line: saving the options neither drops SaveDir nor adds a second one.
    EXPECT_EQ(settings().count("SaveDir="), 1);
    EXPECT_TRUE(settings().contains("SaveDir=/srv/reports/\r\n"));

    // The old form goes first, so the next one can know the folder only from the settings file.
    // start() without an argument leaves that file as the clicks wrote it.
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
    // A cancelled picker records its title too. This proves that it did open, and that the
    // unchanged state is not just the result of a click that did nothing.
    EXPECT_EQ(dialogs.folderTitles(), QStringList{Title});
    EXPECT_EQ(w.Edit7->text(), shown);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "nothing was written";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutputFolder, DefaultStoresTheProgramFolderAndShowsTheDateOfTheClick)
{
    TForm1& w = start();
    // Picked first so that "Default" has a stored folder to replace; on an empty settings file the
    // test could not tell replacing from adding.
    browse(QStringLiteral("/srv/reports"));

    // A run that goes on past midnight.
    now = QDateTime(QDate(2002, 3, 13), QTime(0, 5, 0));
    pressDefault();
    // programFolder() already ends in its separator, as the plain joins with the file name below
    // show, so this stored value follows the same rule as a picked folder.
    EXPECT_EQ(settings(), "[Options]\r\nSaveDir=" + programFolder().toLocal8Bit() + "\r\n")
        << "the last button pressed wins";
    EXPECT_EQ(w.Edit7->text(), programFolder() + QStringLiteral("031302.mnt"));
    EXPECT_EQ(w.OutputFilePath, programFolder() + QStringLiteral("031202.mnt"))
        << "this run's file keeps the start-up date";

    // "..." shows this run's file name again, not the date of the click.
    browse(QStringLiteral("/srv/reports"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("/srv/reports/031202.mnt"));
    EXPECT_TRUE(dialogs.messages().empty());
}

// SaveDir and the file name are joined as plain text, so "/srv/notes" gives
// "/srv/notes031202.mnt", a file in /srv. A pick then takes what follows the last separator of
// that path, "notes031202.mnt", and puts it behind the new folder.
TEST_F(OutputFolder, AStartUpFolderWithoutItsSeparatorLendsItsNameToTheShownFile)
{
    TForm1& w = start("[Options]\r\nSaveDir=/srv/notes\r\n");
    EXPECT_EQ(w.OutputFilePath, QStringLiteral("/srv/notes031202.mnt"));

    browse(QStringLiteral("/data/minutes"));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("/data/minutes/notes031202.mnt"));
    EXPECT_TRUE(settings().contains("SaveDir=/data/minutes/\r\n"));
}

TEST_F(OutputFolder, QuitSaveOfThisRunStillWritesIntoTheStartUpFolder)
{
    // A folder that really exists, unlike the /srv paths above, which are only compared as text. A
    // save that wrongly followed the pick would succeed here and be seen.
    const test::TempDir elsewhere;
    TForm1& w = start("[Options]\r\nAutoEmail=false\r\n");
    browse(elsewhere.path());
    QTest::mouseClick(w.Button1, Qt::LeftButton);

    EXPECT_TRUE(QFile::exists(programFolder() + QStringLiteral("031202.mnt")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(OutputFolder, AnUnwritableSettingsFileFailsEachButtonInItsOwnOrder)
{
    TForm1& w = start();
    const QString startShown = w.Edit7->text();
    // mkdir needs the name to be free. It is, because starting without settings creates no
    // settings file.
    ASSERT_TRUE(QDir().mkdir(settingsPath()))
        << "a folder in the settings file's place refuses writes";
    const QString refusal =
        QStringLiteral("Unable to write to ") + settingsPath() + QLatin1Char('.');

    // "..." stores first: the failure leaves Edit7 as it was.
    browse(QStringLiteral("/srv/reports"));
    // An ASSERT, because reading messages()[0] from an empty list would be undefined behaviour and
    // not a failed check.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text, refusal);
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
    // Still the two refusals from before: the pick that worked added no message.
    EXPECT_EQ(dialogs.messages().size(), 2u);
    EXPECT_TRUE(dialogs.allAnswered());
}

// "Quit/Save" for each form of SaveDir, the editor started from a folder of
// its own: a relative SaveDir counts from the program's folder, one without
// its separator is joined with the file name directly, and a folder of
// another system (settings copied from a Windows install) is refused as a
// missing folder is. Both folders hold sub-folders of the names that the
// values would reach from there, so a wrong base shows as a file written.
TEST_F(OutputFolder, EachFormOfSaveDirWritesFromTheProgramFolderOrIsRefused)
{
    const test::TempDir elsewhere;
    const QString outside = elsewhere.path() + QLatin1Char('/');
    // Program marks a value whose expected path gets the program's folder in front; AsItStands
    // marks one whose text is already the whole path.
    enum class From { Program, AsItStands };
    const struct {
        const char* name;
        QString saveDir;
        From from;
        QString file; // shown in Edit7 (after the program's folder for From::Program)
        bool refused;
    } cases[] = {
        {"a Windows drive", QStringLiteral("C:\\Minutes\\"), From::AsItStands,
         QStringLiteral("C:\\Minutes\\031202.mnt"), true},
        {"a Windows drive with forward slashes", QStringLiteral("C:/Minutes/"), From::AsItStands,
         QStringLiteral("C:/Minutes/031202.mnt"), true},
        {"a Windows folder without its separator", QStringLiteral("D:\\Notes"), From::AsItStands,
         QStringLiteral("D:\\Notes031202.mnt"), true},
        {"a network share", QStringLiteral("\\\\server\\share\\"), From::AsItStands,
         QStringLiteral("\\\\server\\share\\031202.mnt"), true},
        {"relative with its separator", QStringLiteral("minutes/"), From::Program,
         QStringLiteral("minutes/031202.mnt"), false},
        {"relative without its separator", QStringLiteral("minutes"), From::Program,
         QStringLiteral("minutes031202.mnt"), false},
        {"empty", QString(), From::Program, QStringLiteral("031202.mnt"), false},
        {"absolute without its separator", outside + QStringLiteral("notes"), From::AsItStands,
         outside + QStringLiteral("notes031202.mnt"), false},
        {"absolute, the folder missing", outside + QStringLiteral("gone/"), From::AsItStands,
         outside + QStringLiteral("gone/031202.mnt"), true},
    };
    for (const auto& c : cases) {
        // New folders for each case: one holds the program and its settings, the other is the
        // current folder of the process. Only because the two differ can a relative SaveDir show
        // which of them it was counted from.
        const test::TempDir program;
        const test::TempDir startedIn;
        // "C:/Minutes" is an ordinary relative name here: mkpath makes a folder called "C:" with
        // "Minutes" inside it, so a Windows value mistaken for a relative path would find a real
        // place to write to.
        for (const test::TempDir* base : {&program, &startedIn}) {
            for (const char* folder : {"minutes", "C:/Minutes"})
                ASSERT_TRUE(QDir(base->path()).mkpath(QString::fromLatin1(folder)));
        }
        // Both have to be in force before the form is built, as it works out its paths at
        // start-up. Declared after the folders, they also end before the folders do, since locals
        // are destroyed in reverse order.
        const ScopedProgramPath place(program.file(QStringLiteral("quilledit")));
        const test::ScopedCurrentFolder current(startedIn.path());
        const QString settingsFile = program.file(QStringLiteral("quilledit.INI"));
        test::writeBytes(settingsFile,
                         "[Options]\r\nAutoEmail=false\r\nSaveDir=" + c.saveDir.toUtf8() + "\r\n");
        // These dialogs, not the fixture's, receive this form's messages, so each case starts from
        // an empty list. They are declared before the form and therefore outlive it.
        test::ScriptedDialogs answers;
        int quitCount = 0;
        TForm1 w;
        // Ending the program is replaced by a count, so the test goes on after a successful save.
        // The lambda holds a reference to quitCount, which is declared before the form for that
        // reason.
        w.QuitApplication = [&] { ++quitCount; };
        w.show();
        // For "minutes" this is the program's folder, "/" and "minutes031202.mnt": the base is put
        // in front, but the separator missing from the value is not supplied.
        const QString path =
            (c.from == From::Program ? program.path() + QLatin1Char('/') : QString()) + c.file;
        EXPECT_EQ(w.Edit7->text(), path) << c.name;
        EXPECT_EQ(w.OutputFilePath, path) << c.name;
        // Gives the accepted cases a line to look for in the file, and the refused ones some text
        // that must survive.
        QTest::keyClicks(w.Edit1, QStringLiteral("Budget"));

        QTest::mouseClick(w.Button1, Qt::LeftButton);
        EXPECT_TRUE(test::filesUnder(startedIn.path()).isEmpty())
            << c.name << ": " << test::filesUnder(startedIn.path()).join(u' ').toStdString();
        // Collects what the save wrote in either folder, less the settings file that the test put
        // there itself. Names under the program's folder stay relative to it, those under
        // elsewhere become full paths; that is why the check below expects c.file for the one and
        // path for the other.
        QStringList written = test::filesUnder(program.path());
        written.removeOne(QStringLiteral("quilledit.INI"));
        for (const QString& name : test::filesUnder(elsewhere.path()))
            written.append(elsewhere.file(name));
        if (c.refused) {
            EXPECT_EQ(answers.messageTexts(), QStringList{QStringLiteral("Invalid filename.")})
                << c.name << ": " << answers.messageTexts().join(u' ').toStdString();
            EXPECT_TRUE(written.isEmpty()) << c.name << ": " << written.join(u' ').toStdString();
            EXPECT_EQ(quitCount, 0) << c.name;
            EXPECT_TRUE(w.isVisible()) << c.name;
            EXPECT_EQ(w.Edit1->text(), QStringLiteral("Budget")) << c.name;
        } else {
            EXPECT_TRUE(answers.messages().empty())
                << c.name << ": " << answers.messageTexts().join(u' ').toStdString();
            EXPECT_EQ(written, QStringList{c.from == From::Program ? c.file : path})
                << c.name << ": " << written.join(u' ').toStdString();
            EXPECT_TRUE(test::readBytes(path).contains("\r\nTopics: Budget\r\n")) << c.name;
            EXPECT_EQ(quitCount, 1) << c.name;
        }
        // elsewhere is shared by all the cases, so a file left in it would count as written by the
        // next one.
        for (const QString& name : test::filesUnder(elsewhere.path()))
            QFile::remove(elsewhere.file(name));
    }
}

// After a start-up SaveDir of another system, "..." shows the picked folder
// with the file name alone, cut as that system cuts it.
TEST_F(OutputFolder, APickedFolderAfterAForeignSaveDirShowsTheBareFileName)
{
    // "D:\Notes" starts the run with "D:\Notes031202.mnt", which is cut after the last backslash
    // to "Notes031202.mnt". "D:Notes" has no slash of either kind and is cut after the colon, with
    // the same result.
    const struct {
        QByteArray saveDir;
        QString shown;
    } cases[] = {
        {"C:\\Minutes\\", QStringLiteral("/srv/reports/031202.mnt")},
        {"C:/Minutes/", QStringLiteral("/srv/reports/031202.mnt")},
        {"D:\\Notes", QStringLiteral("/srv/reports/Notes031202.mnt")},
        {"D:Notes", QStringLiteral("/srv/reports/Notes031202.mnt")},
        {"\\\\server\\share\\", QStringLiteral("/srv/reports/031202.mnt")},
    };
    for (const auto& c : cases) {
        // Settings passed to start() replace the file, so the folder stored by the case before
        // needs no removal.
        TForm1& w = start("[Options]\r\nSaveDir=" + c.saveDir + "\r\n");
        browse(QStringLiteral("/srv/reports"));
        EXPECT_EQ(w.Edit7->text(), c.shown) << c.saveDir.toStdString();
        EXPECT_TRUE(settings().contains("SaveDir=/srv/reports/\r\n")) << c.saveDir.toStdString();
    }
    EXPECT_TRUE(dialogs.messages().empty());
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

    // The closing separator does not come back from Folder(), which is why the form has to add one
    // before it stores the pick.
    dialogs.answerFolder(QStringLiteral("/srv/reports/"));
    EXPECT_TRUE(chooser.Execute());
    EXPECT_EQ(chooser.Folder(), QStringLiteral("/srv/reports"));

    // A later cancel keeps the last confirmed folder.
    dialogs.answerFolder(std::nullopt);
    EXPECT_FALSE(chooser.Execute());
    EXPECT_EQ(chooser.Folder(), QStringLiteral("/srv/reports"));
    // Three calls of Execute(), three titles: the cancelled ones count as well.
    EXPECT_EQ(dialogs.folderTitles(), QStringList(3, QStringLiteral("Pick one")));
}
