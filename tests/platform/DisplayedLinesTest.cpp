#include "DisplayedLines.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace quillery;

// Shift+Enter puts a line separator (U+2028) into the paragraph instead of a
// line end; the edit shows a new line either way.
TEST(DisplayedLines, ALineSeparatorEndsALineAsALineEndDoes)
{
    const struct {
        const char* name;
        QString text;
        QStringList lines;
    } cases[] = {
        {"between two words",
         QStringLiteral("a\u2028b"),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"at the very end, as a final line end", QStringLiteral("a\u2028"), {QStringLiteral("a")}},
        {"two at the end keep one empty line",
         QStringLiteral("a\u2028\u2028"),
         {QStringLiteral("a"), QString()}},
        {"at the start", QStringLiteral("\u2028a"), {QString(), QStringLiteral("a")}},
        {"before a line end",
         QStringLiteral("a\u2028\nb"),
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"line ends alone", QStringLiteral("a\nb\n"), {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const auto& c : cases) {
        QPlainTextEdit edit;
        edit.resize(400, 200);
        edit.setPlainText(c.text);
        EXPECT_EQ(displayedLines(edit), c.lines) << c.name;
    }
}
