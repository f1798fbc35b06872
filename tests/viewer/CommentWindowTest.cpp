/*
 * Drives the viewer's main window and its comment window with simulated keys, clicks and menu
 * actions, then compares the minutes file with the exact bytes expected. A typical test writes
 * today's file, calls start(), presses the button on Form3 to load it, and hands withCommentWindow
 * two steps: one that may open the comment window and one that runs while it is open. The result
 * tells whether the window appeared. Values noted in the second step are checked afterwards, and
 * the messages shown to the user collect in the fixture's dialogs, so their count runs on through
 * a test.
 */
#include "ViewerFixture.h"

#include "DisplayedLines.h"
#include "DrawnLines.h"
#include "FileLock.h"
#include "TextFile.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QWindow>

#include <optional>

using namespace quillery;
using quillery::test::press;

namespace {

using CommentWindow = test::ViewerWindows;

// The last line is complete, so the leading line end of an appended block shows up as an empty
// line before the comment.
const QByteArray EditorsFile = "Meeting Minutes for Harnock\r\n"
                               "=====================================================\r\n"
                               "\r\n"
                               "Comments/Suggetions/Opinions\r\n"
                               "============================\r\n";

// Gives the text a view should hold for these file bytes: QPlainTextEdit::toPlainText() separates
// lines with a lone "\n", so the CRLF pairs have to be turned before comparing.
QString shown(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Types `text` into the comment box; "\n" presses Enter.
void type(TForm2& window, const QString& text)
{
    // The keys go one by one to the box itself, so the box's own key handling is exercised instead
    // of its text being set. An empty text sends nothing.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(window.Memo1, Qt::Key_Return);
        else
            QTest::keyClicks(window.Memo1, QString(c));
    }
}

} // namespace

TEST_F(CommentWindow, DoneAppendsTheCommentAndReloadsTheView)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    form1->Memo1->verticalScrollBar()->setValue(form1->Memo1->verticalScrollBar()->maximum());

    // Both start as false, so a step that never ran cannot pass the checks further down.
    bool boxWasEmpty = false;
    bool boxHadFocus = false;
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      boxWasEmpty = w.Memo1->toPlainText().isEmpty();
                                      boxHadFocus = w.focusWidget() == w.Memo1;
                                      EXPECT_TRUE(w.isModal());
                                      type(w, QStringLiteral("Please check press 2."));
                                      press(w.Button1);
                                      // The append and the closing happen within the press, so the
                                      // window is already hidden on the next line.
                                      EXPECT_FALSE(w.isVisible()) << "Done closes the window";
                                  }));
    EXPECT_TRUE(boxWasEmpty);
    EXPECT_TRUE(boxHadFocus) << "typing goes on in the box at once";
    const QByteArray expected = EditorsFile + "\r\nPlease check press 2.\r\n";
    EXPECT_EQ(test::readBytes(todaysPath()), expected);
    // The view must match the file after the append, which shows that it was read again and not
    // left at the old text.
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(expected));
    EXPECT_EQ(form1->Memo1->textCursor().position(), 0);
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // The menu item does the same; each opening starts with an empty box, and
    // several comments follow one another, each with its own line end.
    boxWasEmpty = false;
    // The flag was reset above, since the true left by the first opening would otherwise hide a
    // box that kept its text.
    ASSERT_TRUE(withCommentWindow([&] { form1->AddComment1->trigger(); },
                                  [&](TForm2& w) {
                                      boxWasEmpty = w.Memo1->toPlainText().isEmpty();
                                      type(w, QStringLiteral("Second"));
                                      press(w.Button1);
                                  }));
    EXPECT_TRUE(boxWasEmpty);
    EXPECT_EQ(test::readBytes(todaysPath()), expected + "\r\nSecond\r\n");
}

TEST_F(CommentWindow, TheCloseBoxWritesNothingAndTheNextOpeningStartsEmpty)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);

    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("never mind"));
                                      // Escape does not throw the text away; the close box does.
                                      QTest::keyClick(w.Memo1, Qt::Key_Escape);
                                      // A QDialog closes on Escape by default, which would lose
                                      // the typed text, so the comment window has to keep that key
                                      // from closing it.
                                      EXPECT_TRUE(w.isVisible());
                                      EXPECT_EQ(w.Memo1->toPlainText(),
                                                QStringLiteral("never mind"));
                                      w.close();
                                  }));
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile);

    // A text that is not empty, so that a step that did not run is not taken for an empty box.
    QString atOpening = QStringLiteral("(not opened)");
    // This step leaves the window open; withCommentWindow closes it, and that too must write
    // nothing.
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) { atOpening = w.Memo1->toPlainText(); }));
    EXPECT_TRUE(atOpening.isEmpty());
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommentWindow, TypingIntoTheViewStartsACommentWithThatCharacter)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);

    QString atOpening;
    int caret = -1;
    // The key is sent to the view, not to the box, and has to arrive as the first character of the
    // comment.
    ASSERT_TRUE(withCommentWindow([&] { QTest::keyClicks(form1->Memo1, QStringLiteral("P")); },
                                  [&](TForm2& w) {
                                      atOpening = w.Memo1->toPlainText();
                                      caret = w.Memo1->textCursor().position();
                                      type(w, QStringLiteral("ress 2"));
                                      press(w.Button1);
                                  }));
    EXPECT_EQ(atOpening, QStringLiteral("P"));
    // The caret stands behind the "P", so typing continues the word. With the caret left at 0 the
    // result would be "ress 2P".
    EXPECT_EQ(caret, 1);
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nPress 2\r\n");

    // Enter in the view gives a comment that starts with a line break.
    ASSERT_TRUE(withCommentWindow([&] { QTest::keyClick(form1->Memo1, Qt::Key_Return); },
                                  [&](TForm2& w) {
                                      caret = w.Memo1->textCursor().position();
                                      type(w, QStringLiteral("after"));
                                      press(w.Button1);
                                  }));
    EXPECT_EQ(caret, 1);
    // The box held "\nafter", that is an empty line and "after". The second block is therefore a
    // leading line end, another for the empty line, and the text with its own.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nPress 2\r\n\r\n\r\nafter\r\n");

    // Keys without a character move through the view and open nothing.
    const bool opened =
        withCommentWindow([&] { QTest::keyClick(form1->Memo1, Qt::Key_Down); }, [&](TForm2&) {});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommentWindow, TheMenuShortcutsWinOverTheViewsOwnKeys)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    // With the focus in the view, the view is offered each key too. A QPlainTextEdit would take
    // Ctrl+A as select all, so the menu's shortcut has to come first.
    form1->Memo1->setFocus();

    // Each key goes through withCommentWindow, so that a comment window the
    // key opens by mistake is closed again and noticed.
    auto pressCtrl = [&](Qt::Key key, const std::function<void(TForm2&)>& whileOpen) {
        // A window's shortcuts work while it is active, and the key before may have brought up
        // another window, so the main window is made active again for each key.
        EXPECT_TRUE(activate(*form1));
        return withCommentWindow([&] { QTest::keyClick(form1->Memo1, key, Qt::ControlModifier); },
                                 whileOpen);
    };

    QString atOpening = QStringLiteral("(not opened)");
    EXPECT_TRUE(pressCtrl(Qt::Key_A, [&](TForm2& w) { atOpening = w.Memo1->toPlainText(); }))
        << "Ctrl+A is Add Comment, not select all";
    // The letter of the shortcut must not land in the box, as a letter typed into the view would.
    EXPECT_TRUE(atOpening.isEmpty());
    EXPECT_FALSE(form1->Memo1->textCursor().hasSelection());

    EXPECT_FALSE(pressCtrl(Qt::Key_O, [](TForm2&) {}));
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty()) << "Ctrl+O is Open";
    EXPECT_TRUE(form1->Form3->isVisible());

    EXPECT_FALSE(pressCtrl(Qt::Key_R, [](TForm2&) {}));
    // Open emptied the view but did not forget the chosen file, so Refresh can bring its text back
    // without a new choice.
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile)) << "Ctrl+R is Refresh";

    // Ctrl+P is Print: the print dialog appears, and is cancelled here.
    printing.answer([](QPrinter&) { return false; });
    EXPECT_FALSE(pressCtrl(Qt::Key_P, [](TForm2&) {}));
    // Exactly one print dialog: the key reached the menu item once and was not handled by the view
    // as well.
    EXPECT_EQ(printing.shown(), 1);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommentWindow, TheCommentsLinesAreTheLinesOfTheBox)
{
    // The last line end closes a line and does not begin another: "abc\n\n" is "abc" and one empty
    // line, which makes three CRLF pairs with the leading one. Two line ends alone are two empty
    // lines, and again three pairs.
    const struct {
        const char* name;
        QString typed;
        QByteArray block;
    } cases[] = {
        {"empty box", QString(), "\r\n"},
        {"a line end at the very end adds no line", QStringLiteral("abc\n"), "\r\nabc\r\n"},
        {"two line ends keep one empty line", QStringLiteral("abc\n\n"), "\r\nabc\r\n\r\n"},
        {"leading and inner empty lines", QStringLiteral("\n\nabc\n\ndef"),
         "\r\n\r\n\r\nabc\r\n\r\ndef\r\n"},
        {"only line ends", QStringLiteral("\n\n"), "\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        // The file is written anew for each case, so a block from the case before cannot add to
        // the expected bytes.
        const QString path = dir.write(QStringLiteral("031202.mnt"), EditorsFile);
        start();
        press(form1->Form3->Button1);
        ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                      [&](TForm2& w) {
                                          type(w, c.typed);
                                          press(w.Button1);
                                      }))
            << c.name;
        EXPECT_EQ(test::readBytes(path), EditorsFile + c.block) << c.name;
        EXPECT_TRUE(dialogs.messages().empty()) << c.name;
        // Destroys the main window, so that the next start() begins with nothing left over from
        // this case.
        form1.reset();
    }
}

TEST_F(CommentWindow, ALongParagraphIsWrittenAsTheLinesTheBoxWrapsItInto)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);

    // The words are separated by single blanks and none is as wide as the box is meant to be, so
    // the breaks fall at blanks and the checks below can look for one at the end of a line.
    const QString paragraph = QStringLiteral(
        "The second press stopped twice during the night shift because the feeder jammed; "
        "maintenance replaced the guide rail but asks production to watch the first hundred "
        "parts closely and to report any further stop at once.");
    QStringList lines;
    int wrapWidth = 0;
    QFont boxFont;
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, paragraph);
                                      // Asked before "Done" is pressed, while the box still has
                                      // the layout the user sees. Width and font are noted at the
                                      // same moment, since the line checks hold for just this
                                      // layout.
                                      lines = displayedLines(*w.Memo1);
                                      // The box wraps at its inner width, less the document's
                                      // margins.
                                      wrapWidth = w.Memo1->viewport()->width() -
                                                  2 * int(w.Memo1->document()->documentMargin());
                                      boxFont = w.Memo1->font();
                                      press(w.Button1);
                                  }));

    // Broken at the spaces where the box wraps, nothing lost, each line
    // within the box and no line able to take the next word as well.
    ASSERT_GT(lines.size(), 2);
    // Joined without a separator the lines give back the paragraph, so the blank at a break stays
    // at the end of its line and is not swallowed.
    EXPECT_EQ(lines.join(QString()), paragraph);
    const QFontMetrics metrics(boxFont);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        // Measured without the blank at the end, because that blank may hang over the edge without
        // making the box wrap earlier.
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), wrapWidth) << line.toStdString();
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(line.endsWith(QLatin1Char(' '))) << line.toStdString();
            const QString nextWord = lines[i + 1].section(QLatin1Char(' '), 0, 0);
            // The other side of the check: a line broken too early would still fit the box, but
            // would have left room for the next word. The line's own blank counts here, since it
            // would stand between the two words.
            EXPECT_GT(metrics.horizontalAdvance(line + nextWord), wrapWidth)
                << "'" << line.toStdString() << "' could take '" << nextWord.toStdString() << "'";
        }
    }
    // Built from the displayed lines with their blanks at the end, so the file is expected to keep
    // these blanks before each line end.
    QByteArray block = "\r\n";
    for (const QString& line : lines)
        block += line.toUtf8() + "\r\n";
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + block);
}

TEST_F(CommentWindow, APastedRunWithoutBlanksIsWrittenAsTheLinesTheBoxDraws)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);

    QString run;
    // The piece has 35 characters, so the loop stops after 86 of them with 3010 characters and no
    // blank, too long for one line of the box.
    while (run.size() < 3000)
        run += QStringLiteral("aHR0cHM6Ly9leGFtcGxlLmNvbS9yZXBvcnQ");
    QApplication::clipboard()->setText(QStringLiteral("See ") + run);
    std::vector<test::DrawnLine> drawn;
    std::vector<test::DrawnLine> bareLines;
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      w.Memo1->paste();
                                      type(w, QStringLiteral(" sent"));
                                      // Lets pending layout and paint events run, so that the
                                      // lines read next are those of the finished text.
                                      QCoreApplication::processEvents();
                                      drawn = test::drawnLines(*w.Memo1);
                                      // The same text in a bare edit of the box's size, as Qt
                                      // draws it.
                                      QPlainTextEdit bare;
                                      // Font, size and scroll bars must agree with the box. A
                                      // visible vertical bar, for example, would narrow the text
                                      // area and move the breaks, and the comparison would fail
                                      // for the wrong reason.
                                      bare.setFont(w.Memo1->font());
                                      bare.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                                      bare.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                                      bare.resize(w.Memo1->size());
                                      bare.setPlainText(w.Memo1->toPlainText());
                                      bare.show();
                                      // The bare edit gets its final width once it is shown, so
                                      // its lines are read after that.
                                      EXPECT_TRUE(QTest::qWaitForWindowExposed(&bare));
                                      bareLines = test::drawnLines(bare);
                                      press(w.Button1);
                                  }));

    // "See " on a line of its own, the run broken where it reaches the
    // width, " sent" after its end.
    ASSERT_GT(drawn.size(), 5u);
    EXPECT_EQ(drawn, bareLines);
    const QStringList lines = test::texts(drawn);
    // A break at a blank goes before a break inside a word, so the run starts on a new line even
    // though part of it would fit behind "See ".
    EXPECT_EQ(lines.first(), QStringLiteral("See "));
    EXPECT_EQ(lines.join(QString()), QStringLiteral("See ") + run + QStringLiteral(" sent"));
    QByteArray block = "\r\n";
    for (const QString& line : lines)
        block += line.toUtf8() + "\r\n";
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + block);
    // The breaks are real line ends in the file now, so the reloaded view has them as lines of its
    // own, whatever its width.
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile + block));
}

TEST_F(CommentWindow, AFailedAppendKeepsTheWindowAndItsTextAndWritesNothing)
{
    // No file is written before the start, so both parts of this test have nothing to append to.
    start();
    // No file chosen yet: a character typed into the view still opens the window.
    ASSERT_TRUE(withCommentWindow([&] { QTest::keyClicks(form1->Memo1, QStringLiteral("x")); },
                                  [&](TForm2& w) {
                                      press(w.Button1);
                                      EXPECT_TRUE(w.isVisible()) << "the window stays open";
                                      // The typed text has to survive the failure, or the user
                                      // would have to write the comment again.
                                      EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("x"));
                                  }));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Error);
    // The window shows the error text with a full stop; the error appendCommentBlock raises has
    // none.
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("File not found."));

    // "Today" while today's file is missing: the file is not created.
    press(form1->Form3->Button1);
    // Choosing the missing file already reports an error of its own. The failed append below is
    // therefore the third message, at index 2.
    ASSERT_EQ(dialogs.messages().size(), 2u);
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("comment"));
                                      press(w.Button1);
                                      EXPECT_TRUE(w.isVisible());
                                  }));
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].text, QStringLiteral("File not found."));
    EXPECT_FALSE(QFile::exists(todaysPath()));
    EXPECT_TRUE(form1->Memo1->toPlainText().isEmpty()) << "no reload after a failure";
}

TEST_F(CommentWindow, AFileHeldByAnotherProgramIsRefusedAtOnceAndTheUserCanTryAgain)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);

    // A plain stream and no scoped holder, because the lock has to end in the middle of the step
    // below, between the two presses of "Done".
    std::FILE* editor = openFile(todaysPath(), "r+b");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(lockFile(editor, FileLock::Exclusive));
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("held"));
                                      press(w.Button1);
                                      EXPECT_TRUE(w.isVisible());
                                      // The lock is advisory, so this plain read gets through
                                      // while it is held and shows that not even a part of the
                                      // block was written.
                                      EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile);
                                      // The other program is done; "Done" again goes through.
                                      std::fclose(editor);
                                      // The box still holds the text from the first try, so
                                      // nothing is typed again, and the file must end up with one
                                      // block and not two.
                                      press(w.Button1);
                                      EXPECT_FALSE(w.isVisible());
                                  }));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("File access denied."));
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nheld\r\n");
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile + "\r\nheld\r\n"));
}

TEST_F(CommentWindow, AfterOpenTheCommentGoesToThePreviouslyChosenFile)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    // Open clears the view, but the path changes with a new choice, which is not made here.
    form1->Open1->trigger();
    ASSERT_TRUE(form1->Memo1->toPlainText().isEmpty());

    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("still this file"));
                                      press(w.Button1);
                                  }));
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nstill this file\r\n");
    // The append loads the file again, so the view that Open had emptied shows the text once more,
    // with the comment.
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile + "\r\nstill this file\r\n"));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommentWindow, EnterStartsANewLineAndTabMovesToDone)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("one"));
                                      // Key_Enter is the key on the number pad and Key_Return the
                                      // one on the main keyboard. Qt reports them as different
                                      // keys, so both are tried.
                                      QTest::keyClick(w.Memo1, Qt::Key_Enter);
                                      QTest::keyClick(w.Memo1, Qt::Key_Return);
                                      EXPECT_TRUE(w.isVisible()) << "Enter does not press Done";
                                      EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("one\n\n"));
                                      // A plain text edit would insert a tab character here. In
                                      // this box the key must move the focus and leave the text
                                      // alone.
                                      QTest::keyClick(w.Memo1, Qt::Key_Tab);
                                      EXPECT_EQ(w.focusWidget(), w.Button1);
                                      EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("one\n\n"));
                                      QTest::keyClick(w.Button1, Qt::Key_Space);
                                  }));
    // The two line ends after "one" close that line and add one empty line; the last of them
    // starts no further line.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\none\r\n\r\n");
}

namespace {

// Records the key presses that reach `window` itself, past the control that
// had the focus.
class KeysReaching : public QObject {
public:
    // Qt hands a key press that a control ignores on to its parent, up to the window. A key
    // recorded here was therefore left unused by the focused control or sent to the window
    // directly.
    explicit KeysReaching(QWidget& window) { window.installEventFilter(this); }
    [[nodiscard]] QList<QKeyCombination> keys() const { return m_keys; }
    void clear() { m_keys.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_keys.append(static_cast<QKeyEvent*>(event)->keyCombination());
        // The base class returns false, so the event goes on to the window as if nobody were
        // watching.
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QKeyCombination> m_keys;
};

} // namespace

// Keys as the X11 platform delivers them: each with the text it comes with.
TEST_F(CommentWindow, OnlyKeysThatTypeACharacterStartAComment)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    // Kept to show after each key that the view's own text has not changed.
    const QString view = form1->Memo1->toPlainText();

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // No value means that the key opens nothing; an empty string means that the window opens
        // with an empty box. Backspace is of the second kind and Delete of the first, though
        // neither types a character.
        std::optional<QString> comment; // what the comment box starts with
    } cases[] = {
        {"letter", Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), QStringLiteral("b")},
        {"Shift+letter", Qt::Key_B, Qt::ShiftModifier, QStringLiteral("B"), QStringLiteral("B")},
        {"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QStringLiteral("\n")},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QStringLiteral("\n")},
        // Control characters open the box empty: none of them reaches the file.
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QString()},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), QString()},
        {"Ctrl+letter", Qt::Key_B, Qt::ControlModifier, QStringLiteral("\x02"), QString()},
        {"Ctrl+C without a selection", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"),
         QString()},
        {"Ctrl+Insert without a selection", Qt::Key_Insert, Qt::ControlModifier, QString(),
         QString()},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, QString(), std::nullopt},
        {"AltGr on Windows (Ctrl+Alt)", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier,
         QStringLiteral("@"), QStringLiteral("@")},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), std::nullopt},
        {"Alt+letter", Qt::Key_B, Qt::AltModifier, QStringLiteral("b"), std::nullopt},
        {"Alt+Shift+letter", Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("B"),
         std::nullopt},
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, QString(QChar(u'\0')), std::nullopt},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier, QString(QChar(u'\0')), std::nullopt},
        {"Ctrl+@", Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(u'\0')),
         std::nullopt},
        {"Ctrl+`", Qt::Key_QuoteLeft, Qt::ControlModifier, QString(QChar(u'\0')), std::nullopt},
        {"Down", Qt::Key_Down, Qt::NoModifier, QString(), std::nullopt},
    };
    KeysReaching reaching(*form1);
    for (const auto& c : cases) {
        // The comment window of the case before may have taken the activation, and without it the
        // view would not have the keyboard focus.
        ASSERT_TRUE(activate(*form1)) << c.name;
        form1->Memo1->setFocus();
        // Without this a key recorded in an earlier case could satisfy the check for this one.
        reaching.clear();
        QString atOpening;
        // The text is passed along with the key because the cases depend on it: Ctrl+2 comes with
        // a zero character, and Ctrl+Alt+Q with "@", which counts as typed despite its modifiers.
        const bool opened = withCommentWindow(
            [&] { QTest::sendKeyEvent(QTest::Click, form1->Memo1, c.key, c.text, c.modifiers); },
            [&](TForm2& w) { atOpening = w.Memo1->toPlainText(); });
        // Compared first and on its own, so that a key that wrongly opens or fails to open the
        // window is reported without reading a missing value below.
        EXPECT_EQ(opened, c.comment.has_value()) << c.name;
        if (opened && c.comment) {
            EXPECT_EQ(atOpening, *c.comment) << c.name;
        }
        EXPECT_EQ(form1->Memo1->toPlainText(), view) << c.name;
        // Alt with a letter goes on to the window, whose menu bar takes it.
        if (c.modifiers.testFlag(Qt::AltModifier) && !c.comment) {
            EXPECT_TRUE(reaching.keys().contains(QKeyCombination(c.modifiers, c.key))) << c.name;
        }
    }
    // "Done" was not pressed in any of the cases, so the boxes that opened with a character must
    // not have left it in the file.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile) << "closing the box writes nothing";
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CommentWindow, ShiftEnterStartsALineOfTheCommentWrittenWithCrLf)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    QStringList lines;
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      type(w, QStringLiteral("a"));
                                      QTest::keyClick(w.Memo1, Qt::Key_Return, Qt::ShiftModifier);
                                      type(w, QStringLiteral("b"));
                                      // toRawText() keeps the line separator that Shift+Enter puts
                                      // inside the paragraph; toPlainText() would turn it into
                                      // "\n" and hide the difference from plain Enter.
                                      EXPECT_EQ(w.Memo1->document()->toRawText(),
                                                QStringLiteral("a\u2028b"));
                                      lines = displayedLines(*w.Memo1);
                                      press(w.Button1);
                                  }));
    // The separator ends a line just as a new paragraph does, so the two letters are written as
    // two lines.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    const QByteArray file = test::readBytes(todaysPath());
    EXPECT_EQ(file, EditorsFile + "\r\na\r\nb\r\n");
    // These three bytes are U+2028 in UTF-8, the form in which the separator would have reached
    // the file.
    EXPECT_FALSE(file.contains("\xe2\x80\xa8")) << "no line separator in the file";
    EXPECT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile + "\r\na\r\nb\r\n"));
}

// The view's copy keys copy its selection, as its context menu's Copy does;
// Ctrl+End goes to the end of the view as End does.
TEST_F(CommentWindow, CopyKeysCopyTheViewsSelectionAndCtrlEndGoesToTheEnd)
{
    // Three hundred lines are more than the view can show at once, which gives the scroll bar a
    // range for the second half of the test.
    QByteArray lines;
    for (int i = 1; i <= 300; ++i)
        lines += "Line " + QByteArray::number(i) + "\r\n";
    dir.write(QStringLiteral("031202.mnt"), lines);
    start();
    press(form1->Form3->Button1);
    QPlainTextEdit* view = form1->Memo1;

    const struct {
        const char* name;
        Qt::Key key;
    } copyKeys[] = {{"Ctrl+C", Qt::Key_C}, {"Ctrl+Insert", Qt::Key_Insert}};
    for (const auto& c : copyKeys) {
        ASSERT_TRUE(activate(*form1)) << c.name;
        view->setFocus();
        QTextCursor selection(view->document());
        // The cursor starts at 0, and moving to the next word takes in the blank as well, so "Line
        // " with its blank is the selected text.
        selection.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        // Emptied for each key, or the second one would pass on the text that the first had
        // copied.
        QGuiApplication::clipboard()->clear();
        const bool opened = withCommentWindow(
            [&] {
                QTest::sendKeyEvent(QTest::Click, view, c.key,
                                    c.key == Qt::Key_C ? QStringLiteral("\x03") : QString(),
                                    Qt::ControlModifier);
            },
            [](TForm2&) {});
        // With a selection these keys copy. Without one the same keys open an empty comment box,
        // as the table of keys in OnlyKeysThatTypeACharacterStartAComment has it.
        EXPECT_FALSE(opened) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Line ")) << c.name;
    }

    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    QScrollBar* bar = view->verticalScrollBar();
    // With a range of zero the top and the end would be the same place, and the checks below would
    // pass without any movement.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum()) << "Ctrl+End";
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "Ctrl+Home";
    EXPECT_TRUE(dialogs.messages().empty());
}

// A comment pasted with control characters (a tab, an escape, a form feed)
// reaches the file without them.
TEST_F(CommentWindow, NoControlCharacterOfAPastedCommentReachesTheFile)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    // The literal is split where a hex escape is followed by "d" or "f", which are hex digits
    // themselves and would otherwise be read as part of the escape.
    QApplication::clipboard()->setText(QStringLiteral("a\tb\x1b[0mc\x0c\x03"
                                                      "d\ne\x08"
                                                      "f"));
    ASSERT_TRUE(withCommentWindow([&] { press(form1->Button1); },
                                  [&](TForm2& w) {
                                      w.Memo1->paste();
                                      press(w.Button1);
                                  }));
    // The control characters go without a blank in their place, so "a", tab, "b" becomes "ab". Of
    // the escape sequence just the first character is one, so "[0m" stays as text. The line break
    // is kept and written as CRLF.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nab[0mcd\r\nef\r\n");
    EXPECT_TRUE(dialogs.messages().empty());
}

// Keys that reach the main window while the comment window comes up go on
// into the box, in order; once the comment window has the keyboard it shuts
// the main window out, as a modal window does.
TEST_F(CommentWindow, KeysTypedWhileTheBoxOpensGoOnIntoItAndTheMainWindowIsShutOutAfter)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    press(form1->Form3->Button1);
    ASSERT_TRUE(activate(*form1));
    form1->Memo1->setFocus();

    QString atOpening;
    bool mainWindowClicked = false;
    ASSERT_TRUE(withCommentWindow(
        [&] {
            // The key that opens the window, and two that the window system
            // delivers to the view before the window has the keyboard.
            QTest::keyClicks(form1->Memo1, QStringLiteral("H"));
        },
        [&](TForm2& w) {
            // Keys are sent to the view just as long as the box does not have the keyboard yet.
            // They edit the waiting text in order: "H", then "He", "H" again after Backspace, and
            // "Hi".
            if (!w.isActiveWindow()) {
                QTest::keyClicks(form1->Memo1, QStringLiteral("e"));
                QTest::keyClick(form1->Memo1, Qt::Key_Backspace);
                QTest::keyClicks(form1->Memo1, QStringLiteral("i"));
            }
            // Waits until the keyboard has passed to the box, since the main window is expected to
            // be shut out from then on.
            EXPECT_TRUE(QTest::qWaitFor([&] { return w.isActiveWindow(); }));
            atOpening = w.Memo1->toPlainText();
            // Counts the button's own signal, so a click that got through is noticed even if it
            // has no visible effect while the box is open.
            const QSignalSpy clicks(form1->Button1, &QPushButton::clicked);
            // Through the window, as the window system delivers a click.
            QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, {},
                              form1->Button1->mapTo(form1.get(), form1->Button1->rect().center()));
            mainWindowClicked = !clicks.isEmpty();
            EXPECT_TRUE(w.isVisible());
            press(w.Button1);
        }));
    EXPECT_EQ(atOpening, QStringLiteral("Hi"));
    EXPECT_FALSE(mainWindowClicked) << "the main window is shut out while the box is open";
    // The keys that were passed on are part of the comment like typed ones, and the click has
    // added no second block.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nHi\r\n");
}

// Only a key typed into the view starts a comment: Enter held down on the
// chooser's "OK" repeats while a big file is read, and its repeats reach the
// view once it shows.
TEST_F(CommentWindow, TheRepeatsOfAKeyHeldDownStartNoComment)
{
    dir.write(QStringLiteral("031202.mnt"), EditorsFile);
    start();
    // Return on the button loads the file just as a press does, and is the key whose repeats are
    // sent below.
    QTest::keyClick(form1->Form3->Button1, Qt::Key_Return);
    ASSERT_EQ(form1->Memo1->toPlainText(), shown(EditorsFile));

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_X}) {
        const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QStringLiteral("x");
        // The last argument marks the event as an automatic repeat. QTest::keyClick sends fresh
        // presses, so the event is built by hand and sent straight to the view.
        QKeyEvent repeated(QEvent::KeyPress, key, Qt::NoModifier, text, true);
        EXPECT_FALSE(withCommentWindow(
            [&] { QCoreApplication::sendEvent(form1->Memo1, &repeated); }, [&](TForm2&) {}))
            << text.toStdString();
    }

    // A key typed into the view afterwards starts one.
    ASSERT_TRUE(withCommentWindow([&] { QTest::keyClicks(form1->Memo1, QStringLiteral("P")); },
                                  [&](TForm2& w) {
                                      EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("P"));
                                      press(w.Button1);
                                  }));
    // One block with one letter: neither the repeated Return nor the repeated "x" has left
    // anything behind.
    EXPECT_EQ(test::readBytes(todaysPath()), EditorsFile + "\r\nP\r\n");
}

// The comment window serves whichever window it belongs to: it appends to the
// file it was given, reports only a comment that was written, and shuts its
// own window out once it is open.
TEST_F(CommentWindow, ItAppendsToTheFileItWasGivenAndReportsOnlyAWrittenComment)
{
    const QString path = dir.write(QStringLiteral("other.mnt"), EditorsFile);
    // A plain widget as owner, without start() and the main window, so the comment window has to
    // manage with what it is given. Declared before the window, it is also destroyed after it.
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    TForm2 window(owner);
    QSignalSpy added(&window, &TForm2::commentAdded);

    // Shows the window modally and presses "Done" on `typed`; whether the
    // window was still open afterwards.
    auto showAndPressDone = [&](const QString& typed) {
        bool appeared = false;
        bool stayedOpen = false;
        // ShowModal() does not return until the window closes, so the typing is queued first and
        // runs inside the window's event loop. The references it captures stay valid because the
        // function is still waiting there.
        QTimer::singleShot(0, &window, [&] {
            // If something else is the modal window the step does nothing, and "appeared" stays
            // false for the check below.
            if (QApplication::activeModalWidget() != &window)
                return;
            appeared = true;
            type(window, typed);
            press(window.Button1);
            stayedOpen = window.isVisible();
            // After a failed append the window stays open, and without this ShowModal() would not
            // return and the test would hang.
            if (stayedOpen)
                window.reject();
        });
        // The window is used twice, so the box is cleared here; otherwise the text of the first
        // showing could stand before that of the second.
        window.Memo1->clear();
        window.ShowModal();
        EXPECT_TRUE(appeared) << "the comment window did not appear";
        return stayedOpen;
    };

    window.MinutesPath = path;
    EXPECT_FALSE(showAndPressDone(QStringLiteral("first")));
    EXPECT_EQ(test::readBytes(path), EditorsFile + "\r\nfirst\r\n");
    // One signal for one written comment. The spy is not reset, so the same count after the failed
    // append means that none was added.
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(window.windowHandle()->transientParent(), owner.windowHandle())
        << "once open, the window belongs to its owner again";
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messageTexts().join(u'|').toStdString();

    // A failed append reports the error, not a comment.
    window.MinutesPath = dir.file(QStringLiteral("missing.mnt"));
    // True means that the window was still open after "Done", which is how a failed append shows
    // itself to the caller.
    EXPECT_TRUE(showAndPressDone(QStringLiteral("second")));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("File not found."));
    EXPECT_EQ(added.count(), 1);
    EXPECT_FALSE(QFile::exists(window.MinutesPath));
    // The file of the first showing is compared again, since the failed comment must not have gone
    // to the path used before.
    EXPECT_EQ(test::readBytes(path), EditorsFile + "\r\nfirst\r\n");
}
