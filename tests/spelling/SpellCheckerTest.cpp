/*
 * Tests the checker without a text box: how it loads its dictionary, which words of a paragraph it
 * marks, what it suggests, and what it keeps in the configuration folder. Loading ends with an
 * event, so a test has to wait for it before judging words. To prove that something is saved, a
 * test destroys one checker and asks a new one. Most tests use the fake dictionary; others use the
 * real en_US one or small files in temporary folders, and some hold back or count the engines
 * being made.
 */
#include "SpellChecker.h"
#include "HeldSpellEngines.h"
#include "ProgramLocation.h"
#include "QtPrinters.h"
#include "SpellingFixture.h"
#include "TempDir.h"
#include "UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace quillery;
using quillery::test::RealDictionaryTest;
using quillery::test::SpellingTest;

namespace {

// Turns the marks into text that can be compared in one go. A repeated word gets a suffix, so "The
// the line" gives "the (repeated)" and cannot be taken for a misspelling.
QList<QString> markedWords(const SpellChecker& checker, const QString& paragraph)
{
    QList<QString> words;
    for (const Misspelling& mark : checker.misspellings(paragraph))
        words.append(
            paragraph.mid(mark.start, mark.length) +
            (mark.kind == Misspelling::Kind::Repeated ? QStringLiteral(" (repeated)") : QString()));
    return words;
}

// A paragraph and the words the checker should mark in it.
struct MarkCase {
    const char16_t* paragraph;
    // In the order of the paragraph, written as markedWords() gives them.
    QList<QString> marked;
};

// Compares the whole list for each case, so a missing mark, an extra one and a wrong order all
// fail. The paragraph is printed to tell the cases apart.
void expectMarks(const SpellChecker& checker, std::initializer_list<MarkCase> cases)
{
    for (const MarkCase& c : cases) {
        const QString paragraph = QString::fromUtf16(c.paragraph);
        EXPECT_EQ(markedWords(checker, paragraph), c.marked) << paragraph.toStdString();
    }
}

} // namespace

TEST_F(SpellingTest, LoadsOffTheCallersThreadThenMarksWhatTheDictionaryDoesNotKnow)
{
    SpellChecker checker;
    // The result comes as an event: nothing is taken over before the caller
    // returns to its event loop.
    EXPECT_EQ(checker.state(), SpellChecker::State::Loading);
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("wrold"))) << "every word passes while loading";
    // Early enough although the checker exists already: the signal cannot come before the event
    // loop runs.
    QSignalSpy loaded(&checker, &SpellChecker::loaded);
    ASSERT_TRUE(test::waitUntilLoaded(checker));
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_EQ(checker.state(), SpellChecker::State::Ready);

    // Repetition ignores case, but punctuation between the words breaks it, so "the, the" passes.
    // An unknown word written twice gives two misspellings and no repetition. Hyphenated parts are
    // judged one by one: "wide" passes where "wrold" does not. Quotes around a word are not part
    // of it.
    expectMarks(
        checker,
        {
            {u"The plant met its sales goal.", {}},
            {u"I recieve teh mail", {QStringLiteral("recieve"), QStringLiteral("teh")}},
            {u"Call 555 1234 about 10,000 units at 3.5", {}},
            {u"See http://harnock.example/wrold, www.harnock.example or minutes@harnock.example.",
             {}},
            {u"e.g. the U.S.A. plant, i.e. ours", {}},
            // The dictionary is asked with ' for ’.
            {u"don't don’t 'quoted' workers' o’clock", {}},
            {u"the the line, stopped stopped. Then then",
             {QStringLiteral("the (repeated)"), QStringLiteral("stopped (repeated)"),
              QStringLiteral("then (repeated)")}},
            {u"the THE; wrold wrold",
             {QStringLiteral("THE (repeated)"), QStringLiteral("wrold"), QStringLiteral("wrold")}},
            {u"The the line", {QStringLiteral("the (repeated)")}},
            {u"the, the line", {}},
            {u"well-known wrold-wide", {QStringLiteral("wrold")}},
        });
    // Both suggestions in the table's order; a word outside the table gets none.
    EXPECT_EQ(checker.suggestions(QStringLiteral("recieve")),
              (QStringList{QStringLiteral("receive"), QStringLiteral("relieve")}));
    EXPECT_EQ(checker.suggestions(QStringLiteral("xqzvvqx")), QStringList());
}

// Runs against the real dictionary, to show that the rules tested with the fake engine hold there
// as well.
TEST_F(RealDictionaryTest, JudgesAndSuggestsAsTheEnUsDictionaryDoes)
{
    const auto checker = loadedChecker();
    ASSERT_EQ(checker->state(), SpellChecker::State::Ready);
    expectMarks(*checker,
                {
                    {u"The plant met its sales goal.", {}},
                    {u"I recieve teh mail", {QStringLiteral("recieve"), QStringLiteral("teh")}},
                    // Allowed cases: as in the dictionary, an initial capital, all capitals.
                    {u"Meeting, MEETING, meeting, mEETING", {QStringLiteral("mEETING")}},
                    {u"Paris, PARIS, paris", {QStringLiteral("paris")}},
                    {u"the 10th, 3rd and 21st", {}},
                    {u"don't don’t 'quoted' workers' o’clock", {}},
                    {u"well-known wrold-wide", {QStringLiteral("wrold")}},
                });
    // What the menu and the spelling dialog offer first for the usual slips.
    EXPECT_EQ(checker->suggestions(QStringLiteral("wrold")).value(0), QStringLiteral("world"));
    // Only the first suggestion is compared, as the rest is up to the dictionary. value(0) gives
    // an empty string for an empty list, so a missing suggestion fails the test without a crash.
    EXPECT_EQ(checker->suggestions(QStringLiteral("recieve")).value(0), QStringLiteral("receive"));
    EXPECT_EQ(checker->suggestions(QStringLiteral("xqzvvqx")), QStringList());
}

// The inner block ends the first checker, so the second can know the options only from what was
// saved.
TEST_F(SpellingTest, OptionsChangeWhatIsMarkedAndPersist)
{
    {
        auto checker = loadedChecker();
        SpellOptions options = checker->options();
        // With nothing saved yet, a checker starts from the defaults.
        EXPECT_EQ(options, SpellOptions());
        options.repeated = false;
        options.internet = false;
        options.abbreviations = false;
        options.upcase = true;
        options.numbers = true;
        QSignalSpy changed(checker.get(), &SpellChecker::acceptedWordsChanged);
        checker->setOptions(options);
        // Five options changed in one call give one signal, not five.
        EXPECT_EQ(changed.count(), 1);
    }
    auto checker = loadedChecker();
    EXPECT_FALSE(checker->options().repeated) << "the options come back with a new checker";
    expectMarks(*checker,
                {
                    {u"the the", {}},
                    {u"www.harnock.example", {QStringLiteral("www"), QStringLiteral("harnock")}},
                    {u"WROLD wrold", {QStringLiteral("wrold")}},
                    {u"abc123 wrold2", {}},
                });
}

TEST_F(SpellingTest, AddedWordsAndAutoCorrectEntriesPersistAcrossANewChecker)
{
    {
        auto checker = loadedChecker();
        QSignalSpy changed(checker.get(), &SpellChecker::acceptedWordsChanged);
        checker->addToDictionary(QStringLiteral("Harnock"));
        checker->addToDictionary(QStringLiteral("quillery"));
        checker->addToDictionary(QStringLiteral("Harnock"));
        // Two signals for three calls: "Harnock" was there already the second time.
        EXPECT_EQ(changed.count(), 2);
        checker->addAutoCorrect(QStringLiteral("wrold"), QStringLiteral("world"));
        // Overrides the built-in entry for "hte" and is taken back at once, so it must not show up
        // in the file below.
        checker->addAutoCorrect(QStringLiteral("hte"), QStringLiteral("hate"));
        checker->removeAutoCorrect(QStringLiteral("hte"));
    }
    // One word a line with CRLF ends, in the order added and without the duplicate.
    EXPECT_EQ(test::readBytes(configFile(QStringLiteral("UserWords.txt"))),
              QByteArray("Harnock\r\nquillery\r\n"));
    // Each line holds the word, a tab and its replacement.
    EXPECT_EQ(test::readBytes(configFile(QStringLiteral("AutoCorrect.txt"))),
              QByteArray("wrold\tworld\r\n"));

    // Works from the two files alone. "Harnock" was added with a capital, so "harnock" is still
    // marked, while the lower-case "quillery" also covers "Quillery" and "QUILLERY".
    auto checker = loadedChecker();
    EXPECT_EQ(
        markedWords(*checker, QStringLiteral("Harnock, HARNOCK, harnock, Quillery, QUILLERY")),
        QList<QString>{QStringLiteral("harnock")});
    // The entry was saved in lower case; the replacement takes over the initial capital of the
    // word asked for.
    EXPECT_EQ(checker->autoCorrection(QStringLiteral("Wrold")), QStringLiteral("World"));
    EXPECT_EQ(checker->autoCorrection(QStringLiteral("teh")), QStringLiteral("the"))
        << "the built-in table stays";
    EXPECT_EQ(checker->autoCorrection(QStringLiteral("hte")), QStringLiteral("the"))
        << "a removed entry gives back the built-in one";

    // Takes effect in the running checker and in the file at once, without a new checker.
    checker->removeFromDictionary(QStringLiteral("Harnock"));
    EXPECT_EQ(markedWords(*checker, QStringLiteral("Harnock")),
              QList<QString>{QStringLiteral("Harnock")});
    EXPECT_EQ(test::readBytes(configFile(QStringLiteral("UserWords.txt"))),
              QByteArray("quillery\r\n"));

    // With this option the user's own words no longer count, so "quillery" is marked although it
    // is still in the file.
    SpellOptions primaryOnly = checker->options();
    primaryOnly.primaryOnly = true;
    checker->setOptions(primaryOnly);
    EXPECT_EQ(markedWords(*checker, QStringLiteral("quillery")),
              QList<QString>{QStringLiteral("quillery")});
}

TEST_F(SpellingTest, IgnoreAllLastsForTheCheckerOnly)
{
    {
        auto checker = loadedChecker();
        checker->ignoreAll(QStringLiteral("Harnock"));
        EXPECT_EQ(markedWords(*checker, QStringLiteral("Harnock, HARNOCK, harnock")),
                  QList<QString>{QStringLiteral("harnock")});
        // Undoes the ignoring, and the word is marked again.
        checker->forgetIgnored(QStringLiteral("Harnock"));
        EXPECT_EQ(markedWords(*checker, QStringLiteral("Harnock")).size(), 1);
        // Ignored once more, so that the first checker ends with a word that could have been kept.
        checker->ignoreAll(QStringLiteral("Harnock"));
    }
    auto checker = loadedChecker();
    EXPECT_EQ(markedWords(*checker, QStringLiteral("Harnock")).size(), 1)
        << "ignored words are not kept";
    // Ignoring must not write to the user's word list either.
    EXPECT_FALSE(QFileInfo::exists(configFile(QStringLiteral("UserWords.txt"))));
}

TEST_F(SpellingTest, AWordListThatCannotBeWrittenIsReportedAndTheWordNotAdded)
{
    // Folders with the names of the two files make writing fail, whatever rights the user running
    // the test has.
    ASSERT_TRUE(QDir().mkpath(configFile(QStringLiteral("UserWords.txt"))));
    ASSERT_TRUE(QDir().mkpath(configFile(QStringLiteral("AutoCorrect.txt"))));
    auto checker = loadedChecker();
    QSignalSpy changed(checker.get(), &SpellChecker::acceptedWordsChanged);
    // Caught by hand and not with EXPECT_THROW, because the message has to name the file.
    try {
        checker->addToDictionary(QStringLiteral("Harnock"));
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") +
                                       configFile(QStringLiteral("UserWords.txt")));
    }
    // A failed save leaves the checker as it was: the word stays unknown and no change is
    // announced.
    EXPECT_FALSE(checker->isCorrect(QStringLiteral("Harnock")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_THROW(checker->addAutoCorrect(QStringLiteral("wrold"), QStringLiteral("world")),
                 UserError);
    // There is no built-in entry for "wrold", so an empty result shows that the failed one was not
    // kept in memory.
    EXPECT_FALSE(checker->autoCorrection(QStringLiteral("wrold")).has_value());
}

TEST(SpellCheckerDictionary, TheProgramsFolderComesBeforeTheSystemsAndNoDictionaryAcceptsAll)
{
    const test::TempDir config;
    const ScopedSpellingConfigFolder configFolder(config.path());
    const test::TempDir program;
    // A minimal dictionary: the affix file names just the encoding, and the word file starts with
    // the number of words.
    program.write(QStringLiteral("en_US.aff"), "SET UTF-8\n");
    program.write(QStringLiteral("en_US.dic"), "1\nzorblax\n");
    const ScopedProgramPath path(program.file(QStringLiteral("quilledit")));
    {
        // The default search, with a dictionary of one word beside the program.
        SpellChecker checker;
        ASSERT_TRUE(test::waitUntilLoaded(checker));
        EXPECT_EQ(checker.state(), SpellChecker::State::Ready);
        EXPECT_TRUE(checker.isCorrect(QStringLiteral("zorblax")));
        // A common word is unknown here, which proves that the dictionary beside the program was
        // used alone.
        EXPECT_FALSE(checker.isCorrect(QStringLiteral("the")));
        EXPECT_FALSE(checker.takeMissingDictionaryNotice());
    }

    const test::TempDir empty;
    // Replaces the default search, so the dictionary beside the program is no longer found
    // although its files are still there.
    const ScopedDictionaryFolders none({empty.path()});
    SpellChecker checker;
    ASSERT_TRUE(test::waitUntilLoaded(checker));
    EXPECT_EQ(checker.state(), SpellChecker::State::NoDictionary);
    // Not even the repeated word is marked without a dictionary, but the built-in auto-correct
    // table below still works.
    EXPECT_TRUE(checker.misspellings(QStringLiteral("wrold the the")).isEmpty());
    EXPECT_TRUE(checker.suggestions(QStringLiteral("wrold")).isEmpty());
    EXPECT_EQ(checker.autoCorrection(QStringLiteral("teh")), QStringLiteral("the"));
    // Asking also uses up the notice, so the second call returns false.
    EXPECT_TRUE(checker.takeMissingDictionaryNotice());
    EXPECT_FALSE(checker.takeMissingDictionaryNotice()) << "told once";
}

TEST(SpellingLocations, DefaultsAreTheProgramsFolderThenTheSystemsAndTheUsersConfigFolder)
{
    const test::TempDir program;
    const ScopedProgramPath path(program.file(QStringLiteral("quilledit")));
    EXPECT_EQ(dictionaryFolders(),
              (QStringList{programFolder(), QStringLiteral("/usr/share/hunspell")}));
    EXPECT_FALSE(spellingConfigFolder().isEmpty());
    {
        // Holds for this block only; the check after it shows that the default comes back.
        const ScopedSpellingConfigFolder folder(program.path());
        EXPECT_EQ(spellingConfigFolder(), program.path());
    }
    EXPECT_NE(spellingConfigFolder(), program.path());

    // Empty files are enough, as the search looks at whether they exist and not at what they hold.
    program.write(QStringLiteral("en_US.aff"), "");
    EXPECT_FALSE(findDictionary({program.path()}, QStringLiteral("en_US")))
        << "both files are needed";
    program.write(QStringLiteral("en_US.dic"), "");
    // An empty folder name and a missing folder come first, and the search must pass over both to
    // reach the third.
    const auto found =
        findDictionary({QString(), program.path() + QStringLiteral("/missing"), program.path()},
                       QStringLiteral("en_US"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->affixes, program.file(QStringLiteral("en_US.aff")));
    EXPECT_EQ(found->words, program.file(QStringLiteral("en_US.dic")));
}

TEST_F(SpellingTest, ACheckerDestroyedWhileLoadingDropsWhatItsWorkerLoads)
{
    {
        // Workers that finish only after their checkers are gone.
        test::HeldSpellEngines held(test::fakeEngines(test::testDictionary()));
        const ScopedSpellEngineFactory slow(held.factory());
        // Each checker is destroyed at the end of its own pass, before any engine can be made.
        for (int i = 0; i < 5; ++i)
            SpellChecker discarded;
        // Has to come before the wait below, as the held workers cannot finish without it.
        held.release();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        // One engine for each discarded checker: destroying the checker does not call off its
        // worker.
        EXPECT_EQ(held.made(), 5);
        // Delivers whatever the workers left in the event queue for checkers that no longer exist.
        QCoreApplication::processEvents();
    }
    auto checker = loadedChecker();
    EXPECT_EQ(checker->state(), SpellChecker::State::Ready);
}

TEST_F(SpellingTest, ByDefaultTheDictionaryLoadsOnTheEventLoopsNextPass)
{
    // Made before the checker, so that the count covers its engine from the start.
    const test::CountedSpellEngines engines;
    SpellChecker checker;
    // The window that makes the checker is built first.
    EXPECT_EQ(engines.made(), 0);
    ASSERT_TRUE(test::waitUntilLoaded(checker));
    EXPECT_EQ(engines.made(), 1);
    EXPECT_EQ(checker.state(), SpellChecker::State::Ready);
}

TEST_F(SpellingTest, ACheckerThatLoadsOnRequestStartsItsWorkerOnlyWhenAskedAndOnce)
{
    const test::CountedSpellEngines engines;
    SpellChecker checker(nullptr, SpellChecker::Start::OnRequest);
    // Two passes of the event loop, on which a checker with the default start would have begun to
    // load.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(engines.made(), 0);
    // The state reads Loading even before loading was asked for.
    EXPECT_EQ(checker.state(), SpellChecker::State::Loading);

    // The second call must not start another worker, which the count of one at the end confirms.
    checker.startLoading();
    checker.startLoading();
    ASSERT_TRUE(test::waitUntilLoaded(checker));
    EXPECT_EQ(checker.state(), SpellChecker::State::Ready);
    EXPECT_EQ(engines.made(), 1);
}
