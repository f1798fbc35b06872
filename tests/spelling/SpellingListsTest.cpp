/*
 * Checks the word list, the auto-correct list and the line files and options stored on disk,
 * without any dialog or checker. The two lists share a rule of case: an entry matches as written,
 * with an initial capital or all in capitals. The file tests write and read real files in a
 * temporary folder and compare exact bytes, so they fix the format on disk. Reading is lenient,
 * with missing files and bad lines falling back to nothing or to defaults, while a failed write
 * throws.
 */
#include "AutoCorrectList.h"
#include "QtPrinters.h"
#include "SpellOptions.h"
#include "SpellingFiles.h"
#include "TempDir.h"
#include "UserError.h"
#include "WordList.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quillery;

TEST(WordList, AcceptsAWordAsWrittenWithAnInitialCapitalOrInCapitals)
{
    // The entry "don't" has a straight apostrophe, yet the curly one in the cases below must match
    // it too.
    const WordList list({QStringLiteral("quillery"), QStringLiteral("McAllister"),
                         QStringLiteral("iPad"), QStringLiteral("don't")});
    // Capitals may be added but not taken away: "iPad" admits "IPad" and "IPAD" but not "ipad",
    // and "McAllister" does not admit "Mcallister". An empty word is not accepted.
    const struct {
        const char16_t* word;
        bool accepted;
    } cases[] = {
        {u"quillery", true},    {u"Quillery", true},   {u"QUILLERY", true},
        {u"qUillery", false},   {u"QuilLery", false},  {u"quiller", false},
        {u"McAllister", true},  {u"MCALLISTER", true}, {u"mcallister", false},
        {u"Mcallister", false}, {u"iPad", true},       {u"IPad", true},
        {u"IPAD", true},        {u"ipad", false},      {u"don’t", true},
        {u"Don't", true},       {u"DON’T", true},      {u"", false},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf16(c.word);
        EXPECT_EQ(list.contains(word), c.accepted) << word.toStdString();
    }
}

TEST(WordList, AddAndRemoveKeepOrderAndCapitals)
{
    WordList list;
    EXPECT_TRUE(list.add(QStringLiteral("Harnock")));
    // Given with a curly apostrophe but stored with a straight one, as words() shows below.
    EXPECT_TRUE(list.add(QStringLiteral("o’clock")));
    // add() returns false when the list stays as it was, here for a duplicate and then for an
    // empty word.
    EXPECT_FALSE(list.add(QStringLiteral("Harnock")));
    EXPECT_FALSE(list.add(QString()));
    EXPECT_EQ(list.words(), (QStringList{QStringLiteral("Harnock"), QStringLiteral("o'clock")}));
    EXPECT_TRUE(list.contains(QStringLiteral("HARNOCK")));

    EXPECT_TRUE(list.remove(QStringLiteral("Harnock")));
    // A second removal finds nothing and says so.
    EXPECT_FALSE(list.remove(QStringLiteral("Harnock")));
    EXPECT_FALSE(list.contains(QStringLiteral("HARNOCK")));
    EXPECT_TRUE(list.contains(QStringLiteral("O'CLOCK")));
}

TEST(AutoCorrectList, ReplacesBuiltInTyposAndUserEntriesInTheCaseTyped)
{
    AutoCorrectList list;
    list.add(QStringLiteral("wrold"), QStringLiteral("world"));
    // "teh" is also a built-in typo, corrected to "the"; the user's "tech" must win for as long as
    // the entry exists.
    list.add(QStringLiteral("teh"), QStringLiteral("tech"));
    list.add(QStringLiteral("hrs"), QStringLiteral("hours"));
    list.remove(QStringLiteral("hrs"));
    // The replacement takes on the typed case: "Alot" gives "A lot", with only the first letter
    // raised, and "WROLD" gives "WORLD". "rEcieve" fits none of the three forms and is left alone.
    const struct {
        const char16_t* typed;
        const char16_t* replacement; // nullptr: none
    } cases[] = {
        {u"recieve", u"receive"},
        {u"Recieve", u"Receive"},
        {u"RECIEVE", u"RECEIVE"},
        {u"alot", u"a lot"},
        {u"Alot", u"A lot"},
        {u"rEcieve", nullptr},
        {u"wrold", u"world"},
        {u"Wrold", u"World"},
        {u"WROLD", u"WORLD"},
        // The user's entry takes the built-in one's place.
        {u"teh", u"tech"},
        {u"hrs", nullptr},
        {u"the", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const auto replacement = list.replacementFor(typed);
        if (c.replacement == nullptr)
            EXPECT_FALSE(replacement.has_value()) << typed.toStdString();
        else
            EXPECT_EQ(replacement.value_or(QStringLiteral("<none>")),
                      QString::fromUtf16(c.replacement))
                << typed.toStdString();
    }
    EXPECT_TRUE(list.remove(QStringLiteral("teh")));
    // Removing the user's entry uncovers the built-in one again.
    EXPECT_EQ(list.replacementFor(QStringLiteral("teh")), QStringLiteral("the"));
    // Built-in pairs are not listed, and the removed "teh" and "hrs" are gone, which leaves one
    // entry.
    EXPECT_EQ(list.userEntries(),
              (QList<AutoCorrectList::Entry>{{QStringLiteral("wrold"), QStringLiteral("world")}}));
}

TEST(SpellingFiles, WriteUtf8LinesWithCrLfAndReadAnyLineEnd)
{
    const test::TempDir dir;
    // The test does not make these subfolders itself; writing the file must work all the same.
    const QString path = dir.file(QStringLiteral("sub/folder/words.txt"));
    writeSpellingLines(path, {QStringLiteral("naïve"), QStringLiteral("o’clock"), QString()});
    // The literal is split before "clock" because a hex escape takes in every hex digit that
    // follows, and "c" is one: "\x99c" would be read as a single escape. The empty third line
    // shows as the second CR LF at the end.
    EXPECT_EQ(test::readBytes(path), QByteArray("na\xc3\xafve\r\no\xe2\x80\x99"
                                                "clock\r\n\r\n"));
    EXPECT_EQ(readSpellingLines(path),
              (QStringList{QStringLiteral("naïve"), QStringLiteral("o’clock"), QString()}));

    // LF, CR and CR LF each end a line. An end mark after the last line opens no further one, so
    // "a\nb\n" gives two lines, and a last line without a mark still counts.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {QStringLiteral("a")}},
        {"a\nb\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a\rb\r\nc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const auto& c : cases) {
        const QString file = dir.write(QStringLiteral("case.txt"), c.bytes);
        EXPECT_EQ(readSpellingLines(file), c.lines) << c.bytes.toStdString();
    }
    EXPECT_EQ(readSpellingLines(dir.file(QStringLiteral("missing.txt"))), QStringList());
    EXPECT_EQ(readSpellingLines(dir.path()), QStringList()) << "a folder reads as no lines";
}

TEST(SpellingFiles, AFailedWriteNamesTheFile)
{
    const test::TempDir dir;
    // A folder where the file should be.
    const QString path = dir.file(QStringLiteral("words.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    // Caught by hand instead of with EXPECT_THROW, because the message has to name the path.
    try {
        writeSpellingLines(path, {QStringLiteral("word")});
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unable to write to ") + path);
    }
    // The failed write must leave what stood at the path.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(SpellOptions, DefaultsRoundTripAndBadLines)
{
    const test::TempDir dir;
    const QString path = dir.file(QStringLiteral("options.txt"));
    const SpellOptions defaults;
    EXPECT_TRUE(defaults.liveSpelling && defaults.liveCorrect && defaults.internet &&
                defaults.abbreviations && defaults.repeated);
    EXPECT_FALSE(defaults.upcase || defaults.numbers || defaults.primaryOnly);
    EXPECT_EQ(readSpellOptions(path), defaults) << "a missing file gives the defaults";

    writeSpellOptions(path, defaults);
    // Options are written in a fixed order as 1 or 0, with the defaults included.
    EXPECT_EQ(test::readBytes(path),
              QByteArray("LiveSpelling=1\r\nLiveCorrect=1\r\nInternet=1\r\nAbbreviations=1\r\n"
                         "Repeated=1\r\nUpcase=0\r\nNumbers=0\r\nPrimaryOnly=0\r\n"));

    SpellOptions changed;
    changed.repeated = false;
    changed.upcase = true;
    writeSpellOptions(path, changed);
    EXPECT_EQ(readSpellOptions(path), changed);

    // Only two of these lines count. "numbers = 1" is taken despite its small letter and its
    // spaces, while "yes", a name without "=", a value without a name and an unknown name are
    // passed over, so those options keep their defaults.
    test::writeBytes(path, "Repeated=0\nUpcase=yes\nnumbers = 1\nLiveSpelling\n=1\nUnknown=0\n");
    SpellOptions expected;
    expected.repeated = false;
    expected.numbers = true;
    EXPECT_EQ(readSpellOptions(path), expected);
}
