// Selecting by lines in the viewer's edit, against a model of the text's
// lines: a triple click selects the line under the mouse, from its start,
// with the line end after it (none after the last line; below the last line
// of a text that ends in a line end, the last line); dragging on with the
// button held, and a Shift click after it, take whole lines from the line
// first chosen, from the end of that line going up and from its start going
// down. A plain click ends selecting by lines; the model then waits for the
// next triple click.
//
// Input: byte 0 the width (60 to 570 pixels); then the text in UTF-8 up to
// a line "--8<--" (LF starts a new paragraph, U+2028 a new line inside one),
// then the gestures, three bytes each: what (the low two bits: 0 triple
// click, 1 drag with the button held after a triple click, 2 Shift click,
// 3 plain click) and the two bytes of a place in the text, taken modulo its
// length. The text is cut at MaxText characters and the gestures at
// MaxGestures, so that a run stays a matter of milliseconds.

#include "FuzzSupport.h"
#include "LineSelection.h"

#include <QApplication>
#include <QByteArrayView>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using namespace quillery;
using namespace quillery::fuzz;

namespace {

constexpr QByteArrayView Separator = "\n--8<--\n";
constexpr qsizetype MaxText = 2000;
constexpr qsizetype MaxGestures = 24;

// The application of the process, on the offscreen platform. It is never
// taken down: Qt's own globals are gone by the time the exit handlers
// would, and its teardown would then crash.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_line_selection";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The model: the text as the document holds it, each paragraph end and line
// separator ending a line.
class Lines {
public:
    explicit Lines(QString text)
        : m_text(std::move(text))
    {
    }

    [[nodiscard]] static bool isLineEnd(QChar c)
    {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    }

    // The line that holds `position` as [start, end), end at its line end
    // or at the end of the text; the place after a final line end stands
    // for the last line.
    [[nodiscard]] std::pair<int, int> lineAt(int position) const
    {
        const int size = int(m_text.size());
        if (position == size && position > 0 && isLineEnd(m_text[size - 1]))
            --position;
        int start = position;
        while (start > 0 && !isLineEnd(m_text[start - 1]))
            --start;
        int end = position;
        while (end < size && !isLineEnd(m_text[end]))
            ++end;
        return {start, end};
    }

    // The end of the selection that takes the line with its line end.
    [[nodiscard]] int withLineEnd(int end) const { return end < m_text.size() ? end + 1 : end; }

private:
    QString m_text;
};

struct Expected {
    int anchor;
    int position;
};

void checkSelection(const QPlainTextEdit& edit, const Expected& expected, const char* gesture)
{
    const QTextCursor cursor = edit.textCursor();
    if (cursor.anchor() == expected.anchor && cursor.position() == expected.position)
        return;
    std::fprintf(stderr, "%s: selected %d to %d, expected %d to %d in \"%s\"\n", gesture,
                 cursor.anchor(), cursor.position(), expected.anchor, expected.position,
                 qPrintable(edit.document()->toRawText()));
    FUZZ_FAIL("the selection is not the lines of the model");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    application();
    const int width = 60 + data[0] * 2;
    const QByteArrayView input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArrayView textBytes = input;
    QByteArrayView gestures;
    if (const qsizetype end = input.indexOf(Separator); end >= 0) {
        textBytes = input.first(end);
        gestures = input.sliced(end + Separator.size());
    }
    QString text = QString::fromUtf8(textBytes).left(MaxText);
    // What would be no character of the document's text of its own: a CR,
    // which the document may take as a line end, and the marks of frames
    // and objects.
    for (QChar& c : text) {
        if (c == u'\r' || c == QChar(0xFDD0) || c == QChar(0xFDD1) ||
            c == QChar::ObjectReplacementCharacter)
            c = u'?';
    }

    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.resize(width, 160);
    edit.setPlainText(text);
    selectLinesOnTripleClick(edit);
    edit.show();

    const QString held = edit.document()->toRawText();
    const Lines lines(held);
    QWidget* viewport = edit.viewport();
    // The place of a gesture: a point on the character at a place in the
    // text, and the position under it, taken before anything scrolls.
    const auto placeOf = [&](qsizetype g) {
        const int place = (static_cast<unsigned char>(gestures[g + 1]) << 8 |
                           static_cast<unsigned char>(gestures[g + 2])) %
                          int(held.size() + 1);
        QTextCursor at(edit.document());
        at.setPosition(place);
        const QPoint point = edit.cursorRect(at).center() + QPoint(1, 0);
        return std::pair{point, edit.cursorForPosition(point).position()};
    };
    // The line first chosen, while selecting by lines.
    std::optional<std::pair<int, int>> first;
    // The lines from the first one to the one that holds `under`.
    const auto extendedTo = [&](int under) -> Expected {
        const int start = first->first;
        const int end = lines.withLineEnd(first->second);
        if (under >= start && under <= end)
            return {start, end};
        const std::pair<int, int> line = lines.lineAt(under);
        if (under < start)
            return {end, line.first};
        return {start, lines.withLineEnd(line.second)};
    };
    for (qsizetype g = 0; g + 3 <= gestures.size() && g / 3 < MaxGestures; g += 3) {
        const int what = static_cast<unsigned char>(gestures[g]) & 3;
        const auto [point, under] = placeOf(g);
        switch (what) {
        case 0:
        case 1: {
            QTest::mousePress(viewport, Qt::LeftButton, {}, point);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
            QTest::mousePress(viewport, Qt::LeftButton, {}, point);
            first = lines.lineAt(under);
            const Expected line{first->first, lines.withLineEnd(first->second)};
            checkSelection(edit, line, "a triple click");
            QPoint released = point;
            Expected expected = line;
            if (what == 1 && g + 6 <= gestures.size()) {
                // Dragged on to the next gesture's place, and let go there.
                g += 3;
                const auto [dragged, draggedUnder] = placeOf(g);
                QTest::mouseMove(viewport, dragged);
                expected = extendedTo(draggedUnder);
                checkSelection(edit, expected, "a drag after a triple click");
                released = dragged;
            }
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, released);
            checkSelection(edit, expected, "letting go after a triple click");
            break;
        }
        case 2:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, point);
            if (first)
                checkSelection(edit, extendedTo(under), "a Shift click after a triple click");
            break;
        default:
            // Ends selecting by lines, or, on the selection, may not: the
            // model knows nothing until the next triple click.
            QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
            first.reset();
            break;
        }
    }
    return 0;
}
