/*
 * Drives a shown text box with simulated keys, caret moves, menu actions and events, then reads
 * back two things: the plain text and the words drawn with the red wavy mark. The fixture's
 * SetUp() builds a loaded checker, the box and its decorator afresh for each TEST_F, but the rows
 * of a case table share them, so what one row teaches the checker still holds in the rows after
 * it. Short texts are expected to be marked by the time the call that changed them returns. Full
 * re-checks go on between events, so tests wait by running the event loop. The last test does
 * without the fixture, because it needs a checker that finds no dictionary.
 */
#include "DesignedFonts.h"
#include "LiveSpellingHelpers.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "SpellChecker.h"
#include "SpellingDecorator.h"
#include "SpellingFixture.h"
#include "SpellingHighlighter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quillery;
using test::shownMarks;

namespace {

// A shown notes box decorated with a loaded checker on the tests'
// dictionary, and the answers to its dialogs.
class LiveSpelling : public test::DecoratedBoxTest {
protected:
    // Runs the event loop until the highlighter reports no re-check, for at most 20 seconds, and
    // returns false on a timeout. A plain sleep would not do, since the re-check only moves on
    // when events are processed.
    [[nodiscard]] bool waitForRecheck() const
    {
        return QTest::qWaitFor([&] { return !decorator->highlighter()->isRechecking(); }, 20000);
    }

    // The right-click menu on the `occurrence`-th `word`.
    std::unique_ptr<QMenu> menuOn(const QString& word, int occurrence = 0)
    {
        // The word is matched whole and case-sensitively, and `occurrence` counts from 0. When
        // there is no such word, placeOf() returns (-1, -1) and the menu is asked for at that
        // point, so the text has to be set first.
        return decorator->createContextMenu(test::placeOf(*edit, word, occurrence));
    }

    // Constructed with the fixture, so it is in place before SetUp() makes the checker and the
    // box, and as a member of the derived class it goes before they do.
    test::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(LiveSpelling, MisspeltAndRepeatedWordsGetTheRedWavyMarkOthersNone)
{
    // The less obvious rows: "Harnock's" is marked as one word with its ending; "mEETING" is none
    // of the three ways a known word may be capitalised; numbers, dates, mail and web addresses
    // are passed over, even with "wrold" inside one. "the the" yields a single mark for the pair,
    // while "stopped. Stopped" is no repetition, as a full stop stands between.
    const struct {
        const char16_t* text;
        QStringList marked;
    } cases[] = {
        {u"I saw the wrold.", {QStringLiteral("wrold")}},
        {u"The plant met its goal.", {}},
        {u"Meeting MINUTES for Harnock's plant", {QStringLiteral("Harnock's")}},
        {u"mEETING", {QStringLiteral("mEETING")}},
        {u"Sales 10,000 of 13,500 at 3.5 on 03/12/2002", {}},
        {u"Mail minutes@harnock.example or see http://harnock.example/wrold", {}},
        {u"the the line\nstopped. Stopped", {QStringLiteral("the")}},
        {u"wrold\n\nhelo", {QStringLiteral("wrold"), QStringLiteral("helo")}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        edit->setPlainText(text);
        // Read with no wait in between, so this also requires that a short text is marked before
        // setPlainText() returns.
        EXPECT_EQ(shownMarks(*edit), c.marked) << text.toStdString();
    }
}

TEST_F(LiveSpelling, TheWordBeingTypedIsMarkedOnceItIsFinished)
{
    // Each way of finishing a word starts from the same text with the caret right behind "wrold".
    // The first three type a separator; the last two leave the text as it is, so the mark has to
    // follow from the caret or the focus alone.
    const struct {
        const char* finisher;
        std::function<void(QTextEdit&)> finish;
    } cases[] = {
        {"a space", [](QTextEdit& e) { QTest::keyClicks(&e, QStringLiteral(" ")); }},
        {"a comma", [](QTextEdit& e) { QTest::keyClicks(&e, QStringLiteral(",")); }},
        {"a line break", [](QTextEdit& e) { QTest::keyClick(&e, Qt::Key_Return); }},
        {"the caret moving off", [](QTextEdit& e) { QTest::keyClick(&e, Qt::Key_Home); }},
        {"the box losing the focus",
         [](QTextEdit& e) {
             // Sent straight to the box, so that no second widget is needed to take the focus
             // over.
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QCoreApplication::sendEvent(&e, &out);
         }},
    };
    for (const auto& c : cases) {
        edit->clear();
        QTest::keyClicks(edit.get(), QStringLiteral("I saw the wrold"));
        // The caret still touches "wrold", so it counts as unfinished and must not be marked yet.
        EXPECT_EQ(shownMarks(*edit), QStringList()) << c.finisher;
        c.finish(*edit);
        // The mark may arrive with a later event, hence the wait; it ends as soon as the mark
        // shows.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shownMarks(*edit) == QStringList{QStringLiteral("wrold")}; }, 5000))
            << c.finisher << ": " << shownMarks(*edit).join(u',').toStdString();
    }

    // Going back into a finished word to mend it: the word under repair is
    // left alone until the caret leaves it.
    edit->setPlainText(QStringLiteral("the wrold is"));
    // Setting the text leaves the caret at its start, away from "wrold", so the word is marked at
    // once.
    ASSERT_EQ(shownMarks(*edit), QStringList{QStringLiteral("wrold")});
    QTextCursor caret(edit->document());
    // In "the wrold is" the word covers positions 4 to 8, so 9 is right behind its "d". Backspace
    // then leaves "wrol" with the caret at its end.
    caret.setPosition(9);
    edit->setTextCursor(caret);
    QTest::keyClick(edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("the wrol is"));
    EXPECT_EQ(shownMarks(*edit), QStringList());
    QTest::keyClick(edit.get(), Qt::Key_End);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownMarks(*edit) == QStringList{QStringLiteral("wrol")}; }, 5000));

    // The same from within the word: 5 lies between "w" and "r" of "wrol", so typing "o" gives
    // "worol" with the caret in the middle, and the mark has to stay away there too.
    caret.setPosition(5);
    edit->setTextCursor(caret);
    QTest::keyClicks(edit.get(), QStringLiteral("o"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("the worol is"));
    EXPECT_EQ(shownMarks(*edit), QStringList());
    QTest::keyClick(edit.get(), Qt::Key_Home);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownMarks(*edit) == QStringList{QStringLiteral("worol")}; }, 5000));
}

TEST_F(LiveSpelling, EachMenuCommandDoesWhatItSays)
{
    // The order of the rows matters, as they share one checker. "Ignore" must cover only the
    // clicked place, because later rows need "wrold" to be offered again. "Change All" takes the
    // exact spelling, also within "wrold-wide", but leaves "Wrold". An added "Harnock" also admits
    // "HARNOCK" but not "harnock". The AutoCorrect row replaces just the clicked word and leaves
    // an entry behind that the typing below relies on.
    const struct {
        const char* command;
        const char16_t* text;
        const char16_t* word;
        int occurrence;
        QStringList path;
        const char16_t* textAfter;
        QStringList marksAfter;
    } cases[] = {
        {"replace",
         u"I saw the wrold.",
         u"wrold",
         0,
         {QStringLiteral("world")},
         u"I saw the world.",
         {}},
        {"ignore",
         u"wrold and wrold",
         u"wrold",
         1,
         {QStringLiteral("Ignore")},
         u"wrold and wrold",
         {QStringLiteral("wrold")}},
        {"ignore all",
         u"helo and Helo",
         u"helo",
         0,
         {QStringLiteral("Ignore All")},
         u"helo and Helo",
         {}},
        {"add",
         u"Harnock and HARNOCK, not harnock",
         u"Harnock",
         0,
         {QStringLiteral("Add to Dictionary")},
         u"Harnock and HARNOCK, not harnock",
         {QStringLiteral("harnock")}},
        {"change all",
         u"wrold, wrold\nand wrold-wide Wrold",
         u"wrold",
         1,
         {QStringLiteral("Change All"), QStringLiteral("world")},
         u"world, world\nand world-wide Wrold",
         {QStringLiteral("Wrold")}},
        {"auto-correct",
         u"the wrold and wrold",
         u"wrold",
         0,
         {QStringLiteral("AutoCorrect"), QStringLiteral("world")},
         u"the world and wrold",
         {QStringLiteral("wrold")}},
        {"delete repeated",
         u"the the line",
         u"the",
         1,
         {QStringLiteral("Delete Repeated Word")},
         u"the line",
         {}},
        {"ignore repeated",
         u"the the line",
         u"the",
         1,
         {QStringLiteral("Ignore")},
         u"the the line",
         {}},
    };
    for (const auto& c : cases) {
        edit->setPlainText(QString::fromUtf16(c.text));
        const std::unique_ptr<QMenu> menu = menuOn(QString::fromUtf16(c.word), c.occurrence);
        QAction* action = test::actionAt(*menu, c.path);
        // Stops the whole test and not just this row, since the action is used on the next line.
        ASSERT_NE(action, nullptr) << c.command;
        action->trigger();
        // Commands such as "Ignore All" and "Add to Dictionary" start a full re-check, so the
        // marks are settled only after it.
        ASSERT_TRUE(waitForRecheck()) << c.command;
        EXPECT_EQ(edit->toPlainText(), QString::fromUtf16(c.textAfter)) << c.command;
        EXPECT_EQ(shownMarks(*edit), c.marksAfter) << c.command;
    }
    EXPECT_TRUE(dialogs.messages().empty());

    // "AutoCorrect" applies from the next typing on.
    edit->clear();
    // The entry for "wrold" comes from the AutoCorrect row above; the space typed after the word
    // sets off the replacement.
    QTest::keyClicks(edit.get(), QStringLiteral("a wrold tour"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("a world tour"));

    // What "Add to Dictionary" and "AutoCorrect" learnt outlives the checker.
    SpellChecker next;
    // The new checker loads from the same config folder while the first one still exists, so what
    // was learnt must be stored by now and not only when the first checker is destroyed.
    ASSERT_TRUE(test::waitUntilLoaded(next));
    EXPECT_TRUE(next.isCorrect(QStringLiteral("Harnock")));
    EXPECT_FALSE(next.isCorrect(QStringLiteral("helo"))) << "Ignore All lasts for the session only";
    EXPECT_EQ(next.autoCorrection(QStringLiteral("wrold")), QStringLiteral("world"));
}

TEST_F(LiveSpelling, TheMenuOffersSuggestionsAboveTheEditorsOwnCommands)
{
    edit->setPlainText(QStringLiteral("I saw the wrold and the the cat."));
    const std::unique_ptr<QMenu> onWord = menuOn(QStringLiteral("wrold"));
    // leadingTexts() stops at the first separator, so this also checks that nothing but the
    // suggestions stands in the top group.
    EXPECT_EQ(test::leadingTexts(*onWord),
              (QStringList{QStringLiteral("world"), QStringLiteral("wold")}))
        << "the dictionary's suggestions, in its order";
    // actionAt() compares the whole text up to a tab, so a mnemonic counts: the editor's copy
    // command is found as "&Copy" and not as "Copy".
    for (const char* text :
         {"Ignore", "Ignore All", "Add to Dictionary", "Spelling...", "&Copy", "Select All"})
        EXPECT_NE(test::actionAt(*onWord, {QString::fromLatin1(text)}), nullptr) << text;
    for (const char* suggestion : {"world", "wold"}) {
        EXPECT_NE(test::actionAt(*onWord,
                                 {QStringLiteral("Change All"), QString::fromLatin1(suggestion)}),
                  nullptr)
            << suggestion;
        EXPECT_NE(test::actionAt(*onWord,
                                 {QStringLiteral("AutoCorrect"), QString::fromLatin1(suggestion)}),
                  nullptr)
            << suggestion;
    }

    // A word without a mark gets the editor's own commands and none of the spelling ones.
    const std::unique_ptr<QMenu> onCorrect = menuOn(QStringLiteral("saw"));
    EXPECT_EQ(test::actionAt(*onCorrect, {QStringLiteral("Ignore")}), nullptr);
    EXPECT_NE(test::actionAt(*onCorrect, {QStringLiteral("Select All")}), nullptr);

    // The tests' dictionary neither knows this word nor lists suggestions for it, so it is marked
    // with nothing to offer.
    edit->setPlainText(QStringLiteral("the xqzvvqx"));
    const std::unique_ptr<QMenu> noSuggestion = menuOn(QStringLiteral("xqzvvqx"));
    const QAction* none = test::actionAt(*noSuggestion, {QStringLiteral("(no suggestions)")});
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    // The submenu's entry stays in the menu but is disabled, as it would have nothing to list.
    EXPECT_FALSE(test::actionAt(*noSuggestion, {QStringLiteral("Change All")})->isEnabled());
}

// The menu is a window of its own; it and its submenus speak in the face of
// the window design, not in the desktop's.
TEST_F(LiveSpelling, TheMenuAndItsSubmenusUseTheDesignedFace)
{
    edit->setPlainText(QStringLiteral("I saw the wrold."));
    const QFont designed = designedFont(QStringLiteral("MS Sans Serif"), 8);
    const std::unique_ptr<QMenu> menu = menuOn(QStringLiteral("wrold"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->font(), designed) << menu->font().toString().toStdString();
    // A submenu is a QMenu of its own, so its font is checked separately from that of the menu it
    // opens from.
    for (const char* submenu : {"Change All", "AutoCorrect"}) {
        const QAction* opener = test::actionAt(*menu, {QString::fromLatin1(submenu)});
        ASSERT_TRUE(opener != nullptr && opener->menu() != nullptr) << submenu;
        EXPECT_EQ(opener->menu()->font(), designed) << submenu;
    }
}

TEST_F(LiveSpelling, ARightClickOrTheMenuKeyOpensTheMenuAndItsChoiceReplacesTheWord)
{
    const struct {
        const char* how;
        bool keyboard;
    } cases[] = {{"right-click", false}, {"menu key", true}};
    for (const auto& c : cases) {
        edit->setPlainText(QStringLiteral("I saw the wrold."));
        const QPoint place = test::placeOf(*edit, QStringLiteral("wrold"));
        bool menuShown = false;
        // Queued before the event is sent, because sending it does not return while the menu is
        // open. The timer fires in the menu's own event loop and plays the user there.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without an open menu `menuShown` stays false, and the expectation after the event
            // reports it.
            if (menu == nullptr)
                return;
            menuShown = true;
            if (QAction* world = test::actionAt(*menu, {QStringLiteral("world")}))
                world->trigger();
            // trigger() does not close the menu, and neither does a missing "world" entry; without
            // this the event sent below would never return.
            menu->close();
        });
        if (c.keyboard) {
            // The menu key opens the menu at the caret, on the box itself.
            edit->setTextCursor(edit->cursorForPosition(place));
            // cursorRect() is in viewport coordinates, but this event goes to the box itself, so
            // the point is mapped to the box first.
            const QPoint caret = edit->viewport()->mapTo(edit.get(), edit->cursorRect().center());
            QContextMenuEvent key(QContextMenuEvent::Keyboard, caret, edit->mapToGlobal(caret));
            QCoreApplication::sendEvent(edit.get(), &key);
        } else {
            // placeOf() already gives viewport coordinates, and a mouse event goes to the
            // viewport, so the place is used as it is.
            QContextMenuEvent click(QContextMenuEvent::Mouse, place,
                                    edit->viewport()->mapToGlobal(place));
            QCoreApplication::sendEvent(edit->viewport(), &click);
        }
        EXPECT_TRUE(menuShown) << c.how;
        EXPECT_EQ(edit->toPlainText(), QStringLiteral("I saw the world.")) << c.how;
    }
}

TEST_F(LiveSpelling, AutoCorrectEntriesReplaceAWordAsSoonAsItIsTyped)
{
    // Only "wrold" is added here; the rows also expect corrections for "teh", "recieve" and "alot"
    // from a checker that was given none.
    checker->addAutoCorrect(QStringLiteral("wrold"), QStringLiteral("world"));
    // The capitals of the typed word carry over: "Teh" gives "The", and "WROLD" gives "WORLD" from
    // a lower-case entry. A replacement may be longer and hold a space, as "a lot" does. Only
    // whole words count, so "tehx", "xteh" and "teh's" stay as typed.
    const struct {
        const char16_t* typed;
        const char16_t* result;
    } cases[] = {
        {u"teh ", u"the "},
        {u"Teh.", u"The."},
        {u"I recieve it", u"I receive it"},
        {u"the WROLD!", u"the WORLD!"},
        {u"alot,", u"a lot,"},
        {u"tehx ", u"tehx "},
        {u"teh's ", u"teh's "},
        {u"xteh ", u"xteh "},
    };
    for (const auto& c : cases) {
        edit->clear();
        QTest::keyClicks(edit.get(), QString::fromUtf16(c.typed));
        EXPECT_EQ(edit->toPlainText(), QString::fromUtf16(c.result))
            << QString::fromUtf16(c.typed).toStdString();
    }

    // Return puts the caret into a new paragraph while the corrected word lies in the one before;
    // the "x" typed next shows where the caret ended up.
    edit->clear();
    QTest::keyClicks(edit.get(), QStringLiteral("teh"));
    QTest::keyClick(edit.get(), Qt::Key_Return);
    QTest::keyClicks(edit.get(), QStringLiteral("x"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("the\nx"))
        << "the caret stays after the separator";

    // Changes a copy of the options and hands it back, so the other settings stay. The entry for
    // "teh" is still there, but typing no longer applies it.
    SpellOptions off = checker->options();
    off.liveCorrect = false;
    checker->setOptions(off);
    edit->clear();
    QTest::keyClicks(edit.get(), QStringLiteral("teh "));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("teh "));
}

TEST_F(LiveSpelling, FullRechecksDoTheVisibleParagraphsAtOnceAndTheRestBetweenEvents)
{
    QStringList paragraphs;
    // 3000 paragraphs are far more than the 300-pixel-high box can show, so the last one is out of
    // sight and has to wait its turn.
    for (int i = 0; i < 3000; ++i)
        paragraphs.append(QStringLiteral("Harnock wrote the minutes of meeting %1.").arg(i));
    edit->setPlainText(paragraphs.join(u'\n'));
    const int last = edit->document()->blockCount() - 1;
    EXPECT_EQ(shownMarks(*edit, last), QStringList()) << "a large text is not marked in one piece";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownMarks(*edit, last) == QStringList{QStringLiteral("Harnock")}; }, 20000));
    ASSERT_EQ(shownMarks(*edit, 0), QStringList{QStringLiteral("Harnock")});
    // The first pass must be over before the next command, or isRechecking() below could be true
    // because of the old pass.
    ASSERT_TRUE(waitForRecheck());

    checker->addToDictionary(QStringLiteral("Harnock"));
    // No events are processed between the command and these checks, so paragraph 0 must have been
    // redone within the call, while the last one still shows its outdated mark.
    EXPECT_EQ(shownMarks(*edit, 0), QStringList()) << "the visible paragraphs at once";
    EXPECT_EQ(shownMarks(*edit, last), QStringList{QStringLiteral("Harnock")}) << "the rest later";
    EXPECT_TRUE(decorator->highlighter()->isRechecking());
    ASSERT_TRUE(waitForRecheck());
    EXPECT_EQ(shownMarks(*edit), QStringList());

    // Typing goes on during a re-check, and its paragraph is marked at once.
    checker->ignoreAll(QStringLiteral("minutes"));
    QTextCursor end(edit->document());
    end.movePosition(QTextCursor::End);
    edit->setTextCursor(end);
    QTest::keyClicks(edit.get(), QStringLiteral(" wrold "));
    EXPECT_EQ(shownMarks(*edit, last), QStringList{QStringLiteral("wrold")});
    ASSERT_TRUE(waitForRecheck());
    EXPECT_EQ(shownMarks(*edit), QStringList{QStringLiteral("wrold")});
}

TEST_F(LiveSpelling, ReadOnlyBoxesAreNotMarked)
{
    // The mark is confirmed first, so that its absence at the end can only come from the box being
    // read-only.
    edit->setPlainText(QStringLiteral("the wrold"));
    ASSERT_EQ(shownMarks(*edit), QStringList{QStringLiteral("wrold")});
    edit->setReadOnly(true);
    // The re-check is asked for explicitly; the test does not count on setReadOnly() to clear the
    // marks.
    decorator->highlighter()->recheckAll();
    ASSERT_TRUE(waitForRecheck());
    EXPECT_EQ(shownMarks(*edit), QStringList());
}

TEST_F(LiveSpelling, TheBoxOutlivesItsCheckerAndTheCheckerItsBoxes)
{
    edit->setPlainText(QStringLiteral("the wrold"));
    // The fixture's teardown destroys the box before the checker; here the checker goes first, and
    // the box must go on taking text and giving a menu. "teh" then stays uncorrected.
    checker.reset();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit.get(), QStringLiteral(" helo teh "));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("the wrold helo teh "));
    EXPECT_EQ(decorator->createContextMenu(test::placeOf(*edit, QStringLiteral("helo")))
                  ->actions()
                  .isEmpty(),
              false);
    edit.reset();

    // Now the other order: the box is destroyed while its checker lives on.
    SpellChecker survivor;
    ASSERT_TRUE(test::waitUntilLoaded(survivor));
    auto box = std::make_unique<QTextEdit>();
    new SpellingDecorator(box.get(), survivor);
    box->setPlainText(QStringLiteral("wrold"));
    EXPECT_EQ(shownMarks(*box), QStringList{QStringLiteral("wrold")});
    box.reset();
    // There is no expectation after this; the point is that a change that re-checks boxes returns
    // normally although the only decorated one is gone.
    survivor.ignoreAll(QStringLiteral("wrold"));
}

TEST(LiveSpellingWithoutDictionary, NoMarksAndTheFirstRightClickSaysNoDictionaryWasFound)
{
    // The folders are set before the checker is made, so that its search sees only the empty one.
    // As locals are destroyed in reverse order, the boxes and the checker go before the folders
    // are restored.
    const test::TempDir config;
    const ScopedSpellingConfigFolder configFolder(config.path());
    const test::TempDir empty;
    const ScopedDictionaryFolders none({empty.path()});
    test::ScriptedDialogs dialogs;
    SpellChecker checker;
    QTextEdit first;
    QTextEdit second;
    auto* decorator = new SpellingDecorator(&first, checker);
    auto* other = new SpellingDecorator(&second, checker);

    // Before the search has ended (its result comes as an event) there is
    // nothing to say yet.
    EXPECT_FALSE(decorator->createContextMenu(QPoint(5, 5))->actions().isEmpty());
    EXPECT_TRUE(dialogs.messages().empty());
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    // A checker counts as loaded once its search has ended, even when it found nothing.
    ASSERT_TRUE(test::waitUntilLoaded(checker));

    // The doubled "the" is left unmarked as well, although finding a repetition would need no
    // dictionary.
    first.setPlainText(QStringLiteral("I saw the the wrold."));
    QTest::keyClicks(&first, QStringLiteral(" helo "));
    EXPECT_EQ(shownMarks(first), QStringList());
    const std::unique_ptr<QMenu> menu =
        decorator->createContextMenu(test::placeOf(first, QStringLiteral("wrold")));
    EXPECT_EQ(test::actionAt(*menu, {QStringLiteral("Ignore")}), nullptr);
    EXPECT_NE(test::actionAt(*menu, {QStringLiteral("Select All")}), nullptr);
    // An assertion, because the next checks read the first message.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].kind, MessageKind::Notice);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("No spelling dictionary was found, so spelling is not checked."));

    (void)decorator->createContextMenu(QPoint(5, 5));
    (void)other->createContextMenu(QPoint(5, 5));
    // Still one message after a second menu on the first box and the first menu on the other.
    EXPECT_EQ(dialogs.messages().size(), 1u) << "said once for all boxes";
}
