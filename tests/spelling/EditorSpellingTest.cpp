/*
 * Runs the editor's real window with the tests' own spelling engines. It checks when the
 * dictionary is loaded, that the notes editors share one checker, and what the user is told when
 * there is no dictionary. A test that needs a special engine factory installs it before it creates
 * the window. Dialogs are scripted: answers are queued before the click that asks for them, and
 * messages are collected for checking.
 */
#include "Clock.h"
#include "FirstEvent.h"
#include "HeldSpellEngines.h"
#include "LiveSpellingHelpers.h"
#include "Main.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "SpellingDecorator.h"
#include "SpellingFixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace quillery;
using test::shownMarks;

namespace {

// The editor installed in a fresh folder, with the user's spelling files in
// another and the tests' dictionary.
class EditorSpelling : public test::SpellingTest {
protected:
    EditorSpelling()
        : m_program(program.file(QStringLiteral("quilledit")))
        , m_clock(QDateTime(QDate(2002, 3, 12), QTime(8, 15, 2)))
    {
    }

    // The fixture owns the window, so the reference stays good to the end of the test, unless
    // start() is called again, which replaces the window.
    TForm1& start()
    {
        form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    // Finds the decorator as a child object of the editor; null if the editor has none.
    static SpellingDecorator* decoratorOf(QTextEdit* edit)
    {
        return edit->findChild<SpellingDecorator*>();
    }

    // Has to come before m_program, whose initialiser asks it for a path. Members are destroyed in
    // reverse order, so the window is gone before the scripted dialogs and this folder are.
    test::TempDir program;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    ScopedProgramPath m_program;
    ScopedClock m_clock;
};

} // namespace

TEST_F(EditorSpelling, EveryNotesEditorIsCheckedByTheWindowsOneChecker)
{
    // The dictionary is held back until release(), so the Loading state and the text set before
    // loading do not depend on timing.
    test::HeldSpellEngines slowDictionary(test::fakeEngines(test::testDictionary()));
    const ScopedSpellEngineFactory slow(slowDictionary.factory());
    TForm1& w = start();
    EXPECT_EQ(w.AddictSpell31.state(), SpellChecker::State::Loading)
        << "the window does not wait for the dictionary";
    w.AddictRichEdit1->setPlainText(QStringLiteral("Line stopped at the wrold station."));
    slowDictionary.release();
    ASSERT_TRUE(test::waitUntilLoaded(w.AddictSpell31));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shownMarks(*w.AddictRichEdit1) == QStringList{QStringLiteral("wrold")}; },
        5000))
        << "text typed before the dictionary came is checked when it comes";

    // "Add Attendee..." names the first page, then adds a page with a new
    // notes editor.
    dialogs.answerInput(QStringLiteral("Ann"));
    dialogs.answerInput(QStringLiteral("Bob"));
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    // Two clicks, but a count of one: the first only gave the existing page its name, and just the
    // added page is counted.
    ASSERT_EQ(w.AttendeeCount, 1);
    QTextEdit* bob = w.AttendeeEditors[0];
    ASSERT_NE(bob, nullptr);

    QTextEdit* const editors[] = {w.AddictRichEdit1, w.AddictRichEdit2, bob};
    for (QTextEdit* edit : editors) {
        SpellingDecorator* decorator = decoratorOf(edit);
        ASSERT_NE(decorator, nullptr);
        EXPECT_EQ(decorator->checker(), &w.AddictSpell31);
        edit->setPlainText(QStringLiteral("Harnock fixed the wrold press"));
        // Checked without waiting, unlike the text above: once the dictionary is loaded, the marks
        // have to be there as soon as the text is set.
        EXPECT_EQ(shownMarks(*edit),
                  (QStringList{QStringLiteral("Harnock"), QStringLiteral("wrold")}));
    }

    // "Ignore All" in one box reaches every box.
    w.PageControl2->setCurrentIndex(1);
    const std::unique_ptr<QMenu> menu =
        decoratorOf(bob)->createContextMenu(test::placeOf(*bob, QStringLiteral("Harnock")));
    QAction* ignoreAll = test::actionAt(*menu, {QStringLiteral("Ignore All")});
    ASSERT_NE(ignoreAll, nullptr);
    ignoreAll->trigger();
    // "wrold" must stay marked, which shows that only the ignored word was released and that
    // checking did not simply stop.
    for (QTextEdit* edit : editors)
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shownMarks(*edit) == QStringList{QStringLiteral("wrold")}; }, 5000));

    // Live correction in a page added later.
    bob->clear();
    // Typed key by key, since text set by the program is marked but not corrected, as "wrold"
    // above shows. "teh" has become "the" by the time the keys are through.
    QTest::keyClicks(bob, QStringLiteral("teh press "));
    EXPECT_EQ(bob->toPlainText(), QStringLiteral("the press "));
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(EditorSpelling, TheDictionaryStartsLoadingOnlyOnceTheWindowHasBeenDrawn)
{
    const test::CountedSpellEngines engines;
    form = std::make_unique<TForm1>();
    // Lets anything already queued run, so that a load started by the constructor would show in
    // the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(engines.made(), 0) << "a window that was never shown loads nothing";

    // Stays at -1 if no paint event arrives, which fails the check for 0 as well.
    int madeWhenFirstPainted = -1;
    // Set up before show(), because the first paint may be over by the time the wait for the
    // window returns.
    onFirstEvent(*form, QEvent::Paint, [&] { madeWhenFirstPainted = engines.made(); });
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(test::waitUntilLoaded(form->AddictSpell31));
    EXPECT_EQ(madeWhenFirstPainted, 0) << "the dictionary loaded while the window was painted";
    EXPECT_EQ(form->AddictSpell31.state(), SpellChecker::State::Ready);
    EXPECT_EQ(engines.made(), 1);
}

TEST_F(EditorSpelling, WithoutADictionaryTheWindowStartsSilentlyAndTheFirstRightClickSaysSo)
{
    const ScopedSpellEngineFactory none(test::noDictionary());
    TForm1& w = start();
    ASSERT_TRUE(test::waitUntilLoaded(w.AddictSpell31));
    EXPECT_EQ(w.AddictSpell31.state(), SpellChecker::State::NoDictionary);
    EXPECT_TRUE(dialogs.messages().empty()) << "nothing is said at start-up";

    w.AddictRichEdit2->setPlainText(QStringLiteral("the the wrold"));
    QTest::keyClicks(w.AddictRichEdit1, QStringLiteral("helo wrold "));
    EXPECT_EQ(shownMarks(*w.AddictRichEdit1), QStringList());
    EXPECT_EQ(shownMarks(*w.AddictRichEdit2), QStringList());

    const std::unique_ptr<QMenu> menu =
        decoratorOf(w.AddictRichEdit2)
            ->createContextMenu(test::placeOf(*w.AddictRichEdit2, QStringLiteral("wrold")));
    // With no dictionary no word counts as misspelt, so the menu offers nothing to ignore, even on
    // "wrold".
    EXPECT_EQ(test::actionAt(*menu, {QStringLiteral("Ignore")}), nullptr);
    ASSERT_EQ(dialogs.messageTexts(),
              QStringList{
                  QStringLiteral("No spelling dictionary was found, so spelling is not checked.")});
    (void)decoratorOf(w.AddictRichEdit1)->createContextMenu(QPoint(5, 5));
    // The second menu belongs to another editor, so the notice comes once for the window and not
    // once for each box.
    EXPECT_EQ(dialogs.messages().size(), 1u);
}
