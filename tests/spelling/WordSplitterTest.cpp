/*
 * Checks splitWords and tokenAt against expected tokens written out by hand. In the first two
 * tests both sides become lists of text and kind, so the number and order of tokens count as well
 * as their content. Those lists hold no offsets; the last test compares start and length directly
 * and then looks tokens up by offset.
 */
#include "WordSplitter.h"
#include "QtPrinters.h"

#include <QString>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quillery;

namespace {

using Expected = std::vector<std::pair<const char16_t*, TokenKind>>;
constexpr auto W = TokenKind::Word;
constexpr auto N = TokenKind::Number;
constexpr auto A = TokenKind::Address;
constexpr auto B = TokenKind::Abbreviation;

// Cuts each token's text out of the input by its start and length, so a wrong offset shows up as
// wrong text. The default rules keep addresses and abbreviations whole.
std::vector<std::pair<QString, TokenKind>> split(const QString& text, SplitRules rules = {})
{
    std::vector<std::pair<QString, TokenKind>> tokens;
    for (const TextToken& token : splitWords(text, rules))
        tokens.emplace_back(text.mid(token.start, token.length), token.kind);
    return tokens;
}

std::vector<std::pair<QString, TokenKind>> expected(const Expected& list)
{
    std::vector<std::pair<QString, TokenKind>> tokens;
    // Each literal is read up to its terminating null, so an expected text cannot contain one.
    for (const auto& [text, kind] : list)
        tokens.emplace_back(QString::fromUtf16(text), kind);
    return tokens;
}

} // namespace

TEST(WordSplitter, SplitsParagraphsIntoWordsNumbersAddressesAndAbbreviations)
{
    const struct {
        const char16_t* text;
        Expected tokens;
    } cases[] = {
        {u"", {}},
        {u"  \t ", {}},
        {u"The line stopped.", {{u"The", W}, {u"line", W}, {u"stopped", W}}},
        {u"(quoted) \"words\", too!", {{u"quoted", W}, {u"words", W}, {u"too", W}}},
        // Apostrophes inside a word belong to it, at its edges they do not.
        {u"don't o’clock", {{u"don't", W}, {u"o’clock", W}}},
        {u"'tis the workers' break", {{u"tis", W}, {u"the", W}, {u"workers", W}, {u"break", W}}},
        {u"‘quoted’ ''x''", {{u"quoted", W}, {u"x", W}}},
        // Hyphens, slashes and other inner punctuation end a word.
        {u"well-known and/or x_y",
         {{u"well", W}, {u"known", W}, {u"and", W}, {u"or", W}, {u"x", W}, {u"y", W}}},
        // Digits alone make numbers, in all their forms; letters with digits are words.
        {u"10,000 3.5 $12 2002 10th",
         {{u"10", N}, {u"000", N}, {u"3", N}, {u"5", N}, {u"12", N}, {u"2002", N}, {u"10th", W}}},
        {u"http://harnock.example/minutes?day=1", {{u"http://harnock.example/minutes?day=1", A}}},
        {u"see www.harnock.example.", {{u"see", W}, {u"www.harnock.example", A}}},
        {u"(minutes@harnock.example)", {{u"minutes@harnock.example", A}}},
        {u"mailto:minutes@harnock.example", {{u"mailto:minutes@harnock.example", A}}},
        // Not an address: no domain after the @.
        {u"me@home", {{u"me", W}, {u"home", W}}},
        {u"e.g. U.S.A. Ph.D.", {{u"e.g.", B}, {u"U.S.A.", B}, {u"Ph.D.", B}}},
        {u"i.e, so", {{u"i.e", B}, {u"so", W}}},
        // A sentence's full stop after a word makes no abbreviation.
        {u"It ended. Then", {{u"It", W}, {u"ended", W}, {u"Then", W}}},
        {u"Ende.Anfang", {{u"Ende", W}, {u"Anfang", W}}},
        {u"café naïve", {{u"café", W}, {u"naïve", W}}},
        {u"cafe\u0301", {{u"cafe\u0301", W}}},
    };
    // A failed row does not stop the loop; the input added to the message tells which row it was.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(split(text), expected(c.tokens)) << text.toStdString();
    }
}

TEST(WordSplitter, RulesTurnedOffSplitAddressesAndAbbreviationsIntoWords)
{
    // With both rules off, dots and the @ only separate words: "e.g." gives e and g, while the
    // defaults keep it as one abbreviation with both stops.
    const SplitRules none{false, false};
    EXPECT_EQ(split(QStringLiteral("www.harnock.example"), none),
              expected({{u"www", W}, {u"harnock", W}, {u"example", W}}));
    EXPECT_EQ(split(QStringLiteral("a@b.example"), none),
              expected({{u"a", W}, {u"b", W}, {u"example", W}}));
    EXPECT_EQ(split(QStringLiteral("e.g."), none), expected({{u"e", W}, {u"g", W}}));
}

TEST(WordSplitter, PositionsCountUtf16UnitsAndTokenAtFindsTheWordAroundAnOffset)
{
    // The emoji takes two UTF-16 units, so after it and the space the first word starts at 3, not
    // 2. It ends at 8, and the second word runs from 9 to 14.
    const QString text = QStringLiteral("\U0001F600 naïve wrold");
    const QList<TextToken> tokens = splitWords(text);
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0], (TextToken{3, 5, TokenKind::Word}));
    EXPECT_EQ(tokens[1], (TextToken{9, 5, TokenKind::Word}));

    // The offset just past a token still finds it: 8 (3 + 5) gives the first word and 14 (9 + 5)
    // the second. Offsets 2 and 15 touch neither and give -1.
    const struct {
        qsizetype offset;
        qsizetype token;
    } cases[] = {{0, -1}, {2, -1}, {3, 0}, {6, 0}, {8, 0}, {9, 1}, {14, 1}, {15, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(tokenAt(tokens, c.offset), c.token) << c.offset;
}
