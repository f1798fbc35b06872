#include "LineSelection.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QBasicTimer>
#include <QCursor>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

#include <algorithm>

namespace quillery {

namespace {

// The start of the line that holds `position`, and where its line end (a line
// separator or the end of the paragraph) stands.
struct Line {
    int start;
    int end;
};

Line lineAt(const QTextDocument& document, int position)
{
    // The empty line after a line end at the very end of the text, where a
    // click below the last line lands, is no line of the view (nothing of it
    // is printed or copied): it stands for the last line.
    const int end = document.characterCount() - 1;
    if (position > 0 && position == end) {
        const QChar before = document.characterAt(position - 1);
        if (before == QChar::ParagraphSeparator || before == QChar::LineSeparator)
            --position;
    }
    const QTextBlock block = document.findBlock(position);
    const QString text = block.text();
    const int inBlock = position - block.position();
    const qsizetype before =
        inBlock == 0 ? -1 : text.lastIndexOf(QChar(QChar::LineSeparator), inBlock - 1);
    qsizetype after = text.indexOf(QChar(QChar::LineSeparator), inBlock);
    if (after < 0)
        after = text.size();
    return {block.position() + int(before + 1), block.position() + int(after)};
}

// Whether `cursor` holds what the edit's own triple click selects: a whole
// paragraph and the paragraph end after it, from its start.
bool selectsParagraph(const QTextCursor& cursor)
{
    const QTextBlock block = cursor.document()->findBlock(cursor.anchor());
    const int end = block.position() + block.length() - (block.next().isValid() ? 0 : 1);
    return cursor.anchor() == block.position() && cursor.position() == end;
}

// The place that a view is scrolled to, kept over what would scroll it.
class ViewPlace {
public:
    explicit ViewPlace(const QPlainTextEdit& edit)
        : m_vertical(*edit.verticalScrollBar())
        , m_horizontal(*edit.horizontalScrollBar())
        , m_top(m_vertical.value())
        , m_left(m_horizontal.value())
    {
    }
    ~ViewPlace()
    {
        m_vertical.setValue(m_top);
        m_horizontal.setValue(m_left);
    }
    ViewPlace(const ViewPlace&) = delete;
    ViewPlace& operator=(const ViewPlace&) = delete;

private:
    QScrollBar& m_vertical;
    QScrollBar& m_horizontal;
    const int m_top;
    const int m_left;
};

// Watches the edit's viewport, where the edit takes its mouse events. A press
// that selects by lines goes to the edit first, so that the edit keeps its
// own state (the button held, its wait for a third click, its clipboard
// selection), and the paragraphs that it selects are replaced by lines after.
// The edit's own selecting with the mouse leaves the view where it is, but
// its extending by paragraphs, and setting its cursor, scroll to the cursor:
// the view is kept in place over both. While the button is held after such
// a press, the edit sees no mouse move, which it would take to extend by
// paragraphs: the lines follow the mouse here, and the view scrolls here when
// the mouse is above or below it, as the edit scrolls it.
class LineSelection : public QObject {
public:
    explicit LineSelection(QPlainTextEdit& edit)
        : QObject(&edit)
        , m_edit(edit)
        , m_viewport(*edit.viewport())
    {
        m_viewport.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compared with the viewport as it was made: the edit is no longer an
        // edit while its children are taken down, and sends them events then.
        if (watched != &m_viewport || m_delivering)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return mouseEvent(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() == m_tripleClickTimer.timerId())
            m_tripleClickTimer.stop();
        else if (event->timerId() == m_scrollTimer.timerId())
            scrollOn();
    }

private:
    bool mouseEvent(QMouseEvent* mouse)
    {
        const QPoint point = mouse->position().toPoint();
        const bool left = mouse->button() == Qt::LeftButton;
        switch (mouse->type()) {
        case QEvent::MouseButtonDblClick:
            if (!left)
                return false;
            // The edit starts its own wait for a third click here; this one
            // starts after it, so that it never ends first.
            deliver(mouse);
            m_tripleClickPoint = point;
            m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
            return true;
        case QEvent::MouseButtonPress:
            if (!left)
                return false;
            if (m_tripleClickTimer.isActive() && (point - m_tripleClickPoint).manhattanLength() <
                                                     QApplication::startDragDistance()) {
                m_tripleClickTimer.stop();
                // The line under the mouse is found before the edit selects
                // its paragraph, which may scroll the view.
                const int position = positionAt(point);
                const ViewPlace place(m_edit);
                deliver(mouse);
                // Where the edit took the press for a click of its own, its
                // wait having ended a moment before this one, it stays so.
                m_line = QTextCursor();
                if (selectsParagraph(m_edit.textCursor()))
                    selectLineAt(position);
                m_dragging = m_line.hasSelection();
                return true;
            }
            if (!m_line.hasSelection())
                return false;
            if (mouse->modifiers() == Qt::ShiftModifier) {
                // Found before the edit extends by paragraphs and scrolls to
                // the paragraph's end.
                const int position = positionAt(point);
                const ViewPlace place(m_edit);
                deliver(mouse);
                extendTo(position);
                m_dragging = true;
                return true;
            }
            // The edit keeps its paragraph for a Shift click to come until a
            // click puts its cursor somewhere; a press on the selection, which
            // may drag it away, does not.
            deliver(mouse);
            if (!m_edit.textCursor().hasSelection())
                m_line = QTextCursor();
            m_dragging = false;
            return true;
        case QEvent::MouseMove:
            if (!m_dragging || !mouse->buttons().testFlag(Qt::LeftButton))
                return false;
            {
                const ViewPlace place(m_edit);
                extendTo(positionAt(point));
            }
            if (m_viewport.rect().contains(point))
                m_scrollTimer.stop();
            else if (!m_scrollTimer.isActive())
                m_scrollTimer.start(100, this);
            return true;
        default:
            if (left && m_dragging) {
                m_dragging = false;
                if (m_scrollTimer.isActive()) {
                    m_scrollTimer.stop();
                    // As the edit does when it has scrolled on its own.
                    m_edit.ensureCursorVisible();
                }
            }
            return false;
        }
    }

    // One step of scrolling while the button is held above or below the
    // view, as the edit takes it: the nearer the mouse, the slower.
    void scrollOn()
    {
        const QRect visible = m_viewport.rect();
        const QPoint point = m_viewport.mapFromGlobal(QCursor::pos());
        {
            const ViewPlace place(m_edit);
            extendTo(positionAt(point));
        }
        const int beyond =
            std::max(point.y() - visible.top(), visible.bottom() - point.y()) - visible.height();
        if (beyond <= 0) {
            m_scrollTimer.stop();
            return;
        }
        const int step = std::max(beyond, 7);
        m_scrollTimer.start(4900 / (step * step), this);
        m_edit.verticalScrollBar()->triggerAction(point.y() < visible.center().y()
                                                      ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
    }

    void deliver(QMouseEvent* mouse)
    {
        const QScopedValueRollback delivering(m_delivering, true);
        QCoreApplication::sendEvent(&m_viewport, mouse);
    }

    [[nodiscard]] int positionAt(QPoint point) const
    {
        return m_edit.cursorForPosition(point).position();
    }

    void selectLineAt(int position)
    {
        const Line line = lineAt(*m_edit.document(), position);
        QTextCursor selection(m_edit.document());
        selection.setPosition(line.start);
        selection.setPosition(line.end, QTextCursor::KeepAnchor);
        selection.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        m_line = selection;
        m_edit.setTextCursor(selection);
    }

    // Extends the line of the triple click by whole lines to the one that
    // holds `position`.
    void extendTo(int position)
    {
        if (position >= m_line.selectionStart() && position <= m_line.selectionEnd()) {
            m_edit.setTextCursor(m_line);
            return;
        }
        const Line line = lineAt(*m_edit.document(), position);
        QTextCursor selection(m_edit.document());
        if (position < m_line.selectionStart()) {
            selection.setPosition(m_line.selectionEnd());
            selection.setPosition(line.start, QTextCursor::KeepAnchor);
        } else {
            selection.setPosition(m_line.selectionStart());
            selection.setPosition(line.end, QTextCursor::KeepAnchor);
            selection.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        }
        m_edit.setTextCursor(selection);
    }

    QPlainTextEdit& m_edit;
    QWidget& m_viewport;
    QBasicTimer m_tripleClickTimer;
    QPoint m_tripleClickPoint;
    // The line that the last triple click selected, kept as the edit keeps
    // its paragraph.
    QTextCursor m_line;
    // The button is held since a press that selects by lines.
    bool m_dragging = false;
    QBasicTimer m_scrollTimer;
    bool m_delivering = false;
};

} // namespace

void selectLinesOnTripleClick(QPlainTextEdit& edit)
{
    new LineSelection(edit);
}

} // namespace quillery
