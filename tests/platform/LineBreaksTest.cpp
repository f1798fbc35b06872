/*
 * Checks two conversions of line breaks through tables of input and expected text: one flattens
 * text to a single line with spaces, the other turns the break characters a text document uses
 * internally into line feeds.
 */
#include "LineBreaks.h"

#include <gtest/gtest.h>

using namespace quillery;

// Only CR followed by LF counts as a pair. In "a\r\r\nb" the first CR is one break and the CR LF
// another, giving two spaces; "a\n\rb" gives two as well.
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

// Each replacement is one character for one, so lengths and positions hold. The neighbours case
// takes the code points just outside U+2028 to U+2029 and U+FDD0 to U+FDD1, which must stay, as
// must a no-break space and an ordinary CR LF.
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
