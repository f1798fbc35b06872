#include "DisplayedLines.h"
#include "DrawnLines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <vector>

using namespace quillery;
using quillery::test::DrawnLine;
using quillery::test::drawnLines;
using quillery::test::texts;

// Shift+Enter puts a line separator (U+2028) into the paragraph instead of a
// line end; the edit shows a new line either way.
TEST(DisplayedLines, ALineSeparatorEndsALineAsALineEndDoes)
{
    // A break closes its line and opens another only if something follows. So a, separator, line
    // end, b gives three lines: the separator ends "a", and the line end closes the empty line
    // after it.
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
        // This edit is never shown, so displayedLines() has to work without a paint having laid
        // out the text.
        QPlainTextEdit edit;
        edit.resize(400, 200);
        edit.setPlainText(c.text);
        EXPECT_EQ(displayedLines(edit), c.lines) << c.name;
    }
}

namespace {

// A plain text edit as the viewer's windows have them, shown.
struct ShownEdit {
    QPlainTextEdit edit;

    // The linear flag is the one difference between the edits under comparison; a font, size or
    // scroll bar setting that differed would move the line breaks.
    explicit ShownEdit(bool linear)
    {
        if (linear)
            wrapLongRunsInLinearTime(edit);
        edit.setFont(QFont(QStringLiteral("Tahoma"), 9));
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A bar that came and went with the length of the text would change the width left for
        // wrapping.
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit.resize(300, 200);
        edit.show();
        // EXPECT rather than ASSERT, because gtest's fatal checks return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
};

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Texts whose paragraphs hold runs without a blank, long and short, with and
// without other break opportunities.
const struct {
    const char* name;
    QString text;
} RunCases[] = {
    {"words only", repeated(QStringLiteral("the feeder jammed twice "), 60)},
    {"one run", QString(2000, u'x')},
    {"a run between words",
     QStringLiteral("Link to the report: ") + QString(1500, u'y') + QStringLiteral(" was sent.")},
    {"a run that fits on the line after words",
     QStringLiteral("see ") + QString(40, u'z') + QStringLiteral(" and ") + QString(600, u'z')},
    {"wide and narrow letters", repeated(QStringLiteral("WiWWiiMl"), 150)},
    {"hyphens break a run", repeated(QStringLiteral("part-"), 300)},
    {"an address with slashes and queries",
     QStringLiteral("https://example.com/") + repeated(QStringLiteral("path/to?q=1&r="), 60)},
    {"ideographs break anywhere", repeated(QStringLiteral("\u4f1a\u8bae\u8bb0\u5f55"), 150)},
    {"soft hyphens", repeated(QStringLiteral("abc\u00ad"), 200)},
    {"combining accents", repeated(QStringLiteral("e\u0301"), 500)},
    {"a tab between runs", QString(400, u'a') + QLatin1Char('\t') + QString(400, u'b')},
    {"trailing spaces after a run", QString(600, u'c') + QStringLiteral("        end")},
    {"line separators between runs",
     QString(600, u'd') + QChar::LineSeparator + QString(300, u'e') + QChar::LineSeparator},
    {"several paragraphs",
     QString(700, u'f') + QStringLiteral("\nshort\n\n") + repeated(QStringLiteral("g h "), 100)},
    {"a run written from right to left",
     repeated(QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), 150) + QStringLiteral(" ok")},
};

} // namespace

TEST(DisplayedLines, AreTheLinesThatTheEditDrawsAlsoForLongRunsWithoutBlanks)
{
    for (const auto& c : RunCases) {
        // New edits for each case, so that no layout from the text before can affect the result.
        ShownEdit qt(false);
        ShownEdit linear(true);
        qt.edit.setPlainText(c.text);
        linear.edit.setPlainText(c.text);
        QCoreApplication::processEvents();

        const std::vector<DrawnLine> expected = drawnLines(qt.edit);
        // Guards the comparisons below: a text that did not wrap or break into at least three
        // lines would prove little about wrapping.
        ASSERT_GT(expected.size(), 2u) << c.name;
        EXPECT_EQ(drawnLines(linear.edit), expected) << c.name;
        EXPECT_EQ(linear.edit.document()->lineCount(), qt.edit.document()->lineCount()) << c.name;

        QStringList shown = texts(expected);
        // The edit draws an empty line after a final separator, but displayedLines() does not
        // report it, just as it leaves out the one after a final line end.
        if (c.text.endsWith(QChar::LineSeparator))
            shown.removeLast();
        EXPECT_EQ(displayedLines(qt.edit), shown) << c.name;
        EXPECT_EQ(displayedLines(linear.edit), shown) << c.name;
    }
}

TEST(DisplayedLines, ARunChangedWithinItsParagraphIsLaidOutAgainAsQtLaysItOut)
{
    ShownEdit qt(false);
    ShownEdit linear(true);
    for (ShownEdit* shown : {&qt, &linear}) {
        shown->edit.setPlainText(QString(1200, u'x'));
        QCoreApplication::processEvents();
        // Words typed into the run, then the run cut short: the paragraph
        // changes within itself, once with more lines and once with fewer.
        QTextCursor cursor(shown->edit.document());
        // The 16 characters go in at 500, which makes the paragraph 1216 long and splits the run
        // in two.
        cursor.setPosition(500);
        cursor.insertText(QStringLiteral("and a few words "));
        QCoreApplication::processEvents();
    }
    // Compared before the next change, so that an error in the longer paragraph is not hidden by
    // the later cut.
    EXPECT_EQ(drawnLines(linear.edit), drawnLines(qt.edit));
    for (ShownEdit* shown : {&qt, &linear}) {
        QTextCursor cursor(shown->edit.document());
        cursor.setPosition(100);
        // KeepAnchor leaves the anchor at 100, so 900 characters are selected, the typed words
        // among them. What remains is a single run of 316.
        cursor.setPosition(1000, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(drawnLines(linear.edit), drawnLines(qt.edit));
    EXPECT_EQ(linear.edit.document()->lineCount(), qt.edit.document()->lineCount());
    // The scroll range follows from the number of lines, so a count left over from the longer text
    // would show here.
    EXPECT_EQ(linear.edit.verticalScrollBar()->maximum(), qt.edit.verticalScrollBar()->maximum());
}

TEST(DisplayedLines, LeavesTheParagraphsThatTheEditHasNotShownWithoutLayout)
{
    ShownEdit shown(false);
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(QStringLiteral("Line %1 of the minutes").arg(i));
    shown.edit.setPlainText(lines.join(QLatin1Char('\n')));
    QCoreApplication::processEvents();

    // This call has to come before the look at the middle block, since it is the one that might
    // lay out every paragraph. The texts are short enough not to wrap, so the expected lines are
    // the paragraphs themselves.
    EXPECT_EQ(displayedLines(shown.edit), lines);
    // Laid out, each would keep its layout as long as the text stays. The
    // edit itself lays out those at the top and, for its scroll bar, those at
    // the bottom.
    const QTextBlock middle = shown.edit.document()->findBlockByNumber(1500);
    // A layout without lines is one that was never carried out. Block 1500 of 3000 is far from
    // both ends, which the edit lays out itself.
    EXPECT_EQ(middle.layout()->lineCount(), 0);
}

// Where the tabs or spaces at the end of a line reach past the width, the
// edit shows the line separator after them on a line of its own, an empty
// line; the lines handed on are the lines shown, empty ones included.
TEST(DisplayedLines, AreTheLinesShownWhereTabsOrSpacesReachPastTheWidth)
{
    const QString sep(QChar::LineSeparator);
    const QString tabs(7, u'\t');
    const QString spaces(120, u' ');
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"tabs at the end of a line", "a" + tabs + sep + "b" + tabs + sep + "c\n"},
        {"a tab that passes the width after words",
         QStringLiteral("Sales Goal:\t\t\t10,000\t") + tabs + sep + QStringLiteral("Next") + sep},
        {"tabs alone on lines", tabs + sep + tabs + tabs + sep + sep + "end"},
        {"spaces at the end of a line",
         "Topics:" + spaces + sep + "Comments:" + spaces + sep + "x"},
        {"at the end of a paragraph", "a" + tabs + "\nb" + tabs + "\n"},
        {"a line ended by a tab that fits", "a\t" + sep + "b\t\t" + sep},
    };
    for (const auto& c : cases) {
        for (const bool linear : {false, true}) {
            ShownEdit shown(linear);
            shown.edit.setPlainText(c.text);
            QCoreApplication::processEvents();
            QStringList expected = texts(drawnLines(shown.edit));
            // The empty line after the text's last line end is no line.
            if (c.text.endsWith(u'\n') || c.text.endsWith(sep))
                expected.removeLast();
            EXPECT_EQ(displayedLines(shown.edit), expected) << c.name << (linear ? ", linear" : "");
        }
    }
}

// A line that holds no more than a tab, or a character, wider than the edit
// reaches past the edit's width, and the document grows as wide as that
// line; the lines after it still break at the edit's width, as the edit
// draws them.
TEST(DisplayedLines, BreakAtTheEditsWidthAfterALineThatReachesPastIt)
{
    const QString sep(QChar::LineSeparator);
    const QString tabs(7, u'\t');
    const struct {
        const char* name;
        int width;
        QString text;
    } cases[] = {
        {"a tab for each line after a word", 92,
         "word word word          " + sep + "next" + tabs + sep + sep + "last   " + sep},
        {"control and replacement characters", 60,
         QStringLiteral("\u0003555555\ufffd?\ufffd") + QString(28, u'\u0018') +
             QStringLiteral("\ufffd\u0010\ufffd")},
        {"words after tabs wider than the line", 92,
         "\t\t" + sep + QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z")},
        {"a paragraph after tabs wider than the line", 92,
         QStringLiteral("\t\t\nthe feeder jammed twice, then the tray ran empty\n")},
        {"a long run after tabs wider than the line", 92,
         "\t\t\n" + QString(600, u'x') + repeated(QStringLiteral("\nend"), 20)},
    };
    for (const auto& c : cases) {
        ShownEdit qt(false);
        ShownEdit linear(true);
        for (ShownEdit* shown : {&qt, &linear}) {
            // The font that the cases were found with.
            shown->edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            shown->edit.resize(c.width, 120);
            shown->edit.setPlainText(c.text);
        }
        QCoreApplication::processEvents();

        const std::vector<DrawnLine> expected = drawnLines(qt.edit);
        EXPECT_EQ(drawnLines(linear.edit), expected) << c.name;
        QStringList shown = texts(expected);
        // The empty line after the text's last line end is no line.
        if (c.text.endsWith(u'\n') || c.text.endsWith(sep))
            shown.removeLast();
        EXPECT_EQ(displayedLines(qt.edit), shown) << c.name;
        EXPECT_EQ(displayedLines(linear.edit), shown) << c.name;
    }
}
