/*
 * Table tests for three ways of treating line breaks. nextLineBreak finds the next line end from a
 * given position, in bytes or in characters; lineBreaksToSpaces flattens a text to one line;
 * documentBreaksToLineFeeds turns the separators that Qt's text documents use internally into line
 * feeds. The first two take CR LF as a single break, while the last leaves CR and LF untouched.
 */
#include "LineBreaks.h"

#include <gtest/gtest.h>

using namespace quillery;

// Bytes of a file and characters of a text end their lines alike.
TEST(LineBreaks, ALineEndsAtCrLfAtALoneCrOrLfOrAtTheEnd)
{
    const struct {
        const char* name;
        QByteArray text;
        qsizetype from;
        // Counted from the start of the text, not from `from`. Adding `length` gives the start of
        // the next line: in "a\n\rb" the first break is at 1 with length 1, so the next search
        // starts at 2 and finds the CR there.
        qsizetype at;
        // Zero means that no line end was found, and `at` is then the size of the text, as with
        // "a\r\nlast" searched from 3, which gives 7.
        qsizetype length;
    } cases[] = {
        {"CR LF", "ab\r\nc", 0, 2, 2},
        {"lone CR", "ab\rc", 0, 2, 1},
        {"lone LF", "ab\nc", 0, 2, 1},
        {"LF CR is two ends: the first", "a\n\rb", 0, 1, 1},
        {"LF CR is two ends: the second", "a\n\rb", 2, 2, 1},
        {"CR CR LF: a lone CR first", "a\r\r\nb", 0, 1, 1},
        {"CR at the very end", "a\r", 0, 1, 1},
        {"an empty line", "\r\n\r\n", 2, 2, 2},
        {"a last line without a line end", "a\r\nlast", 3, 7, 0},
        {"at the end", "a\r\n", 3, 3, 0},
        {"empty", "", 0, 0, 0},
        {"8-bit bytes are no line end", "\x8d\x8a\xe9\r\n", 0, 3, 2},
    };
    for (const auto& c : cases) {
        const LineBreak bytes = nextLineBreak(QByteArrayView(c.text), c.from);
        EXPECT_EQ(bytes.at, c.at) << c.name;
        EXPECT_EQ(bytes.length, c.length) << c.name;
        // Latin-1 turns each byte into exactly one character, so the same expected positions hold
        // for both forms, also for bytes above 0x7F.
        const QString text = QString::fromLatin1(c.text);
        const LineBreak characters = nextLineBreak(QStringView(text), c.from);
        EXPECT_EQ(characters.at, c.at) << c.name << " (characters)";
        EXPECT_EQ(characters.length, c.length) << c.name << " (characters)";
    }
}

// A CR directly before an LF belongs to it, so "a\r\r\nb" has a lone CR and then a CR LF, which
// makes two spaces. Vertical tab, form feed and U+0085 stay, although Unicode counts them among
// the line breaks.
TEST(LineBreaks, EachBreakBecomesOneSpaceAndNothingElseChanges)
{
    const struct {
        const char* name;
        QString text;
        QString oneLine;
    } cases[] = {
        {"CR LF is one break", QStringLiteral("a\r\nb"), QStringLiteral("a b")},
        {"lone CR", QStringLiteral("a\rb"), QStringLiteral("a b")},
        {"lone LF", QStringLiteral("a\nb"), QStringLiteral("a b")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a b")},
        {"paragraph separator", QStringLiteral("a\u2029b"), QStringLiteral("a b")},
        {"LF CR is two breaks", QStringLiteral("a\n\rb"), QStringLiteral("a  b")},
        {"CR CR LF is two breaks", QStringLiteral("a\r\r\nb"), QStringLiteral("a  b")},
        {"breaks at both ends", QStringLiteral("\r\na\n"), QStringLiteral(" a ")},
        {"only a CR at the very end", QStringLiteral("a\r"), QStringLiteral("a ")},
        {"tabs, other controls and non-ASCII stay",
         QStringLiteral("\tcaf\u00e9\u0085\x0b\x0c\u20ac"),
         QStringLiteral("\tcaf\u00e9\u0085\x0b\x0c\u20ac")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineBreaksToSpaces(c.text), c.oneLine) << c.name;
}

// Each separator is replaced by one line feed, so the length and all positions stay the same: the
// long text has its breaks at 7, 15, 22 and 32 before and after. The neighbours case holds the
// codes just outside each pair of separators, where a range test that is off by one would show,
// and a no-break space, which must not become a plain one.
TEST(LineBreaks, ADocumentsOwnBreaksBecomeLineFeeds)
{
    const struct {
        const char* name;
        QString raw;
        QString text;
    } cases[] = {
        {"paragraph separator", QStringLiteral("a\u2029b"), QStringLiteral("a\nb")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a\nb")},
        {"the start and the end of a frame", QStringLiteral("a\ufdd0b\ufdd1c"),
         QStringLiteral("a\nb\nc")},
        {"their neighbours stay", QStringLiteral("\u2027\u202a\ufdcf\ufdd2\u00a0\ufffe\r\n"),
         QStringLiteral("\u2027\u202a\ufdcf\ufdd2\u00a0\ufffe\r\n")},
        {"breaks at every place of a long text",
         QStringLiteral("0123456\u20297890123\u2028456789\ufdd0012345678\ufdd1"),
         QStringLiteral("0123456\n7890123\n456789\n012345678\n")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(documentBreaksToLineFeeds(c.raw), c.text) << c.name;
}
