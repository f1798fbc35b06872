#include "LineSelection.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace quillery;

namespace {

// A read-only edit that holds the lines of a file in paragraphs, the lines
// inside a paragraph joined by line separators, as the viewer holds them.
struct LineView {
    QPlainTextEdit edit;

    explicit LineView(const QString& text)
    {
        edit.setReadOnly(true);
        edit.setFont(QFont(QStringLiteral("Tahoma"), 9));
        edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit.resize(300, 200);
        edit.setPlainText(text);
        selectLinesOnTripleClick(edit);
        edit.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }

    // A point on the character at `position` (on the caret's place at the
    // end of a line).
    [[nodiscard]] QPoint pointAt(int position) const
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        return edit.cursorRect(cursor).center() + QPoint(1, 0);
    }

    [[nodiscard]] QWidget* viewport() const { return edit.viewport(); }

    // The events of a triple click as Qt delivers them, the button left held
    // after the third press.
    void tripleClickAt(int position) const
    {
        const QPoint point = pointAt(position);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, point);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, point);
    }

    [[nodiscard]] QString selected() const { return edit.textCursor().selectedText(); }
};

// A line separator, as the view holds the line ends inside a paragraph, and
// the paragraph end, as a selection gives it.
constexpr QChar Separator(QChar::LineSeparator);
constexpr QChar ParagraphEnd(QChar::ParagraphSeparator);

// Lines 0 to count - 1, "Line 00" on, in paragraphs of `perParagraph` lines.
QString numberedLines(int count, int perParagraph)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Line %1").arg(i, 2, 10, QChar(u'0')) +
                (i % perParagraph == perParagraph - 1 ? QChar(u'\n') : Separator);
    return text;
}

int lineStart(const QString& text, int line)
{
    return int(text.indexOf(QStringLiteral("Line %1").arg(line, 2, 10, QChar(u'0'))));
}

// Lines `first` to `last` of numberedLines() with their line ends, as a
// selection gives them.
QString linesOf(const QString& text, int first, int last)
{
    const int from = lineStart(text, first);
    return text.mid(from, lineStart(text, last + 1) - from).replace(u'\n', ParagraphEnd);
}

} // namespace

// A triple click selects the line under the mouse, not the paragraph that
// holds it, with the line end after it as for a paragraph; a copy gives the
// line with a line feed for its end.
TEST(LineSelection, ATripleClickSelectsTheLineUnderTheMouseWithItsLineEnd)
{
    const QString paragraphs =
        QStringLiteral("First line of the file\u2028A middle line of the paragraph\u2028\u2028"
                       "The last line of the first paragraph\n"
                       "A line of the file long enough for the view to wrap it at its width, "
                       "shown on more than one line of the screen\u2028"
                       "Final line of the file\n");
    const QString unended =
        QStringLiteral("Only a paragraph\u2028and its last line without a line end");
    const QString wrapped =
        QStringLiteral("A line of the file long enough for the view to wrap it at "
                       "its width, shown on more than one line of the screen");
    const struct {
        const char* name;
        const QString& text;
        int clicked;
        QString selected;
        QString copied;
    } cases[] = {
        {"the first line of the file", paragraphs, 6,
         QStringLiteral("First line of the file") + Separator,
         QStringLiteral("First line of the file\n")},
        {"a line in the middle of a paragraph", paragraphs, int(paragraphs.indexOf(u"middle")),
         QStringLiteral("A middle line of the paragraph") + Separator,
         QStringLiteral("A middle line of the paragraph\n")},
        {"an empty line", paragraphs, int(paragraphs.indexOf(u"\u2028\u2028")) + 1, Separator,
         QStringLiteral("\n")},
        {"the last line of a paragraph", paragraphs, int(paragraphs.indexOf(u"first paragraph")),
         QStringLiteral("The last line of the first paragraph") + ParagraphEnd,
         QStringLiteral("The last line of the first paragraph\n")},
        {"a line on the screen's second line of a wrapped one", paragraphs,
         int(paragraphs.indexOf(u"of the screen")), wrapped + Separator, wrapped + u'\n'},
        {"the last line of the file, with a line end", paragraphs,
         int(paragraphs.indexOf(u"Final line")),
         QStringLiteral("Final line of the file") + ParagraphEnd,
         QStringLiteral("Final line of the file\n")},
        {"the last line of the file, without a line end", unended, int(unended.indexOf(u"without")),
         QStringLiteral("and its last line without a line end"),
         QStringLiteral("and its last line without a line end")},
        {"the empty line after the file's last line end, which stands for the last line",
         paragraphs, int(paragraphs.size()),
         QStringLiteral("Final line of the file") + ParagraphEnd,
         QStringLiteral("Final line of the file\n")},
    };
    for (const auto& c : cases) {
        LineView view(c.text);
        view.tripleClickAt(c.clicked);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.pointAt(c.clicked));
        const QTextCursor cursor = view.edit.textCursor();
        EXPECT_EQ(cursor.selectedText(), c.selected) << c.name;
        EXPECT_EQ(cursor.anchor(), cursor.selectionStart()) << c.name;
        QGuiApplication::clipboard()->setText(QStringLiteral("(nothing copied)"));
        view.edit.copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied) << c.name;
    }
}

// Dragging on after a triple click, and a Shift click after it, take whole
// lines, from the end of the first line going up and from its start going
// down; the view stays where it is. A click without Shift ends it.
TEST(LineSelection, DraggingOnOrAShiftClickAfterATripleClickExtendsByWholeLines)
{
    const QString text = numberedLines(40, 10);
    LineView view(text);
    QScrollBar* scroll = view.edit.verticalScrollBar();
    // The bottom line that the view shows in full, in the second paragraph.
    int bottom = 0;
    while (view.pointAt(lineStart(text, bottom + 1)).y() + 10 < view.viewport()->height())
        ++bottom;
    ASSERT_GE(bottom, 10);
    ASSERT_GT(scroll->maximum(), 0);

    view.tripleClickAt(lineStart(text, 5) + 2);
    EXPECT_EQ(view.selected(), linesOf(text, 5, 5));

    const struct {
        const char* name;
        int line;
        int first;
        int last;
        bool anchoredAtStart;
    } drags[] = {
        {"down into the next paragraph", bottom, 5, bottom, true},
        {"up above the first line", 2, 2, 5, false},
        {"back onto the first line", 5, 5, 5, true},
        {"down inside its paragraph", 7, 5, 7, true},
    };
    for (const auto& d : drags) {
        QTest::mouseMove(view.viewport(), view.pointAt(lineStart(text, d.line) + 3));
        const QTextCursor cursor = view.edit.textCursor();
        EXPECT_EQ(cursor.selectedText(), linesOf(text, d.first, d.last)) << d.name;
        EXPECT_EQ(cursor.anchor() == cursor.selectionStart(), d.anchoredAtStart) << d.name;
        EXPECT_EQ(scroll->value(), 0) << d.name;
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.pointAt(lineStart(text, 7) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 5, 7));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view.pointAt(lineStart(text, 1) + 4));
    EXPECT_EQ(view.selected(), linesOf(text, 1, 5)) << "a Shift click";

    const int clicked = lineStart(text, 9) + 2;
    const int shiftClicked = lineStart(text, 7) + 4;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.pointAt(clicked));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view.pointAt(shiftClicked));
    EXPECT_EQ(view.edit.textCursor().anchor(), clicked) << "a Shift click after a plain click";
    EXPECT_EQ(view.edit.textCursor().position(), shiftClicked);
}

// Held below the view, the button lets the view scroll on its own, and the
// selection follows by lines to the one under the mouse, not to the end of
// its paragraph.
TEST(LineSelection, TheSelectionFollowsByLinesWhileTheViewScrollsOnItsOwn)
{
    const QString text = numberedLines(200, 100);
    LineView view(text);
    QScrollBar* scroll = view.edit.verticalScrollBar();
    view.tripleClickAt(lineStart(text, 3) + 2);
    const QPoint below(view.pointAt(lineStart(text, 3)).x(), view.viewport()->height() + 20);
    QCursor::setPos(view.viewport()->mapToGlobal(below));
    QTest::mouseMove(view.viewport(), below);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scroll->value() >= 20; }));
    // The view may have scrolled a step further after the last change of
    // the selection.
    const int under = view.edit.cursorForPosition(below).position();
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);

    const QTextCursor cursor = view.edit.textCursor();
    EXPECT_EQ(cursor.anchor(), lineStart(text, 3));
    EXPECT_LE(cursor.position(), under + 9);
    EXPECT_GE(cursor.position(), under - 2 * 9);
    const QChar lastSelected = text.at(cursor.position() - 1);
    EXPECT_TRUE(lastSelected == Separator || lastSelected == u'\n') << "whole lines";
}

// A view of one paragraph of many lines, as the viewer holds a short file:
// the edit's own extending by paragraphs reaches the paragraph's end and
// scrolls there, and the selection still takes the lines under the mouse,
// from the line first chosen, wherever the view stands.
TEST(LineSelection, AShiftClickOrADragExtendsFromTheLineFirstChosen)
{
    const QString text = numberedLines(60, 60);
    LineView view(text);
    QScrollBar* scroll = view.edit.verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);

    view.tripleClickAt(lineStart(text, 2) + 2);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.pointAt(lineStart(text, 2) + 2));
    ASSERT_EQ(view.selected(), linesOf(text, 2, 2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view.pointAt(lineStart(text, 12) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 2, 12)) << "a Shift click on line 12";
    EXPECT_EQ(scroll->value(), 0);

    // Pressed with Shift and dragged on, from the same first line.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view.pointAt(lineStart(text, 9) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 2, 9));
    QTest::mouseMove(view.viewport(), view.pointAt(lineStart(text, 5) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 2, 5)) << "dragged up to line 5";
    QTest::mouseMove(view.viewport(), view.pointAt(lineStart(text, 0) + 3));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        view.pointAt(lineStart(text, 0) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 0, 2)) << "dragged above the first line";
    EXPECT_NE(view.edit.textCursor().anchor(), view.edit.textCursor().selectionStart());
    EXPECT_EQ(scroll->value(), 0);

    // The same in a view scrolled into the middle of the paragraph.
    scroll->setValue(30);
    const int top = scroll->value();
    ASSERT_GT(view.pointAt(lineStart(text, 40)).y(), 0);
    ASSERT_LT(view.pointAt(lineStart(text, 40)).y(), view.viewport()->height());
    view.tripleClickAt(lineStart(text, 35) + 2);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, view.pointAt(lineStart(text, 35) + 2));
    EXPECT_EQ(view.selected(), linesOf(text, 35, 35));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      view.pointAt(lineStart(text, 40) + 3));
    EXPECT_EQ(view.selected(), linesOf(text, 35, 40));
    EXPECT_EQ(scroll->value(), top);
}

// Below the last line of a text that ends in a line end, the view shows the
// empty line after it, which is no line: a triple click there takes the last
// line, as one on the last line does.
TEST(LineSelection, ATripleClickBelowTheLastLineSelectsTheLastLine)
{
    const struct {
        const char* name;
        QString text;
        QString selected;
    } cases[] = {
        {"lines of one paragraph", QStringLiteral("First line\u2028Last line\n"),
         QStringLiteral("Last line") + ParagraphEnd},
        {"a paragraph each", QStringLiteral("First line\nLast line\n"),
         QStringLiteral("Last line") + ParagraphEnd},
        {"an empty last line", QStringLiteral("First line\u2028\n"), QString(ParagraphEnd)},
        {"no line end at the end", QStringLiteral("First line\u2028Last line"),
         QStringLiteral("Last line")},
    };
    for (const auto& c : cases) {
        LineView view(c.text);
        const QPoint below(20, view.viewport()->height() - 10);
        ASSERT_EQ(view.edit.cursorForPosition(below).position(), c.text.size()) << c.name;
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, below);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, below);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, below);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);
        EXPECT_EQ(view.selected(), c.selected) << c.name;
    }
}
