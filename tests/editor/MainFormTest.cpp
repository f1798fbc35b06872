/*
 * Runs the editor's main window against a settings file in a temporary folder and checks what the
 * user would find: texts, positions, focus order, the bytes stored and the questions asked. A test
 * puts the settings file in the state it needs, builds the form, changes fields, then saves or
 * closes and compares the window with the file. Answers to yes/no questions are queued in the
 * scripted dialogs before the close that raises them, because the question comes up inside that
 * call. Error messages and questions are recorded apart, so a test can count both.
 */
#include "Application.h"
#include "Clock.h"
#include "EditorFixture.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "Tmpfs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace quillery;

namespace {

// An editor installed in a fresh folder, started on Tuesday 12 March 2002.
class EditorWindow : public test::EditorFixture {
protected:
    // The file has to be written before start(), since the tests look at the window straight after
    // and expect the stored values in it.
    TForm1& startWith(const QByteArray& settings)
    {
        test::writeBytes(settingsPath(), settings);
        return start();
    }
};

// Presses a button as the user does, so that an error of its handler reaches
// the application's error handler.
void press(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Also the title after a save that failed. A successful save changes the wording to "Create
// Morning Minutes", so finding this text again shows that the failed save left the title alone.
const QString FirstStartTitle =
    QStringLiteral("Create Meeting Minutes for Tuesday, March 12, 2002 - Harnock");

} // namespace

TEST_F(EditorWindow, FirstStartShowsTheDefaultsAndCreatesNoFile)
{
    TForm1& w = start();

    EXPECT_EQ(w.windowTitle(), FirstStartTitle);
    // The order of the array matters: index 0 is Label26 and must read "Custom1", index 5 is
    // Label31 and must read "Custom6".
    const QLabel* labels[] = {w.Label26, w.Label27, w.Label28, w.Label29, w.Label30, w.Label31};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(labels[i]->text(), QStringLiteral("Custom%1").arg(i + 1));
    // Goals are text, not numbers: the comma is part of the value and goes into the settings file
    // as it stands.
    EXPECT_EQ(w.Edit9->text(), QStringLiteral("10,000"));
    EXPECT_EQ(w.Edit11->text(), QStringLiteral("13,500"));
    EXPECT_EQ(w.Label45->text(), QStringLiteral("AutoEmail is Enabled"));
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("Harnock"));
    EXPECT_EQ(w.Edit33->text(), QStringLiteral("minutes@harnock.example"));
    EXPECT_EQ(w.edit34->text(), QStringLiteral("minutes@harnock.example"));
    EXPECT_EQ(w.Edit35->text(), QStringLiteral("Minutes Email"));
    EXPECT_EQ(w.ListBox1->count(), 0);

    // The name is month, day and two-digit year: 12 March 2002 gives 03, 12 and 02, so 031202.mnt.
    // With no SaveDir stored it lies in the program's own folder.
    const QString expectedOutput = dir.path() + QStringLiteral("/031202.mnt");
    EXPECT_EQ(w.OutputFilePath, expectedOutput);
    EXPECT_EQ(w.Edit7->text(), expectedOutput);
    EXPECT_FALSE(w.Edit7->isEnabled());
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.AttendeeCount, 0);
    // Starting only reads. The defaults reach the disk with the first save or close.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(EditorWindow, ControlsStandAtTheirDesignedPlacesWithTheirTexts)
{
    TForm1& w = start();
    EXPECT_EQ(w.size(), QSize(544, 457));
    // Equal minimum and maximum sizes are what pins the window, so both have to change together if
    // the design's size does.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the window is not resizable";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.PageControl1->tabText(0), QStringLiteral("Details"));
    EXPECT_EQ(w.PageControl1->tabText(1), QStringLiteral("Options"));
    EXPECT_EQ(w.PageControl1->tabText(2), QStringLiteral("About"));
    EXPECT_EQ(w.PageControl2->tabText(0), QStringLiteral("Untitled"));
    EXPECT_EQ(w.Edit9->toolTip(), QStringLiteral("This value is set in the options window"));
    EXPECT_EQ(w.Edit11->toolTip(), QStringLiteral("This value is set in the options window"));

    // Places are x, y, width and height relative to the control's parent, not to the window. The
    // text is compared only for group boxes and buttons; for other controls it stays empty and is
    // not looked at.
    const struct {
        QWidget* control;
        QRect place;
        QString text;
    } cases[] = {
        {w.Edit1, {46, 3, 216, 21}, {}},
        {w.Edit4, {357, 29, 171, 21}, {}},
        {w.GroupBox2, {7, 54, 138, 65}, QStringLiteral("Sales")},
        {w.Edit10, {57, 40, 77, 21}, {}},
        {w.GroupBox3, {7, 140, 138, 64}, QStringLiteral("Production")},
        {w.GroupBox6, {148, 53, 381, 172}, QStringLiteral("Custom Fields")},
        {w.Edit29, {112, 136, 257, 21}, {}},
        {w.PageControl2, {8, 236, 283, 144}, {}},
        {w.GroupBox8, {296, 226, 233, 155}, QStringLiteral("Health and Saftey Issues")},
        {w.AddictRichEdit2, {6, 24, 221, 125}, {}},
        {w.Button2, {8, 384, 89, 25}, QStringLiteral("Add Attendee...")},
        {w.Button1, {438, 384, 90, 25}, QStringLiteral("Quit/Save")},
        {w.StatusBar1, {0, 410, 536, 19}, {}},
        {w.GroupBox1, {3, 6, 516, 78}, QStringLiteral("General Options")},
        {w.Edit7, {115, 44, 323, 21}, {}},
        {w.Button4, {442, 44, 21, 21}, QStringLiteral("...")},
        {w.Button5, {467, 44, 42, 21}, QStringLiteral("Default")},
        {w.GroupBox7, {3, 88, 185, 297}, QStringLiteral("Custom Feild Setup")},
        {w.Edit30, {65, 136, 112, 21}, {}},
        {w.Button3, {8, 399, 75, 25}, QStringLiteral("Save Options")},
        {w.GroupBox9, {192, 88, 327, 81}, QStringLiteral("Pre-Defined Goals")},
        {w.GroupBox10, {192, 171, 326, 254}, QStringLiteral("Auto-Send Minutes by Email")},
        {w.CheckBox1, {9, 15, 97, 17}, QStringLiteral("Enabled")},
        {w.ListBox1, {7, 48, 306, 65}, {}},
        {w.Button7, {8, 116, 51, 25}, QStringLiteral("Add...")},
        {w.Button8, {64, 116, 51, 25}, QStringLiteral("Delete")},
        {w.Edit35, {8, 221, 305, 21}, {}},
        {w.Image1, {8, 8, 313, 105}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.control->geometry(), c.place) << c.control->objectName().toStdString();
        if (auto* group = qobject_cast<QGroupBox*>(c.control)) {
            EXPECT_EQ(group->title(), c.text);
        }
        // A check box is a QAbstractButton too, so CheckBox1's "Enabled" is compared here along
        // with the push buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
    }

    // Only the top left corner is fixed for labels, not their size. A null buddy states that the
    // label belongs to no field, and that is checked as well.
    const struct {
        QLabel* label;
        QPoint at;
        const char* text;
        QWidget* buddy;
    } labels[] = {
        {w.Label2, {5, 11}, "Topics:", w.Edit1},
        {w.Label7, {269, 11}, "Comments:", w.Edit2},
        {w.Label3, {6, 37}, "Days Accident Free:", w.Edit3},
        {w.Label4, {269, 37}, "Complaints:", w.Edit4},
        {w.Label8, {8, 21}, "Goal:", w.Edit9},
        {w.Label11, {8, 45}, "Actual:", w.Edit12},
        {w.Label31, {10, 142}, "Custom6", w.Edit29},
        {w.Label34, {8, 221}, "Meeting Attendee Notes:", nullptr},
        {w.Label45, {312, 392}, "AutoEmail is Enabled", nullptr},
        {w.Label14, {8, 23}, "Company:", w.Edit8},
        {w.Label1, {8, 51}, "Current Output File:", w.Edit7},
        {w.Label24, {8, 93}, "Custom 4: ", w.Edit22},
        {w.Label37, {8, 15}, "Sales", w.Edit31},
        {w.Label39, {8, 33}, "Send To:", w.ListBox1},
        {w.Label40, {7, 153}, "Mail Server: ", w.Edit33},
        {w.Label41, {8, 181}, "Mail From: ", w.edit34},
        {w.Label42, {8, 204}, "Subject Line:", w.Edit35},
        {w.Label33, {8, 120}, "Written by the Quillery team at Harnock Inc.", nullptr},
        {w.Label35, {8, 136}, "Click here for more on the application", nullptr},
        {w.Label36, {8, 152}, "Email  us at minutes@harnock.example", nullptr},
    };
    for (const auto& l : labels) {
        EXPECT_EQ(l.label->pos(), l.at) << l.text;
        // The comparison is exact, so trailing blanks count, as in "Custom 4: " and "Mail From: ".
        EXPECT_EQ(l.label->text().toStdString(), l.text);
        EXPECT_EQ(l.label->buddy(), l.buddy) << l.text;
        // A field with a label in front of it must also carry an accessible name, which is what a
        // screen reader announces.
        if (l.buddy != nullptr) {
            EXPECT_FALSE(l.buddy->accessibleName().isEmpty()) << l.text;
        }
    }
}

TEST_F(EditorWindow, TabMovesThroughTheFieldsInTheDesignedOrder)
{
    TForm1& w = start();
    // The order is not that of the numbers or the rows: the goal and actual fields, Edit9 to
    // Edit12, come before Edit1.
    const QList<QWidget*> details = {
        w.Edit9,           w.Edit10,          w.Edit11,  w.Edit12, w.Edit1,
        w.Edit2,           w.Edit3,           w.Edit4,   w.Edit24, w.Edit25,
        w.Edit26,          w.Edit27,          w.Edit28,  w.Edit29, w.PageControl2,
        w.AddictRichEdit1, w.AddictRichEdit2, w.Button1, w.Button2};
    // Walk the focus chain from the first field and keep the fields of the
    // list in the order met.
    QList<QWidget*> met;
    // Qt's focus chain is a ring that also holds widgets missing from the list, such as the form
    // itself, so those are passed over. The test for the end comes after the step because the walk
    // starts on the very field it ends on.
    QWidget* at = details.first();
    do {
        if (details.contains(at) && !met.contains(at))
            met.append(at);
        at = at->nextInFocusChain();
    } while (at != details.first());
    EXPECT_EQ(met, details);
    // A QTextEdit takes Tab as a character by default, which would trap the user in the notes even
    // with a correct focus chain.
    EXPECT_TRUE(w.AddictRichEdit1->tabChangesFocus());
    EXPECT_TRUE(w.AddictRichEdit2->tabChangesFocus());
}

TEST_F(EditorWindow, TheSettingsFileFillsTheOptionsAndTheDetails)
{
    // The address keys are out of order and 2 is missing on purpose. The list must still hold
    // three rows, ordered by key: 0 gives the first row and 3 the last.
    TForm1& w =
        startWith("[Options]\r\nCompany=Acme Ltd\r\nCustom3Value=Scrap\r\nGoalSales=7\r\n"
                  "AutoEmail=false\r\nHostAddress=mail.acme.example\r\nSaveDir=/srv/minutes\r\n"
                  "[Emails]\r\n1=b@acme.example\r\n0=a@acme.example\r\n3=d@acme.example\r\n");

    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Create Meeting Minutes for Tuesday, March 12, 2002 - Acme Ltd"));
    EXPECT_EQ(w.Label28->text(), QStringLiteral("Scrap"));
    EXPECT_EQ(w.Edit9->text(), QStringLiteral("7"));
    EXPECT_EQ(w.Edit33->text(), QStringLiteral("mail.acme.example"));
    ASSERT_EQ(w.ListBox1->count(), 3);
    EXPECT_EQ(w.ListBox1->item(0)->text(), QStringLiteral("a@acme.example"));
    EXPECT_EQ(w.ListBox1->item(2)->text(), QStringLiteral("d@acme.example"));
    // A folder without its separator is joined as it stands.
    EXPECT_EQ(w.OutputFilePath, QStringLiteral("/srv/minutes031202.mnt"));

    EXPECT_EQ(w.Label45->text(), QStringLiteral("AutoEmail is Disabled"));
    // These controls follow the mail switch. The switch itself is left out and must stay enabled,
    // or mail could not be turned on again.
    const QWidget* mailControls[] = {w.ListBox1, w.Button7, w.Button8,
                                     w.Edit33,   w.edit34,  w.Edit35};
    for (const QWidget* control : mailControls)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(w.CheckBox1->isEnabled());

    w.CheckBox1->click();
    EXPECT_EQ(w.Label45->text(), QStringLiteral("AutoEmail is Enabled"));
    for (const QWidget* control : mailControls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // The file still says false although the window now says enabled; a changed option is stored
    // by Save Options or by closing.
    EXPECT_EQ(test::readBytes(settingsPath()).count("AutoEmail=false"), 1)
        << "the switch alone writes nothing";
}

TEST_F(EditorWindow, SaveOptionsStoresTheOptionsAndCopiesThemToTheDetails)
{
    TForm1& w = start();
    w.Edit20->setText(QStringLiteral("Downtime"));
    EXPECT_EQ(w.Label27->text(), QStringLiteral("Custom2")) << "only a save renames the field";
    // This types into the goal on the details page, not the one on the options page. The save
    // below copies the options' goal over it, so the typed 5 is lost and "10,000" is back.
    QTest::keyClicks(w.Edit9, QStringLiteral("5"));
    // The blanks at both ends show where trimming happens: the file keeps " Acme Ltd " as typed,
    // while the title shows "Acme Ltd".
    w.Edit8->setText(QStringLiteral(" Acme Ltd "));

    press(w.Button3);
    const QByteArray first = test::readBytes(settingsPath());
    EXPECT_EQ(w.Label27->text(), QStringLiteral("Downtime"));
    EXPECT_EQ(w.Edit9->text(), QStringLiteral("10,000")) << "the goal of the options wins";
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Create Morning Minutes for Tuesday, March 12, 2002 - Acme Ltd"));
    EXPECT_TRUE(first.startsWith("[Options]\r\nCompany= Acme Ltd \r\nCustom1Value=Custom1\r\n"
                                 "Custom2Value=Downtime\r\n"))
        << first.toStdString();
    // Values that were not set leave no trace: no SaveDir key without a chosen folder, and no
    // [Emails] section for an empty list.
    EXPECT_FALSE(first.contains("SaveDir"));
    EXPECT_FALSE(first.contains("[Emails]"));

    press(w.Button3);
    // Saving twice without a change must give the same bytes, so a save may not add, reorder or
    // trim anything.
    EXPECT_EQ(test::readBytes(settingsPath()), first);
    w.Edit21->setText(QStringLiteral("Scrap <b>bins</b>"));
    press(w.Button3);
    // QLabel guesses the format by default and would render the tags as bold text, so the format
    // has to be set explicitly.
    EXPECT_EQ(w.Label28->textFormat(), Qt::PlainText)
        << "a caption is shown as typed, never as markup";
    EXPECT_EQ(w.Label28->text(), QStringLiteral("Scrap <b>bins</b>"));
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Create Morning Minutes for Tuesday, March 12, 2002 - Acme Ltd"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EditorWindow, ClosingUntouchedStoresTheDefaultsWithoutAQuestion)
{
    TForm1& w = start();
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.questions().isEmpty());
    // A completed close lets go of the settings file; a refused one keeps it, as the test with the
    // unwritable file checks.
    EXPECT_FALSE(w.SettingsFile);
    // The whole file is compared, so the order of the keys and the CRLF line ends are fixed too. A
    // new option with a stored default has to be added here.
    EXPECT_EQ(
        test::readBytes(settingsPath()),
        QByteArray("[Options]\r\nCompany=Harnock\r\n"
                   "Custom1Value=Custom1\r\nCustom2Value=Custom2\r\nCustom3Value=Custom3\r\n"
                   "Custom4Value=Custom4\r\nCustom5Value=Custom5\r\nCustom6Value=Custom6\r\n"
                   "GoalSales=10,000\r\nGoalProd=13,500\r\nAutoEmail=true\r\n"
                   "HostAddress=minutes@harnock.example\r\nEmailFrom=minutes@harnock.example\r\n"
                   "EmailSubject=Minutes Email\r\n"));
    EXPECT_FALSE(QFile::exists(w.OutputFilePath)) << "closing never writes minutes";
}

TEST_F(EditorWindow, ClosingAfterTypingMinutesAsksFirst)
{
    // The cases send keys instead of calling setText(), because QLineEdit::setText() clears the
    // modified flag while typing sets it.
    const struct {
        const char* name;
        std::function<void(TForm1&)> type;
    } edits[] = {
        {"a line edit", [](TForm1& w) { QTest::keyClicks(w.Edit1, QStringLiteral("Budget")); }},
        {"the sales actual", [](TForm1& w) { QTest::keyClicks(w.Edit10, QStringLiteral("9")); }},
        {"a custom field", [](TForm1& w) { QTest::keyClicks(w.Edit27, QStringLiteral("x")); }},
        {"the attendee notes",
         [](TForm1& w) { QTest::keyClicks(w.AddictRichEdit1, QStringLiteral("Late")); }},
        {"the safety notes",
         [](TForm1& w) { QTest::keyClicks(w.AddictRichEdit2, QStringLiteral("Spill")); }},
    };
    for (const auto& edit : edits) {
        // The previous case ended with a close that stored the options. Without removing that
        // file, the check that No writes nothing would find it and fail.
        QFile::remove(settingsPath());
        // A fresh script for each window keeps the count of questions at one per case. It is
        // declared before the window and so outlives it.
        test::ScriptedDialogs answers;
        TForm1 w;
        w.show();
        edit.type(w);

        answers.answerYesNo(false);
        EXPECT_FALSE(w.close()) << edit.name;
        EXPECT_TRUE(w.isVisible()) << edit.name;
        EXPECT_FALSE(QFile::exists(settingsPath())) << edit.name << ": No changes nothing";
        ASSERT_EQ(answers.questions().size(), 1) << edit.name;
        EXPECT_EQ(
            answers.questions().first(),
            applicationTitle() +
                QStringLiteral(": The minutes have not been saved. Close without saving them?"));

        // Refusing does not settle the matter: the second close asks again. Yes gives up the
        // minutes, but the options are still stored.
        answers.answerYesNo(true);
        EXPECT_TRUE(w.close()) << edit.name;
        EXPECT_TRUE(QFile::exists(settingsPath())) << edit.name;
        EXPECT_TRUE(answers.allAnswered());
    }
}

TEST_F(EditorWindow, ChangesOnTheOptionsPageAloneNeedNoQuestion)
{
    TForm1& w = start();
    w.show();
    // The text is typed, as in the test above, so the page is what makes the difference here, not
    // the way of editing. The keys land behind "Harnock" and give "Harnock Ltd".
    QTest::keyClicks(w.Edit8, QStringLiteral(" Ltd"));
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_TRUE(test::readBytes(settingsPath()).contains("Company=Harnock Ltd\r\n"));
}

TEST_F(EditorWindow, AnUnwritableSettingsFileKeepsTheWindowAsItWas)
{
    TForm1& w = start();
    // A folder cannot be opened as a file for writing by anyone, so this works even when the tests
    // run as root, whom file permissions would not stop.
    ASSERT_TRUE(QDir().mkdir(settingsPath()))
        << "a folder in the settings file's place refuses writes";
    w.show();
    w.Edit19->setText(QStringLiteral("Renamed"));

    press(w.Button3);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Unable to write to ") + settingsPath() + QStringLiteral("."));
    // The details must not show options that were not stored, so a failed write leaves the label
    // and title at their old values.
    EXPECT_EQ(w.Label26->text(), QStringLiteral("Custom1"));
    EXPECT_EQ(w.windowTitle(), FirstStartTitle);

    // Closing tries the save again, which adds a second error message, and only then asks. The
    // wording differs from the question about minutes because here the options would be lost.
    dialogs.answerYesNo(false);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.messages().size(), 2u);
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().first(),
              applicationTitle() +
                  QStringLiteral(": The options could not be saved. Close without saving them?"));
    EXPECT_TRUE(w.SettingsFile) << "the settings file stays open while the window does";

    // Once the cause is gone the window closes normally.
    ASSERT_TRUE(QDir().rmdir(settingsPath()));
    // No answer is queued: the options refused earlier are still pending, get written now, and the
    // window goes without a question.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(test::readBytes(settingsPath()).contains("Custom1Value=Renamed\r\n"));
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(EditorWindow, APipeInTheSettingsFilesPlaceStartsWithTheDefaults)
{
    // Opening a pipe for reading normally blocks until a writer appears, so a start that simply
    // opened the file would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settingsPath()).constData(), 0600), 0);
    TForm1& w = start();
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("Harnock"));
    EXPECT_EQ(w.windowTitle(), FirstStartTitle);

    w.show();
    press(w.Button3);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Unable to write to ") + settingsPath() + QStringLiteral("."));
    // One answer is enough: the failed save on closing raises a single question, and Yes lets the
    // window go without its options.
    dialogs.answerYesNo(true);
    EXPECT_TRUE(w.close());
}

// The fixture's folder is not used because the program has to live on a disk of its own, so the
// program path, clock and dialogs are set up by hand. They are declared before the form, which
// reads them, and are destroyed after it.
TEST(EditorInAReadOnlyFolder, ClosesWithoutItsOptionsWhenTheUserSaysSo)
{
    test::Tmpfs disk(QStringLiteral("size=64k"));
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString settings = disk.file(QStringLiteral("quilledit.INI"));
    const QByteArray stored = "[Options]\r\nCompany=Acme\r\n";
    test::writeBytes(settings, stored);
    // The settings are written first, since nothing can be afterwards. A read-only mount refuses
    // root as well, unlike permission bits.
    ASSERT_TRUE(disk.remount(QStringLiteral("ro")));
    ScopedProgramPath program(disk.file(QStringLiteral("quilledit")));
    ScopedClock clock(QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2)));
    test::ScriptedDialogs dialogs;
    TForm1 w;
    w.show();
    w.Edit8->setText(QStringLiteral("Other"));

    dialogs.answerYesNo(true);
    EXPECT_TRUE(w.close());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Unable to write to ") + settings + QStringLiteral("."));
    EXPECT_FALSE(w.SettingsFile);
    // The stored company is still Acme: the refused write has neither emptied nor shortened the
    // file.
    EXPECT_EQ(test::readBytes(settings), stored);
    EXPECT_TRUE(dialogs.allAnswered());
}

// Text copied from a mail or a document often holds line breaks; a field of
// the window holds one line, and what was pasted counts as typed.
TEST_F(EditorWindow, EveryFieldTakesPastedLinesAsOneLine)
{
    TForm1& w = start();
    w.show();
    const QList<QLineEdit*> fields = w.findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    // Holds the five kinds of break: CRLF, CR, LF, and the Unicode line and paragraph separators.
    // CRLF must become one blank, not two, to give "a b c d e f".
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc\nd\u2028e\u2029f"));
    for (QLineEdit* field : fields) {
        // Selecting first makes the paste replace the field's default text, so the result can be
        // compared whole. Calling paste() directly also works on a disabled field, which would get
        // no key events.
        field->selectAll();
        field->paste();
        EXPECT_EQ(field->text(), QStringLiteral("a b c d e f"))
            << field->objectName().toStdString();
    }

    w.Edit1->clear();
    w.Edit1->setModified(false);
    // Goes by the keyboard this time, the way a user pastes, where the loop called the slot. The
    // field is emptied first so that the text can only come from this key press.
    QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("a b c d e f"));
    dialogs.answerYesNo(false);
    EXPECT_FALSE(w.close()) << "closing after a paste asks first";
    EXPECT_EQ(dialogs.questions().size(), 1);
}
