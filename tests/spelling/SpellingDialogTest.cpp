/*
 * Drives the spelling dialog by clicking its buttons, then checks the word on display, the text in
 * the box, what the checker has learnt and which notices appeared. A test puts text and a caret
 * into the box through open() and clicks commands; a command acts on the current word, and the
 * dialog goes on to the next marked one until none is left or Close ends it. Dialog, decorator and
 * test work on the same document and the same checker. A closed dialog deletes itself, so its
 * pointer is good only while the decorator still reports a dialog.
 */
#include "SpellingDialog.h"
#include "LiveSpellingHelpers.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "SpellChecker.h"
#include "SpellingDecorator.h"
#include "SpellingFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quillery;
using Command = SpellingDialog::Command;

namespace {

// Expected when the check runs out of marked words, and absent when Close ends it before that.
const QString CompleteNotice = QStringLiteral("The spelling check is complete.");

// Copies the entries in display order, so that a test can compare the whole list at once, an empty
// one included.
QStringList suggestions(const SpellingDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.suggestionList()->count(); ++i)
        texts.append(dialog.suggestionList()->item(i)->text());
    return texts;
}

// Adds the message recording and the shared opening and closing steps to the base fixture, whose
// SetUp() has already made the loaded checker, the shown box and its decorator.
class SpellingDialogTest : public test::DecoratedBoxTest {
protected:
    // Opens the dialog on `text` with the caret at `caret`.
    SpellingDialog* open(const QString& text, int caret)
    {
        edit->setPlainText(text);
        QTextCursor cursor(edit->document());
        cursor.setPosition(caret);
        // The caret must be in place before the dialog opens, because the check starts from it and
        // puts it back at the end.
        edit->setTextCursor(cursor);
        return decorator->showSpellingDialog();
    }

    // True when the dialog is gone (closed dialogs delete themselves).
    bool waitClosed()
    {
        // qWaitFor processes events while it polls, which gives the dialog's deletion a chance to
        // run; it gives up after five seconds and returns false.
        return QTest::qWaitFor([&] { return decorator->spellingDialog() == nullptr; }, 5000);
    }

    // Lives as long as the test, so it is in place before open() and also records a notice that
    // comes up at once.
    test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SpellingDialogTest, WalksTheMarkedWordsAndRunsItsCommands)
{
    // Four words are marked: "recieve" (2 to 9), "teh" (10 to 13), the second "the" as a repeat,
    // and "wrold". Changing the repeat removes it with the space before it, which gives "The
    // world".
    const QString text = QStringLiteral("I recieve teh parts. The the wrold is big.");
    // `commands` and `shown` run in parallel, one word for each click. Caret 11 lies inside "teh",
    // so that case starts with "teh" and comes round to "recieve" last. In the undo case the
    // second click restores "recieve" and shows it again, which is why it appears twice in
    // `shown`.
    const struct {
        const char* name;
        int caret;
        std::vector<Command> commands;
        QStringList shown; // the word shown when each command runs
        QString textAfter;
        bool completeNotice;
    } cases[] = {
        {"change each",
         0,
         {Command::Change, Command::Change, Command::Change, Command::Change},
         {QStringLiteral("recieve"), QStringLiteral("teh"), QStringLiteral("the"),
          QStringLiteral("wrold")},
         QStringLiteral("I receive the parts. The world is big."),
         true},
        {"ignore each",
         0,
         {Command::Ignore, Command::Ignore, Command::Ignore, Command::Ignore},
         {QStringLiteral("recieve"), QStringLiteral("teh"), QStringLiteral("the"),
          QStringLiteral("wrold")},
         text,
         true},
        {"from the caret round to it",
         11,
         {Command::Ignore, Command::Ignore, Command::Ignore, Command::Ignore},
         {QStringLiteral("teh"), QStringLiteral("the"), QStringLiteral("wrold"),
          QStringLiteral("recieve")},
         text,
         true},
        {"undo the last change",
         0,
         {Command::Change, Command::Undo, Command::Ignore, Command::Change, Command::Ignore,
          Command::Ignore},
         {QStringLiteral("recieve"), QStringLiteral("teh"), QStringLiteral("recieve"),
          QStringLiteral("teh"), QStringLiteral("the"), QStringLiteral("wrold")},
         QStringLiteral("I recieve the parts. The the wrold is big."),
         true},
        {"close early",
         0,
         {Command::Change, Command::Close},
         {QStringLiteral("recieve"), QStringLiteral("teh")},
         QStringLiteral("I receive teh parts. The the wrold is big."),
         false},
    };
    for (const auto& c : cases) {
        // A recorder for this case alone: the comparison below takes the whole list of messages,
        // so notices from earlier cases must not be in it.
        const test::ScriptedDialogs messages;
        SpellingDialog* dialog = open(text, c.caret);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_FALSE(dialog->isModal()) << c.name;
        QStringList shown;
        for (const Command command : c.commands) {
            // Has to come before `dialog` is used, as the pointer dangles once the dialog has
            // closed and deleted itself.
            ASSERT_NE(decorator->spellingDialog(), nullptr) << c.name << ": closed too early";
            // Read before the click, because the click moves the dialog on to another word or
            // closes it.
            shown.append(dialog->currentWord());
            dialog->button(command)->click();
        }
        ASSERT_TRUE(waitClosed()) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(edit->toPlainText(), c.textAfter) << c.name;
        EXPECT_EQ(messages.messageTexts(),
                  c.completeNotice ? QStringList{CompleteNotice} : QStringList())
            << c.name;
        // The dialog selects words in the box as it goes, so at the end both the old position and
        // the lack of a selection have to be restored.
        EXPECT_EQ(edit->textCursor().position(), c.caret) << c.name << ": the caret goes back";
        EXPECT_FALSE(edit->textCursor().hasSelection()) << c.name;
    }
}

TEST_F(SpellingDialogTest, ShowsTheWordInItsSentenceWithTheSuggestions)
{
    SpellingDialog* dialog =
        open(QStringLiteral("All went well. I recieve teh parts! Then home."), 0);
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("recieve"));
    EXPECT_EQ(dialog->sentence(), QStringLiteral("I recieve teh parts!"));
    // The first suggestion is the one that "Change To:" starts with.
    EXPECT_EQ(suggestions(*dialog),
              (QStringList{QStringLiteral("receive"), QStringLiteral("relieve")}));
    EXPECT_EQ(dialog->changeToEdit()->text(), QStringLiteral("receive"));
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("recieve"))
        << "the word stands selected in the box";
    // Nothing has been done yet that could be undone.
    EXPECT_FALSE(dialog->button(Command::Undo)->isEnabled());

    // Change uses what "Change To:" holds: a suggestion or the user's own.
    dialog->changeToEdit()->setText(QStringLiteral("get"));
    dialog->button(Command::Change)->click();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("All went well. I get teh parts! Then home."));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("teh"));
    EXPECT_TRUE(dialog->button(Command::Undo)->isEnabled());

    // A replacement that is itself misspelt is checked again.
    dialog->changeToEdit()->setText(QStringLiteral("thw"));
    // After a change the search takes in the replacement as well: "teh" becomes "thw", and "thw"
    // is the next word shown instead of being stepped over.
    dialog->button(Command::Change)->click();
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("thw"));

    // The box stays open to typing while the dialog is open.
    QTextCursor end(edit->document());
    // A separate cursor does the typing, so the selection that the dialog made in the box is not
    // moved by the jump to the end.
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" Wrold"));
    dialog->button(Command::Ignore)->click();
    // The word was added after the dialog opened, so finding it shows that the search follows the
    // document's present text and not a list made at the start.
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("Wrold"));
    EXPECT_EQ(suggestions(*dialog), QStringList());
    EXPECT_EQ(dialog->changeToEdit()->text(), QStringLiteral("Wrold"))
        << "without suggestions \"Change To:\" starts from the word itself";
    dialog->button(Command::Close)->click();
    ASSERT_TRUE(waitClosed());
    // Close ends the check early, so no completion notice is due.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SpellingDialogTest, ChangeAllAddIgnoreAllAndAutoCorrectReachTheWholeBoxAndTheChecker)
{
    SpellingDialog* dialog = open(QStringLiteral("Harnock: teh wrold, teh end, Wrold wrold."), 0);
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("Harnock"));
    dialog->button(Command::Add)->click();
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("Harnock")));
    // Add also writes the word to the user's file at once, ended by CR LF.
    EXPECT_EQ(test::readBytes(configFile(QStringLiteral("UserWords.txt"))),
              QByteArray("Harnock\r\n"));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("teh"));
    dialog->button(Command::ChangeAll)->click();
    // One click changes both occurrences of "teh", with the first suggestion as the replacement.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Harnock: the wrold, the end, Wrold wrold."));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("wrold"));
    dialog->changeToEdit()->setText(QStringLiteral("world"));
    dialog->button(Command::AutoCorrect)->click();
    EXPECT_EQ(checker->autoCorrection(QStringLiteral("wrold")), QStringLiteral("world"));
    // Unlike Change All, this changes only the current occurrence, so the last "wrold" stays and
    // comes up later. The pair is kept for corrections to come.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Harnock: the world, the end, Wrold wrold."));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("Wrold"));
    dialog->button(Command::IgnoreAll)->click();
    // "WROLD" is not in the text: ignoring "Wrold" also covers its form in capitals, but not the
    // one in small letters.
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("WROLD")));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("wrold"))
        << "a small letter is not Wrold's case";
    dialog->button(Command::Ignore)->click();
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CompleteNotice});
    // The marks are renewed over time after the checker changes, so they can be compared only when
    // the highlighter has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !decorator->highlighter()->isRechecking(); }, 5000));
    EXPECT_EQ(test::shownMarks(*edit), QStringList()) << "the ignored occurrence is unmarked too";
}

TEST_F(SpellingDialogTest, UndoTakesBackWhatTheCheckerLearnt)
{
    SpellingDialog* dialog = open(QStringLiteral("Zorblax wrold"), 0);
    dialog->button(Command::Add)->click();
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("Zorblax")));
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("wrold"));
    dialog->button(Command::Undo)->click();
    // Undoing Add has to reach the checker and the user's file as well as the dialog, which goes
    // back to the word.
    EXPECT_FALSE(checker->isCorrect(QStringLiteral("Zorblax")));
    EXPECT_EQ(test::readBytes(configFile(QStringLiteral("UserWords.txt"))), QByteArray());
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("Zorblax"));

    dialog->changeToEdit()->setText(QStringLiteral("Zorro"));
    dialog->button(Command::AutoCorrect)->click();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Zorro wrold"));
    EXPECT_EQ(checker->autoCorrection(QStringLiteral("Zorblax")), QStringLiteral("Zorro"));
    // AutoCorrect did two things, changing the text and adding a correction pair, and a single
    // Undo must take back both.
    dialog->button(Command::Undo)->click();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Zorblax wrold"));
    EXPECT_FALSE(checker->autoCorrection(QStringLiteral("Zorblax")).has_value());
    EXPECT_EQ(dialog->currentWord(), QStringLiteral("Zorblax"));

    dialog->button(Command::IgnoreAll)->click();
    dialog->button(Command::Ignore)->click();
    ASSERT_TRUE(waitClosed());
    // The ignored word is held by the checker, so it outlasts the dialog in which it was ignored.
    EXPECT_TRUE(checker->isCorrect(QStringLiteral("Zorblax")));
}

TEST_F(SpellingDialogTest, ATextWithoutMarkedWordsEndsAtOnce)
{
    // The returned pointer is left unused, since with no marked word the dialog closes without any
    // command.
    open(QStringLiteral("All went well."), 3);
    ASSERT_TRUE(waitClosed());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{CompleteNotice});
    EXPECT_EQ(edit->textCursor().position(), 3);
}
