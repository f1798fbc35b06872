/*
 * Starts the viewer on a folder of test files, drives its windows through clicks, keys and menu
 * actions, and checks the view's text, the chosen path, the chooser's visibility and the reported
 * messages. A test usually writes its files, calls start() and then picks an entry, in that order,
 * because the chooser's list is built at start-up and not again. The fixture holds what the steps
 * share: the folder, the recorded messages and the windows. The tests count on a current day of
 * March 12, 2002, so today's file is 031202.mnt. Files mostly end their lines with "\r\n" but the
 * view's text with "\n", so expected text is converted before it is compared.
 */
#include "ViewerFixture.h"

#include "Application.h"
#include "DisplayedLines.h"
#include "DrawnLines.h"
#include "FileLock.h"
#include "MinutesListing.h"
#include "MinutesText.h"
#include "TextFile.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>

using namespace quillery;
using quillery::test::press;

namespace {

using ViewerWindow = test::ViewerWindows;

// The bytes as they lie in the file. Comparisons with the view replace "\r\n" in a copy, because
// QByteArray::replace changes the array it is called on and this one is const.
const QByteArray Minutes = "Meeting Minutes for Harnock\r\n"
                           "=====================================================\r\n"
                           "\r\n"
                           "Date: Tuesday, March 12, 2002\r\n";

QByteArray manyLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "Line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// The whole error message for a file that fails to open, with the system's words for the cause set
// between the path and a final full stop. For the path /m/a.mnt and the cause "Is a directory" it
// gives: Cannot open file "/m/a.mnt". Is a directory. It is a std::string so that a failed
// comparison prints readable text.
std::string cannotOpen(const QString& path, const char* cause)
{
    return "Cannot open file \"" + path.toStdString() + "\". " + cause + ".";
}

} // namespace

// The one minutes file here is a day old, so today's file is missing. The title still names today
// and start-up reports nothing: the search for today's file waits until "Today" is chosen.
TEST_F(ViewerWindow, StartShowsTheTitleAndTheChooserWithTodaySelected)
{
    dir.write(QStringLiteral("031102.mnt"), Minutes);
    // A file without the .mnt ending, which has to stay out of the list. That is why the count
    // below is 2: "Today" and 031102.mnt.
    dir.write(QStringLiteral("notes.txt"), "x");
    start();

    EXPECT_EQ(form1->windowTitle(), QStringLiteral("Meeting Minutes for Tuesday, March 12, 2002"));
    TForm3* chooser = form1->Form3;
    // An ASSERT, since the lines after it use the pointer and a null one would end the whole test
    // program.
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select Minutes File"));
    EXPECT_EQ(chooser->windowType(), Qt::Tool);
    EXPECT_EQ(chooser->windowModality(), Qt::NonModal);
    EXPECT_EQ(chooser->parentWidget(), form1.get()) << "the chooser stays with the main window";
    ASSERT_EQ(chooser->ListBox1->count(), 2);
    EXPECT_EQ(chooser->ListBox1->item(0)->text(), QStringLiteral("Today"));
    EXPECT_EQ(chooser->ListBox1->item(1)->text(), QStringLiteral("031102.mnt"));
    EXPECT_EQ(chooser->ListBox1->selectedItems(),
              QList<QListWidgetItem*>{chooser->ListBox1->item(0)});
    // With the focus on "OK" and "Today" selected, a single Return after start-up opens today's
    // file.
    EXPECT_EQ(chooser->focusWidget(), chooser->Button1);

    EXPECT_TRUE(form1->CurrentMinutesPath.isEmpty());
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
    ASSERT_NE(form2, nullptr);
    EXPECT_EQ(form2->parentWidget(), form1.get())
        << "the comment window stays with the main window";
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(dialogs.messages().empty());
}

// Pins the layout, fonts, texts, scroll bars, tab order and menu to fixed values, so that any
// change to the look of the windows has to be made here as well.
TEST_F(ViewerWindow, WindowsAndControlsStandAtTheirDesignedPlaces)
{
    start();
    TForm3& chooser = *form1->Form3;

    EXPECT_EQ(form1->pos(), QPoint(1, 0));
    // Measured on the central widget, because the size of the main window also takes in its menu
    // bar.
    EXPECT_EQ(form1->centralWidget()->size(), QSize(544, 382)) << "the client area";
    // Equal smallest and largest sizes are what keeps a window from being resized; the chooser and
    // the comment window are checked the same way below.
    EXPECT_EQ(form1->minimumSize(), form1->maximumSize()) << "the main window is not resizable";
    EXPECT_FALSE(form1->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(chooser.pos(), QPoint(18, 17));
    EXPECT_EQ(chooser.size(), QSize(150, 240));
    EXPECT_EQ(chooser.minimumSize(), chooser.maximumSize());
    EXPECT_EQ(form2->pos(), QPoint(45, 79));
    EXPECT_EQ(form2->size(), QSize(436, 242));
    EXPECT_EQ(form2->minimumSize(), form2->maximumSize());
    EXPECT_EQ(form2->windowTitle(), QStringLiteral("Add Comment"));
    EXPECT_FALSE(form2->windowFlags() & Qt::WindowMaximizeButtonHint);

    // One row for each control to check. The text is compared just for buttons and labels, so the
    // rows of the edits and the list leave it empty.
    const struct {
        QWidget* control;
        QRect place;
        QString text;
        QString family;
        int points;
        bool bold;
    } controls[] = {
        {form1->Memo1, {1, 28, 541, 351}, {}, "Tahoma", 9, false},
        {form1->Button1, {1, 1, 132, 25}, "Add Comment...", "Gill Sans", 12, true},
        {form1->Button3, {137, 1, 111, 25}, "Exit", "Gill Sans", 12, true},
        {chooser.ListBox1, {0, 1, 150, 209}, {}, "MS Sans Serif", 8, false},
        {chooser.Button1, {40, 213, 75, 25}, "OK", "MS Sans Serif", 8, false},
        {form2->StaticText1,
         {10, 6, 386, 18},
         "Please type the text of your comment and when finished, click done.",
         "Tahoma",
         9,
         false},
        {form2->Memo1, {8, 32, 417, 145}, {}, "Tahoma", 9, false},
        {form2->Button1, {352, 200, 75, 25}, "Done", "MS Sans Serif", 8, false},
    };
    for (const auto& c : controls) {
        const std::string name = c.control->objectName().toStdString();
        EXPECT_EQ(c.control->geometry(), c.place) << name;
        EXPECT_EQ(c.control->font().family(), c.family) << name;
        EXPECT_EQ(c.control->font().pointSize(), c.points) << name;
        EXPECT_EQ(c.control->font().bold(), c.bold) << name;
        // The casts pick the check by the control's real type: a QPlainTextEdit or QListWidget is
        // neither a button nor a label and passes both by.
        if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text) << name;
        }
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.text) << name;
        }
    }

    QPlainTextEdit* view = form1->Memo1;
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab goes from the view to the buttons.
    const QList<QWidget*> tabOrder = {form1->Memo1, form1->Button1, form1->Button3};
    // The focus chain is a ring that also holds widgets outside this check, such as inner parts of
    // the edit. The walk notes the three wanted controls in the order it meets them and skips the
    // rest, so extra widgets in between do not matter.
    QList<QWidget*> met;
    QWidget* at = form1->Memo1;
    // The test stands at the end of the loop because the walk starts at Memo1, the very widget
    // that ends it; tested first, it would stop before the first step.
    do {
        if (tabOrder.contains(at) && !met.contains(at))
            met.append(at);
        at = at->nextInFocusChain();
    } while (at != form1->Memo1);
    EXPECT_EQ(met, tabOrder);

    QPlainTextEdit* box = form2->Memo1;
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab has to leave the box instead of typing a tab character, or the keyboard could not get
    // from the comment to "Done" that way.
    EXPECT_TRUE(box->tabChangesFocus());
    // Neither default nor autoDefault, so Return pressed elsewhere in the comment window does not
    // press "Done".
    EXPECT_FALSE(form2->Button1->isDefault());
    EXPECT_FALSE(form2->Button1->autoDefault());

    EXPECT_EQ(chooser.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(chooser.ListBox1->isSortingEnabled());
    EXPECT_EQ(chooser.ListBox1->visualItemRect(chooser.ListBox1->item(0)).height(), 13);

    // Direct children only, so that a menu nested inside "File" would not be counted as a second
    // menu of the bar.
    const QList<QMenu*> menus = form1->MainMenu1->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first(), form1->File1);
    EXPECT_EQ(form1->File1->title(), QStringLiteral("File"));
    // The designed items, with the two finding items set off after
    // "&Refresh..." (a null item is a separator).
    const struct {
        QAction* item;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {form1->AddComment1, "&Add Comment...", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {form1->Open1, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {form1->RefreshPage1, "&Refresh...", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {nullptr, "", QKeySequence()},
        {form1->Find1, "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {form1->FindInAllMinutes1, "Find in &All Minutes...",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {nullptr, "", QKeySequence()},
        {form1->Print1, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {form1->Exit1, "&Exit", QKeySequence()},
    };
    const QList<QAction*> actions = form1->File1->actions();
    // The sizes must agree before the loop, which uses one index for both lists; with a shorter
    // menu, at() would go past its end.
    ASSERT_EQ(actions.size(), qsizetype(std::size(items)));
    for (size_t i = 0; i < std::size(items); ++i) {
        if (items[i].item == nullptr) {
            EXPECT_TRUE(actions.at(qsizetype(i))->isSeparator()) << "item " << i;
            continue;
        }
        EXPECT_EQ(actions.at(qsizetype(i)), items[i].item) << items[i].caption;
        EXPECT_EQ(items[i].item->text().toStdString(), items[i].caption);
        EXPECT_EQ(items[i].item->shortcut(), items[i].shortcut) << items[i].caption;
    }
}

// 200 lines are far more than the view can show at once, so a scroll value of 0 really means the
// top and not merely that there is nothing to scroll.
TEST_F(ViewerWindow, TodayLoadsTodaysFileFromTheTop)
{
    dir.write(QStringLiteral("031202.mnt"), manyLines(200));
    start();
    press(form1->Form3->Button1);

    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(form1->Form3->isVisible()) << "a choice hides the chooser";
    EXPECT_TRUE(form1->isVisible());
    EXPECT_EQ(form1->CurrentMinutesPath, todaysPath());
    EXPECT_EQ(form1->Memo1->toPlainText(),
              QString::fromLatin1(manyLines(200)).replace("\r\n", "\n"));
    EXPECT_EQ(form1->Memo1->textCursor().position(), 0);
    EXPECT_FALSE(form1->Memo1->textCursor().hasSelection());
    EXPECT_EQ(form1->Memo1->verticalScrollBar()->value(), 0);
}

TEST_F(ViewerWindow, AFileOfManyLinesIsShownAsAViewOfOneParagraphForEachLine)
{
    // Short and wrapped lines with every kind of line end, empty lines, a
    // line without blanks, one with a tab and lines written from right to
    // left, which differ with the direction of their paragraph.
    QByteArray bytes;
    for (int i = 1; i <= 3000; ++i) {
        bytes += "Line " + QByteArray::number(i);
        if (i % 7 == 0)
            bytes += " of the minutes, with words enough for the view to wrap it at its width";
        bytes += i % 11 == 0 ? "\n" : i % 13 == 0 ? "\r" : "\r\n";
        if (i % 500 == 0)
            bytes += "\r\n\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12 "
                     "\xd7\x97\xd7\x91\xd7\xa8\xd7\x99\xd7\x9d\r\n";
    }
    // The 2000 letters have no blank to break at, so the view has to wrap inside the word. The
    // last line has no line end, which shows whether one is added or the line is lost.
    bytes += "Link: " + QByteArray(2000, 'x') + "\r\n\tTabbed\r\nlast line without line end";
    dir.write(QStringLiteral("031202.mnt"), bytes);
    start();
    press(form1->Form3->Button1);
    QPlainTextEdit* view = form1->Memo1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));

    // The same text in a bare edit of the view's size, one paragraph for
    // each line, as Qt shows it.
    QPlainTextEdit bare;
    // Font, scroll bar and size decide the width at which lines wrap. All three must match the
    // view's, or the two edits would break the same text at different places.
    bare.setFont(view->font());
    bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bare.resize(view->size());
    bare.setPlainText(minutesText(bytes));
    bare.show();
    // Both edits must be on the screen before their drawn lines are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));

    EXPECT_EQ(view->toPlainText(), bare.toPlainText());
    // Before it is laid out, every line counts for the scroll bar as a
    // paragraph does.
    EXPECT_GE(view->document()->lineCount(), bare.document()->blockCount());
    // A paragraph costs the view far more memory than a short line of text.
    EXPECT_LT(view->document()->blockCount(), 100);

    const std::vector<test::DrawnLine> lines = test::drawnLines(bare);
    EXPECT_EQ(test::drawnLines(*view), lines);
    EXPECT_EQ(displayedLines(*view), test::texts(lines));
    // Exact equality is asked for here, after the drawing, where a lower bound was enough above:
    // until a paragraph is laid out, its wrapped lines are not yet in the count.
    EXPECT_EQ(view->document()->lineCount(), bare.document()->lineCount());
}

// The view holds many lines of the file in one paragraph; a triple click
// still takes one line of the file, as in a view of one paragraph a line.
TEST_F(ViewerWindow, ATripleClickInTheViewSelectsOneLineOfTheFile)
{
    dir.write(QStringLiteral("031202.mnt"), manyLines(200));
    start();
    press(form1->Form3->Button1);
    QPlainTextEdit* view = form1->Memo1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    // Makes sure that paragraphs do hold many lines here. With a paragraph for each line, Qt's own
    // triple click would pass the test without proving anything.
    ASSERT_LT(view->document()->blockCount(), 20);

    QTextCursor line3(view->document());
    line3.setPosition(int(view->toPlainText().indexOf(QStringLiteral("Line 3\n"))) + 2);
    const QPoint point = view->cursorRect(line3).center();
    QWidget* viewport = view->viewport();
    // A click, a double click and one more press at the same point: a press that soon follows a
    // double click counts as the third click. Moving the point or waiting in between would make it
    // a plain click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
    QTest::mousePress(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);

    // Inside a paragraph a line ends with a LineSeparator, and selectedText() returns it as it is.
    // The copy below turns it into "\n", so other programs get ordinary text.
    EXPECT_EQ(view->textCursor().selectedText(),
              QStringLiteral("Line 3") + QChar(QChar::LineSeparator));
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Line 3\n"));
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

// The two ways of choosing "Today" differ in their message: "OK" says the file was not found, a
// double click that it is not accessible. Either way the chooser stays open and the view keeps its
// text.
TEST_F(ViewerWindow, TodaysMissingFileGivesTheMessageOfTheWayOfChoosing)
{
    start();
    // Text put there by the test, to show that a failed choice leaves the view alone.
    form1->Memo1->setPlainText(QStringLiteral("shown before"));

    press(form1->Form3->Button1);
    doubleClickList();

    // An ASSERT, because the messages are read by index below.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    for (const auto& message : dialogs.messages()) {
        EXPECT_EQ(message.kind, MessageKind::Notice);
        EXPECT_EQ(message.caption, applicationTitle());
    }
    EXPECT_EQ(
        dialogs.messages()[0].text,
        QStringLiteral("Todays file was not found, please choose another file from the list"));
    EXPECT_EQ(
        dialogs.messages()[1].text,
        QStringLiteral("Todays file is not accessible, please choose another file from the list"));
    EXPECT_TRUE(form1->Form3->isVisible());
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("shown before"));
    EXPECT_EQ(form1->CurrentMinutesPath, todaysPath()) << "the path is set before the test";
    EXPECT_FALSE(QFile::exists(todaysPath()));

    // A folder of today's name is no file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("031202.mnt")));
    press(form1->Form3->Button1);
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].text, dialogs.messages()[0].text);
    // Removed again so that the refresh below fails for want of a file and not because it meets a
    // folder, and so that the file written later can take the name.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("031202.mnt")));

    // "&Refresh..." then empties the view and reports today's path.
    form1->RefreshPage1->trigger();
    ASSERT_EQ(dialogs.messages().size(), 4u);
    EXPECT_EQ(dialogs.messages()[3].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[3].text.toStdString(),
              cannotOpen(todaysPath(), "No such file or directory"));
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());

    // Once today's file exists, "Today" finds it, though the list is as it was.
    dir.write(QStringLiteral("031202.mnt"), Minutes);
    press(form1->Form3->Button1);
    // Still the four messages from before: this choice succeeds without a new one.
    EXPECT_EQ(dialogs.messages().size(), 4u);
    EXPECT_EQ(form1->Form3->ListBox1->count(), 1) << "the list is built once, at start-up";
    EXPECT_EQ(form1->Memo1->toPlainText().toLatin1(), QByteArray(Minutes).replace("\r\n", "\n"));
}

// For names other than "Today" the chooser does not check the file first, so a failure shows up as
// an error from loading, after the chooser has been hidden.
TEST_F(ViewerWindow, AnyOtherItemLoadsTheFileOfThatNameWithoutATestFirst)
{
    dir.write(QStringLiteral("031202.mnt"), "today\r\n");
    // Hidden files and folders are listed too if their names end in .mnt, which is what lets
    // select() find them below.
    dir.write(QStringLiteral(".hidden.mnt"), "hidden\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mnt")));
    dir.write(QStringLiteral("vanishing.mnt"), "gone\r\n");
    start();
    form1->Memo1->setPlainText(QStringLiteral("shown before"));

    // Today's file is listed under its own name too; both load it.
    select(QStringLiteral("031202.mnt"));
    doubleClickList();
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("today\n"));
    EXPECT_EQ(form1->CurrentMinutesPath, todaysPath());

    // The choice before hid the chooser; "&Open..." brings it back for the next one.
    form1->Open1->trigger();
    select(QStringLiteral(".hidden.mnt"));
    press(form1->Form3->Button1);
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("hidden\n"));
    EXPECT_EQ(form1->CurrentMinutesPath, folder() + QStringLiteral(".hidden.mnt"));
    EXPECT_TRUE(dialogs.messages().empty());

    // A folder, and a file removed after start-up: the chooser is hidden
    // already, the view keeps what it held, the path names the failure.
    const struct {
        const char* item;
        const char* cause;
    } failures[] = {{"folder.mnt", "Is a directory"},
                    {"vanishing.mnt", "No such file or directory"}};
    // Removed after start(), so the list still offers a name that no longer has a file.
    QFile::remove(dir.file(QStringLiteral("vanishing.mnt")));
    size_t reported = 0;
    for (const auto& failure : failures) {
        form1->Open1->trigger();
        // Has to follow "&Open...", which empties the view; set earlier, the text would be gone
        // before the failed choice.
        form1->Memo1->setPlainText(QStringLiteral("shown before"));
        select(QString::fromLatin1(failure.item));
        press(form1->Form3->Button1);
        const QString path = folder() + QString::fromLatin1(failure.item);
        // Messages add up over the loop, so the expected number grows by one with each failure: 1
        // for the folder, 2 for the vanished file.
        ASSERT_EQ(dialogs.messages().size(), ++reported) << failure.item;
        EXPECT_EQ(dialogs.messages().back().kind, MessageKind::Error);
        EXPECT_EQ(dialogs.messages().back().text.toStdString(), cannotOpen(path, failure.cause));
        EXPECT_FALSE(form1->Form3->isVisible()) << failure.item;
        EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("shown before")) << failure.item;
        EXPECT_EQ(form1->CurrentMinutesPath, path);
    }
}

// What counts is the selection and not the place of the click: a double click on the empty part of
// the list loads a.mnt because it is selected.
TEST_F(ViewerWindow, ADoubleClickAnywhereInTheListActsOnTheSelectedItem)
{
    dir.write(QStringLiteral("a.mnt"), "a\r\n");
    start();
    select(QStringLiteral("a.mnt"));
    QListWidget* list = form1->Form3->ListBox1;
    // Two rows of 13 pixels fill just the top of the list, so a point 5 pixels above its lower
    // edge lies on no item; the ASSERT confirms it.
    const QPoint belowTheItems(list->viewport()->width() / 2, list->viewport()->height() - 5);
    ASSERT_EQ(list->itemAt(belowTheItems), nullptr);

    doubleClickList(belowTheItems);
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("a\n"));
    EXPECT_EQ(form1->CurrentMinutesPath, folder() + QStringLiteral("a.mnt"));
}

TEST_F(ViewerWindow, WithNothingSelectedNothingIsChosen)
{
    // Today's file is there on purpose: if "OK" fell back on "Today", the file would load and the
    // path would no longer be empty.
    dir.write(QStringLiteral("031202.mnt"), Minutes);
    start();
    QListWidget* list = form1->Form3->ListBox1;
    // Ctrl and a click take the selection away.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(list->selectedItems().isEmpty());

    press(form1->Form3->Button1);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(form1->Form3->isVisible());
    EXPECT_TRUE(form1->CurrentMinutesPath.isEmpty());
}

// The chooser serves whichever window it belongs to: a choice that loads
// hides it and names the file; "Today" without today's file names that file
// apart and leaves the chooser open; nothing else is reported.
TEST_F(ViewerWindow, TheChooserReportsEachChoiceToTheWindowItBelongsTo)
{
    // Declared before the chooser, which is its child. Locals are destroyed in reverse order, so
    // the chooser goes first; the other way round, the owner would delete an object that lives on
    // the stack.
    QWidget owner;
    owner.show();
    TForm3 chooser(owner);
    // The entries are handed over directly, without start(), and no a.mnt is ever written. The
    // path reported for it is therefore built from the folder and the item's text alone.
    chooser.ShowEntries({TodayItem, QStringLiteral("a.mnt")});
    chooser.show();
    QSignalSpy chosen(&chooser, &TForm3::chosen);
    QSignalSpy todayMissing(&chooser, &TForm3::todayMissing);
    // Shows the chooser again before selecting, because a successful choice has hidden it.
    auto pick = [&](int row) {
        chooser.show();
        chooser.ListBox1->setCurrentRow(row);
    };

    // Any other item is named without a look at the file system.
    pick(1);
    press(chooser.Button1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), folder() + QStringLiteral("a.mnt"));
    EXPECT_FALSE(chooser.isVisible()) << "the choice hides the chooser";

    pick(0);
    press(chooser.Button1);
    ASSERT_EQ(todayMissing.count(), 1);
    EXPECT_EQ(todayMissing.at(0).at(0).toString(), todaysPath());
    EXPECT_EQ(chosen.count(), 1) << "a missing today's file is not loaded";
    EXPECT_TRUE(chooser.isVisible());
    // The owner is a bare widget and the signals are merely recorded, so this message comes from
    // the chooser itself.
    EXPECT_EQ(dialogs.messages().size(), 1u);

    dir.write(QStringLiteral("031202.mnt"), Minutes);
    const QListWidget* list = chooser.ListBox1;
    // "Today" is still the current item from the last pick. With the file now there, the same
    // choice ends in chosen instead of todayMissing.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->currentItem()).center());
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toString(), todaysPath());
    EXPECT_EQ(todayMissing.count(), 1);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(ViewerWindow, TheViewShowsTheBytesUpToTheFirstZeroAndNeverRewritesTheFile)
{
    // The length is given because a plain string would end at the zero: 13 bytes up to the first
    // line end, the zero, and 12 bytes after it make 26.
    const QByteArray withZero("before zero\r\n\0after zero\r\n", 26);
    const QByteArray invalid("M\xfcller \x80\xff end\r\n");
    dir.write(QStringLiteral("zero.mnt"), withZero);
    dir.write(QStringLiteral("empty.mnt"), QByteArray());
    dir.write(QStringLiteral("invalid.mnt"), invalid);
    start();

    select(QStringLiteral("zero.mnt"));
    press(form1->Form3->Button1);
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("before zero\n"));

    form1->Open1->trigger();
    select(QStringLiteral("invalid.mnt"));
    press(form1->Form3->Button1);
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("M\u00fcller \u20ac\u00ff end\n"));
    form1->RefreshPage1->trigger();

    form1->Open1->trigger();
    select(QStringLiteral("empty.mnt"));
    press(form1->Form3->Button1);
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(dialogs.messages().empty());

    // Neither loading nor refreshing may write back what the view shows, which would drop the
    // bytes after the zero and change the encoding of the others.
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("zero.mnt"))), withZero);
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("invalid.mnt"))), invalid);
}

TEST_F(ViewerWindow, AFileWithAWindowsNameIsListedByItsCharactersAndLoads)
{
    // The literal is split before the "e", which is a hex digit and would otherwise be read as
    // part of the escape \xdf.
    const QByteArray path = QFile::encodeName(dir.path()) + "/Gr\xfc\xdf"
                                                            "e.mnt";
    // Written with fopen because the name must have exactly these bytes on the disk; a QString
    // would be encoded on its way to the file system and give others.
    std::FILE* file = std::fopen(path.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("Gr\xfc\xdf"
               "e\r\n",
               file);
    std::fclose(file);
    start();

    select(QStringLiteral("Gr\u00fc\u00df"
                          "e.mnt"));
    press(form1->Form3->Button1);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("Gr\u00fc\u00df"
                                                          "e\n"));
}

// No file has been chosen, so the path is empty and is tried as it stands; the message shows it as
// a pair of quotes with nothing between them.
TEST_F(ViewerWindow, RefreshBeforeAnyChoiceReportsAnEmptyFileName)
{
    start();
    form1->RefreshPage1->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Cannot open file \"\". No such file or directory."));
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(form1->Form3->isVisible()) << "refresh shows and hides no window";
}

// "&Open..." clears the view but not CurrentMinutesPath, and that is what allows "&Refresh..." to
// bring the file back even after the chooser is closed without a choice.
TEST_F(ViewerWindow, OpenEmptiesTheViewAndRefreshBringsTheChosenFileBack)
{
    dir.write(QStringLiteral("031202.mnt"), manyLines(300));
    dir.write(QStringLiteral("other.mnt"), "other\r\n");
    start();
    press(form1->Form3->Button1);
    const QString shown = form1->Memo1->toPlainText();

    form1->Open1->trigger();
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());
    EXPECT_TRUE(form1->Form3->isVisible());
    EXPECT_EQ(form1->Form3->ListBox1->currentRow(), 0) << "the selection is kept";
    EXPECT_EQ(form1->CurrentMinutesPath, todaysPath());

    // The chooser's close box only hides it; the view stays empty.
    form1->Form3->close();
    EXPECT_FALSE(form1->Form3->isVisible());
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());

    // "&Refresh..." reloads the file as it is now, from the top.
    dir.write(QStringLiteral("031202.mnt"), manyLines(301));
    form1->Memo1->verticalScrollBar()->setValue(50);
    form1->RefreshPage1->trigger();
    EXPECT_EQ(form1->Memo1->toPlainText(),
              QString::fromLatin1(manyLines(301)).replace("\r\n", "\n"));
    EXPECT_NE(form1->Memo1->toPlainText(), shown);
    EXPECT_EQ(form1->Memo1->textCursor().position(), 0);
    EXPECT_EQ(form1->Memo1->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(form1->Form3->isVisible());
    EXPECT_EQ(form1->CurrentMinutesPath, todaysPath());

    // A choice made while the view shows text replaces it entirely.
    form1->Open1->trigger();
    // "&Open..." has just emptied the view; the refresh fills it with 301 lines again, so that the
    // choice of other.mnt has text to replace. The chooser stays open meanwhile.
    form1->RefreshPage1->trigger();
    select(QStringLiteral("other.mnt"));
    press(form1->Form3->Button1);
    EXPECT_EQ(form1->Memo1->toPlainText(), QStringLiteral("other\n"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ViewerWindow, AFileThatAnotherProgramWritesCannotBeLoaded)
{
    dir.write(QStringLiteral("031202.mnt"), Minutes);
    start();
    // Opened for reading and writing without cutting the file to nothing, as "wb" would; the
    // content is needed for the load at the end.
    std::FILE* editor = openFile(todaysPath(), "r+b");
    ASSERT_NE(editor, nullptr);
    // The lock is taken in the test's own process, so it must belong to the open file and not to
    // the process; otherwise it would not stand in the way of the viewer here.
    ASSERT_TRUE(lockFile(editor, FileLock::Exclusive));

    press(form1->Form3->Button1);
    // Closing the file gives up the lock. It comes before the ASSERT, which would leave the test
    // early with the file still open.
    std::fclose(editor);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text.toStdString(),
              cannotOpen(todaysPath(), "Resource temporarily unavailable"));
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty());

    // Released, it loads.
    form1->RefreshPage1->trigger();
    EXPECT_EQ(form1->Memo1->toPlainText().toLatin1(), QByteArray(Minutes).replace("\r\n", "\n"));
}

// "Exit", "&Exit" and the close box end the program at once, also while the
// chooser is open.
TEST_F(ViewerWindow, ExitAndTheCloseBoxEndTheEventLoop)
{
    const struct {
        const char* name;
        std::function<void(TForm1&)> end;
    } ways[] = {
        {"Exit", [](TForm1& w) { press(w.Button3); }},
        {"&Exit", [](TForm1& w) { w.Exit1->trigger(); }},
        {"close box", [](TForm1& w) { w.close(); }},
    };
    // Each way gets a viewer of its own, since the one before has closed its windows; the reset at
    // the end of the round destroys it before start() makes the next.
    for (const auto& way : ways) {
        start();
        ASSERT_TRUE(form1->Form3->isVisible());
        bool ended = false;
        bool timedOut = false;
        // Put off until the event loop runs, because a call to quit before exec() has no effect
        // and the loop would then go on.
        QTimer::singleShot(0, form1.get(), [&] { way.end(*form1); });
        QTimer guard;
        guard.setSingleShot(true);
        // Keeps a way that does not end the loop from hanging the test: after 10 seconds it leaves
        // with code 1. As a normal end gives 0, the two cannot be confused.
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(10000);
        ended = QCoreApplication::exec() == 0;
        EXPECT_TRUE(ended && !timedOut) << way.name;
        EXPECT_FALSE(form1->isVisible()) << way.name << ": all windows close";
        EXPECT_FALSE(form1->Form3->isVisible()) << way.name;
        EXPECT_TRUE(dialogs.messages().empty());
        form1.reset();
    }
}

TEST_F(ViewerWindow, EnterAndReturnPressTheChoosersFocusedOk)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& c : cases) {
        // Written anew in each round, because the second half of the round removes it.
        dir.write(QStringLiteral("031202.mnt"), Minutes);
        start();
        TForm3* chooser = form1->Form3;
        // The keys are meant for the focused button, so the chooser must be the active window
        // first.
        ASSERT_TRUE(activate(*chooser)) << c.name;
        ASSERT_EQ(chooser->focusWidget(), chooser->Button1) << c.name;

        QTest::keyClick(chooser->Button1, c.key, c.modifiers);
        EXPECT_FALSE(chooser->isVisible()) << c.name << ": the choice hides the chooser";
        EXPECT_EQ(form1->Memo1->toPlainText().toLatin1(), QByteArray(Minutes).replace("\r\n", "\n"))
            << c.name;

        // Without today's file, the key gives the message of "OK".
        QFile::remove(todaysPath());
        form1->Open1->trigger();
        ASSERT_TRUE(activate(*chooser)) << c.name;
        chooser->Button1->setFocus();
        // Earlier messages may still be in the record, so the check asks for one more than before
        // the key and not for a fixed number.
        const size_t shown = dialogs.messages().size();
        QTest::keyClick(chooser->Button1, c.key, c.modifiers);
        ASSERT_EQ(dialogs.messages().size(), shown + 1) << c.name;
        EXPECT_EQ(
            dialogs.messages().back().text,
            QStringLiteral("Todays file was not found, please choose another file from the list"))
            << c.name;
        EXPECT_TRUE(chooser->isVisible()) << c.name;
        form1.reset();
    }
}
