/*
 * Fills in the editor's form as a user would, presses "Quit/Save" (Button1) and compares the
 * minutes file with the exact bytes expected. Quitting is replaced by a counter and the dialogs
 * are scripted, so the file, the messages and the count together tell how a save ended. The first
 * tests follow text from the fields, notes editors and attendee tabs into the file. Others make
 * the save fail, through the mail, the folder or a full disk, and check that nothing is lost. An
 * old file's readers' comments are carried into the new one or, where they cannot be separated,
 * the old file is kept as a backup.
 */
#include "Application.h"
#include "EditorFixture.h"
#include "Main.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace quillery;

namespace {

// The editor in a fresh folder, started on Tuesday 12 March 2002 under en_US,
// with "Quit/Save" ending nothing but counted.
class QuitSave : public test::EditorFixture {
protected:
    // Hides the fixture's start() to show the form and to switch the mail off by default, so that
    // a save does not hang on sending one. A test with settings of its own has to repeat
    // AutoEmail=false, since the mail is on when the settings are empty.
    TForm1& start(const QByteArray& settings = "[Options]\r\nAutoEmail=false\r\n")
    {
        EditorFixture::start(settings).show();
        return *form;
    }

    // Queues the name first, because the click opens the prompt at once. An empty name stands for
    // Cancel.
    void addAttendee(const QString& name)
    {
        dialogs.answerInput(name);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    }

    // When this returns the save is over and, if it succeeded, quits has gone up by one. The form
    // is still alive, so a test may correct something and press again.
    void quitSave() { QTest::mouseClick(form->Button1, Qt::LeftButton); }
};

// Sends a key event for each character instead of calling setText(), so whatever the field does
// with typing is part of the test.
void type(QWidget* field, const QString& text)
{
    QTest::keyClicks(field, text);
}

// Return is pressed between the paragraphs and not after the last one: two entries give two lines
// in the file, with no empty line of their own at the end.
void typeParagraphs(QTextEdit* notes, const QStringList& paragraphs)
{
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, paragraphs.at(i));
    }
}

// The heading that closes the minutes; readers' comments come after it. It is matched byte for
// byte, so its wording has to stay equal to what the program writes.
const QByteArray Closing = "Comments/Suggetions/Opinions\r\n============================\r\n";

} // namespace

TEST_F(QuitSave, TheDaysMeetingIsWrittenByteForByte)
{
    // Custom1Value is the label of Edit24's line: with "Shift" here and "Day" typed below, the
    // file reads "Shift: Day".
    TForm1& w = start("[Options]\r\nAutoEmail=false\r\nCustom1Value=Shift\r\n");
    type(w.Edit1, QStringLiteral("Line 3 changeover"));
    type(w.Edit3, QStringLiteral("112"));
    type(w.Edit4, QStringLiteral("None"));
    type(w.Edit2, QStringLiteral("Order 4471 late"));
    type(w.Edit24, QStringLiteral("Day"));
    type(w.Edit10, QStringLiteral("9,850"));
    type(w.Edit12, QStringLiteral("13,720"));
    // The first name goes to the page that is there from the start, whose editor is
    // AddictRichEdit1. The second gets a new page, and its editor is AttendeeEditors[0], so the
    // index runs behind the order of the names.
    addAttendee(QStringLiteral("Operations"));
    type(w.AddictRichEdit1, QStringLiteral("Reviewed schedule."));
    addAttendee(QStringLiteral("Maintenance"));
    typeParagraphs(w.AttendeeEditors[0],
                   {QStringLiteral("Press 2 down."), QStringLiteral("Parts due Friday.")});
    type(w.AddictRichEdit2, QStringLiteral("Wet floor near dock."));

    quitSave();

    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'\n').toStdString();
    // Comparing the whole file with a stored sample fixes the order of the sections, the headings
    // and the line ends all at once.
    EXPECT_EQ(test::readBytes(minutesPath()),
              test::readBytes(QStringLiteral(QUILLERY_FIXTURES "/031202.mnt")));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(QuitSave, TheFileCarriesTheStartDateAndTheLinesTheTimeOfSaving)
{
    start();
    // Moved after the start and before the save, so the two dates differ: the name still says
    // 031202 while the lines inside say March 13.
    now = QDateTime(QDate(2002, 3, 13), QTime(0, 5, 9));
    quitSave();
    const QByteArray file = test::readBytes(minutesPath());
    EXPECT_TRUE(file.contains("\r\nDate: Wednesday, March 13, 2002\r\nTime: 12:05:09 AM\r\n"));
    EXPECT_TRUE(file.contains("\r\nAttendees: Untitled\r\n"));
    // An empty editor still gives one empty line, and a blank line ends each person's section;
    // hence two line ends between the rule and the next heading.
    EXPECT_TRUE(file.contains("\r\n- Untitled-\r\n===============\r\n\r\n\r\nHealth"));
}

// Notes go into the file as the editors hold them: a no-break space (common
// in text pasted from a web page or a mail) stays one, and a line break typed
// with Shift+Enter ends a file line as a paragraph break does.
TEST_F(QuitSave, NotesAreWrittenCharacterForCharacter)
{
    TForm1& w = start();
    w.AddictRichEdit1->insertPlainText(QStringLiteral("10\u00a0000 units\u00a0\u2013 on time"));
    w.AddictRichEdit2->setFocus();
    QTest::keyClicks(w.AddictRichEdit2, QStringLiteral("Wet"));
    // Qt keeps this break as a line separator, U+2028, inside one paragraph. Code that ended lines
    // only at paragraphs would write "Wet" and "floor" without a CR LF between them.
    QTest::keyClick(w.AddictRichEdit2, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.AddictRichEdit2, QStringLiteral("floor"));

    quitSave();
    const QByteArray file = test::readBytes(minutesPath());
    // C2 A0 and E2 80 93 are the no-break space and the en dash in UTF-8. The literal is split
    // before "000" because a hex escape takes in every hex digit that follows it.
    EXPECT_TRUE(file.contains("===============\r\n10\xc2\xa0"
                              "000 units\xc2\xa0\xe2\x80\x93 on time\r\n\r\n"))
        << file.toStdString();
    EXPECT_TRUE(file.contains("============================\r\nWet\r\nfloor\r\n\r\n"))
        << file.toStdString();
}

// What is pasted into a notes editor is what the file gets: formatted text
// from a browser or an office program comes in as its characters and line
// breaks, with no list numbers, tables or pictures the file would not hold,
// and nothing of a picture, not even U+FFFC, reaches the file.
TEST_F(QuitSave, PastedNotesAreWrittenAsTheEditorsShowThem)
{
    TForm1& w = start();
    addAttendee(QStringLiteral("Ann"));
    addAttendee(QStringLiteral("Bob"));
    addAttendee(QStringLiteral("Cy"));
    const struct {
        QTextEdit* notes;
        const char* html;
        const char* text; // the source's own plain text, if it offers one
        // The text as toPlainText() gives it, with "\n" between lines where the file has CR LF.
        const char* shown;
        QByteArray written; // the notes' lines in the file, and what follows them
    } cases[] = {
        {w.AddictRichEdit1, "<ol><li>Press 2 down</li><li>Parts <b>due</b> Friday</li></ol>",
         nullptr, "Press 2 down\nParts due Friday",
         "- Ann-\r\n===============\r\nPress 2 down\r\nParts due Friday\r\n\r\n"},
        {w.AttendeeEditors[0],
         "<table><tr><td>Shift</td><td>Units</td></tr><tr><td>Day</td><td>9,850</td></tr></table>",
         "Shift\tUnits\r\nDay\t9,850\r\n", "Shift\tUnits\nDay\t9,850\n",
         "- Bob-\r\n===============\r\nShift\tUnits\r\nDay\t9,850\r\n\r\n\r\n"},
        {w.AddictRichEdit2,
         "<p>Dock <img "
         "src=\"data:image/"
         "png;base64,"
         "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5Er"
         "kJggg==\"> wet</p><table><tr><td>near</td></tr></table>",
         nullptr, "Dock  wet\nnear\n",
         "============================\r\nDock  wet\r\nnear\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        auto* source = new QMimeData;
        source->setHtml(QString::fromUtf8(c.html));
        // Only the table of shifts comes with plain text, and its tabs and rows are what the
        // editor shows. The other two offer HTML alone: the list items become bare lines without
        // numbers, and the picture leaves just the blanks on either side of it, "Dock  wet".
        if (c.text != nullptr)
            source->setText(QString::fromUtf8(c.text));
        // The clipboard takes ownership of the data, so each pass makes a new object and nothing
        // is deleted here.
        QGuiApplication::clipboard()->setMimeData(source);
        c.notes->setFocus();
        c.notes->paste();
        EXPECT_EQ(c.notes->toPlainText().toStdString(), c.shown) << c.html;
    }
    // A picture that reaches an editor by another way leaves nothing either.
    QTextCursor(w.AttendeeEditors[1]->document()).insertImage(QStringLiteral("logo.png"));

    quitSave();
    const QByteArray file = test::readBytes(minutesPath());
    for (const auto& c : cases)
        EXPECT_TRUE(file.contains(c.written)) << c.html << "\n" << file.toStdString();
    // Cy's page held nothing but the picture, so its section has to look like that of an empty
    // editor.
    EXPECT_TRUE(file.contains("- Cy-\r\n===============\r\n\r\n\r\n")) << file.toStdString();
    EXPECT_FALSE(file.contains("\xef\xbf\xbc")) << "U+FFFC in the file";
}

// A tab caption takes "&" for the mark of a shortcut letter; a name is
// shown in its tab as typed, and written so.
TEST_F(QuitSave, AnAmpersandInANameShowsInItsTabAsTyped)
{
    TForm1& w = start();
    const QStringList names = {QStringLiteral("Bob & Al"), QStringLiteral("R&D"),
                               QStringLiteral("A && B")};
    for (const QString& name : names)
        addAttendee(name);
    // The accessible name is the caption after Qt has taken out the shortcut marks, which is what
    // a user reads. tabText() would return the raw caption, with any doubled "&" still in it.
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(w.PageControl2->tabBar());
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->childCount(), 3) << "a child for each tab, then the scroll buttons";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->child(i)->text(QAccessible::Name).toStdString(), names[i].toStdString());

    quitSave();
    const QByteArray file = test::readBytes(minutesPath());
    // Names are joined with three blanks. "A && B" is the hard case: if the doubling meant for the
    // caption were undone once too often, it would come out as "A & B".
    EXPECT_TRUE(file.contains("\r\nAttendees: Bob & Al   R&D   A && B\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("- Bob & Al-\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("- R&D-\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("- A && B-\r\n")) << file.toStdString();
}

TEST_F(QuitSave, AttendeePagesFollowTheOrderOfTheClicks)
{
    TForm1& w = start();

    // Cancelling uses up the first page: its caption becomes empty, and the next name gets a page
    // of its own instead of this one.
    addAttendee(QString()); // Cancel on the very first click
    EXPECT_EQ(w.PageControl2->tabText(0), QString());
    EXPECT_EQ(w.AttendeeCount, 0);

    addAttendee(QStringLiteral("Ann"));
    addAttendee(QStringLiteral("Ann"));
    addAttendee(QStringLiteral("Bob"));
    ASSERT_EQ(w.AttendeeCount, 3);
    // AttendeeCount leaves out the first page, so three attendees make four pages. For the same
    // reason the tab of attendee i is i + 1, while its editor and page are found at i.
    EXPECT_EQ(w.PageControl2->count(), 4);
    EXPECT_EQ(w.PageControl2->currentIndex(), 0) << "the page shown does not change";
    const char* names[] = {"Ann", "Ann", "Bob"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.PageControl2->tabText(i + 1).toStdString(), names[i]);
        EXPECT_EQ(w.AttendeeEditors[size_t(i)]->parentWidget(), w.AttendeePages[size_t(i)]);
    }
    type(w.AttendeeEditors[2], QStringLiteral("Bob's notes"));

    quitSave();
    const QByteArray file = test::readBytes(minutesPath());
    // The empty first name keeps its place in the list: the blank after the colon and the three
    // that part two names make four before "Ann". Its section is written as well, under the
    // heading "- -".
    EXPECT_TRUE(file.contains("\r\nAttendees:    Ann   Ann   Bob\r\n"));
    EXPECT_TRUE(file.contains(
        "- -\r\n===============\r\n\r\n\r\n- Ann-\r\n===============\r\n\r\n\r\n"
        "- Ann-\r\n===============\r\n\r\n\r\n- Bob-\r\n===============\r\nBob's notes\r\n\r\n"));
}

// The first page counts as free while its caption reads "Untitled", even if the user typed that
// word. The next name therefore replaces it and no page is added.
TEST_F(QuitSave, NamingTheFirstPageUntitledKeepsItUnnamed)
{
    TForm1& w = start();
    addAttendee(QStringLiteral("Untitled"));
    addAttendee(QStringLiteral("Operations"));
    EXPECT_EQ(w.PageControl2->tabText(0), QStringLiteral("Operations"));
    EXPECT_EQ(w.AttendeeCount, 0);
}

TEST_F(QuitSave, NoMoreThanNinetyNineFurtherAttendees)
{
    TForm1& w = start();
    // Fills the page that is already there and is not counted, so the 99 names of the loop bring
    // the count to 99 and the pages to 100.
    addAttendee(QStringLiteral("First"));
    for (int i = 0; i < TForm1::AttendeeSlots; ++i)
        addAttendee(QStringLiteral("A%1").arg(i));
    ASSERT_EQ(w.AttendeeCount, 99);

    // Clicked directly and not through addAttendee(), since no prompt may open and a queued name
    // would be left over.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    EXPECT_EQ(w.AttendeeCount, 99);
    EXPECT_EQ(w.PageControl2->count(), 100);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Notice);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("No more attendees can be added."));
    EXPECT_EQ(dialogs.prompts().size(), 100) << "no name is asked for";
}

TEST_F(QuitSave, ANewAttendeeCountsAsAChangeWhenClosing)
{
    TForm1& w = start();
    addAttendee(QStringLiteral("Operations"));
    // "No" stops the close and the form stays open. The single question shows that a new attendee,
    // with nothing typed in the notes, is enough to mark the form as changed.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(dialogs.questions().size(), 1);
}

TEST_F(QuitSave, WithTheMailEnabledAFailedMailWritesNothing)
{
    // Empty settings leave the mail switched on, as the ticked box confirms. A mail that fails
    // must stop the save before the file is written and before the editor ends.
    TForm1& w = start(QByteArray());
    ASSERT_TRUE(w.CheckBox1->isChecked());
    type(w.Edit1, QStringLiteral("Budget"));

    quitSave();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_FALSE(QFile::exists(minutesPath()));
    EXPECT_EQ(quits, 0);

    // Clearing the box takes effect at once, without saving the options: the second press skips
    // the mail and writes what was typed before the failure.
    w.CheckBox1->click();
    quitSave();
    EXPECT_TRUE(test::readBytes(minutesPath()).contains("Topics: Budget\r\n"));
    EXPECT_EQ(quits, 1);
}

TEST_F(QuitSave, AnOptionsChangeThatWasNotSavedIsNeitherWrittenNorStored)
{
    TForm1& w = start();
    // Button3, which saves the options, is not pressed after this. The heading of the minutes
    // keeps the company known at start-up, and the settings file does not get the new text.
    w.Edit8->setText(QStringLiteral("Acme Ltd"));
    quitSave();
    EXPECT_TRUE(test::readBytes(minutesPath()).startsWith("Meeting Minutes for Harnock\r\n"));
    EXPECT_FALSE(test::readBytes(dir.file(QStringLiteral("quilledit.INI"))).contains("Acme"));
}

TEST_F(QuitSave, ErrorsKeepTheWindowTheOldFileAndWhatWasTyped)
{
    const test::TempDir elsewhere;
    // Three ways to make the target path unusable. The 300 letters in the last one exceed the 255
    // bytes that common Linux file systems allow for a single name.
    const struct {
        const char* name;
        QString saveDir;
        const char* message;
    } cases[] = {
        {"missing folder", elsewhere.path() + QStringLiteral("/gone/"), "Invalid filename."},
        {"folder in the file's place", elsewhere.path() + QStringLiteral("/"),
         "File access denied."},
        {"path too long",
         elsewhere.path() + QLatin1Char('/') + QString(300, QLatin1Char('d')) + QLatin1Char('/'),
         "Invalid filename."},
    };
    // A folder with the very name of the minutes file, for the second case. It is also the one
    // entry that may be in elsewhere at the end.
    QDir(elsewhere.path()).mkdir(QStringLiteral("031202.mnt"));
    for (const auto& c : cases) {
        test::ScriptedDialogs answers;
        // Written before the form is built, because the form reads SaveDir as it starts.
        test::writeBytes(dir.file(QStringLiteral("quilledit.INI")),
                         "[Options]\r\nAutoEmail=false\r\nSaveDir=" + c.saveDir.toUtf8() + "\r\n");
        TForm1 w;
        w.QuitApplication = [this] { ++quits; };
        w.show();
        QTest::keyClicks(w.Edit1, QStringLiteral("Budget"));

        QTest::mouseClick(w.Button1, Qt::LeftButton);
        EXPECT_EQ(answers.messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(quits, 0) << c.name;
        EXPECT_TRUE(w.isVisible()) << c.name;
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("Budget")) << c.name;
    }
    // Hidden entries are listed too, so a temporary file left behind by a failed save would show
    // up here.
    EXPECT_EQ(
        QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("031202.mnt")});
}

TEST_F(QuitSave, AFullDiskKeepsTheOldFileAndASecondPressWorksOnceThereIsRoom)
{
    // Of the 64 KiB, the filler takes 40 and the old minutes a little more, so under 24 KiB are
    // free and the 30 KiB of notes do not fit. Without the filler there is room for the new file
    // beside the old one.
    test::Tmpfs disk(QStringLiteral("size=64k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QByteArray old = "earlier minutes\r\n" + Closing + "\r\nA reader's comment.\r\n";
    test::writeBytes(disk.file(QStringLiteral("031202.mnt")), old);
    test::writeBytes(disk.file(QStringLiteral("filler")), QByteArray(40 * 1024, 'f'));

    TForm1& w = start("[Options]\r\nAutoEmail=false\r\nSaveDir=" + disk.path().toUtf8() + "/\r\n");
    w.AddictRichEdit2->setPlainText(QString(30 * 1024, QLatin1Char('n')));

    quitSave();
    EXPECT_EQ(dialogs.messageTexts(), QStringList{QStringLiteral("Disk full.")});
    EXPECT_EQ(test::readBytes(disk.file(QStringLiteral("031202.mnt"))), old);
    // The two files are the old minutes and the filler.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file";
    EXPECT_EQ(quits, 0);

    ASSERT_TRUE(QFile::remove(disk.file(QStringLiteral("filler"))));
    quitSave();
    EXPECT_EQ(quits, 1);
    const QByteArray file = test::readBytes(disk.file(QStringLiteral("031202.mnt")));
    // The comment can come only from the old file on the disk, which is why the failed first press
    // must leave that file whole.
    EXPECT_TRUE(file.endsWith(Closing + "\r\nA reader's comment.\r\n"))
        << "the comment is carried over";
}

TEST_F(QuitSave, LinesPastedIntoAFieldStayOnItsLineOfTheFile)
{
    TForm1& w = start("[Options]\r\nAutoEmail=false\r\nCustom1Value=Shift\r\n");
    // Pastes with Ctrl+V, as a user does, so the field's own treatment of pasted text is tested;
    // setText() would go round it.
    const auto paste = [](QLineEdit* field, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    };
    paste(w.Edit1, QStringLiteral("Line 3\r\nLine 4\r\n"));
    paste(w.Edit24, QStringLiteral("Day\nNight"));
    paste(w.Edit10, QStringLiteral("9,850\r"));

    quitSave();

    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'\n').toStdString();
    const QByteArray file = test::readBytes(minutesPath());
    EXPECT_TRUE(file.contains("\r\nTopics: Line 3 Line 4 \r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nShift: Day Night\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nSales Actual:   9,850 \r\n")) << file.toStdString();
    // If there are as many CRs as CR LF pairs, every CR belongs to a pair; the same count is then
    // made for LF.
    EXPECT_EQ(file.count('\r'), file.count("\r\n")) << "no lone CR";
    EXPECT_EQ(file.count('\n'), file.count("\r\n")) << "no lone LF";
}

// An old day's file whose readers' comments cannot be told apart from its
// minutes is kept beside the new one; the keeper is told where before the
// editor ends.
TEST_F(QuitSave, CommentsThatCannotBeToldApartAreReportedBeforeTheEditorEnds)
{
    // The sample already has the closing heading, and a second one is added here, so there are two
    // places where the comments could begin.
    const QByteArray old =
        test::readBytes(QStringLiteral(QUILLERY_FIXTURES "/031202.mnt")) + "\r\n" + Closing;
    const struct {
        const char* name;
        QStringList earlierCopies;
        QString backup;
    } cases[] = {
        {"the first copy", {}, QStringLiteral("031202.mnt.bak")},
        {"beside an earlier copy",
         {QStringLiteral("031202.mnt.bak")},
         QStringLiteral("031202.mnt.2.bak")},
    };
    for (const auto& c : cases) {
        test::ScriptedDialogs answers;
        // The second case finds "031202.mnt.bak" taken. The new copy has to go to the next free
        // name, "031202.mnt.2.bak", and not over the earlier one.
        for (const QString& copy : c.earlierCopies)
            test::writeBytes(dir.file(copy), "an earlier copy\r\n");
        // Put back for each case, because the save of the case before replaced it with new
        // minutes.
        test::writeBytes(minutesPath(), old);
        test::writeBytes(settingsPath(), "[Options]\r\nAutoEmail=false\r\n");
        TForm1 w;
        std::size_t messagesAtQuit = 0;
        int ends = 0;
        // Notes how many messages had been shown at the moment of ending. Counting them only after
        // the click could not tell whether the notice came before the end or after it.
        w.QuitApplication = [&] {
            ++ends;
            messagesAtQuit = answers.messages().size();
        };
        w.show();

        QTest::mouseClick(w.Button1, Qt::LeftButton);

        ASSERT_EQ(answers.messages().size(), 1u) << c.name;
        const test::ScriptedDialogs::Message& message = answers.messages()[0];
        EXPECT_EQ(message.kind, MessageKind::Information) << c.name;
        EXPECT_EQ(message.caption, applicationTitle()) << c.name;
        EXPECT_EQ(message.text,
                  QStringLiteral("The readers' comments could not be told apart from the minutes. "
                                 "The old file is kept as %1.")
                      .arg(QDir::toNativeSeparators(dir.file(c.backup))))
            << c.name;
        EXPECT_EQ(ends, 1) << c.name << ": the editor still ends after OK";
        EXPECT_EQ(messagesAtQuit, 1u) << c.name << ": told before it ends";
        EXPECT_EQ(test::readBytes(dir.file(c.backup)), old) << c.name;
        // The new file stops at its own closing heading: since the comments could not be told
        // apart, none are carried over, and the backup alone holds them.
        EXPECT_TRUE(test::readBytes(minutesPath()).endsWith("\r\n\r\n" + Closing)) << c.name;
    }
}
