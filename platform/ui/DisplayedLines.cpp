#include "DisplayedLines.h"

#include "BidiText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <array>
#include <climits>
#include <functional>
#include <optional>

namespace quillery {

namespace {

// Below this length a run without a break opportunity costs Qt's layout
// little, however it breaks it.
constexpr qsizetype LongRun = 256;

// Whether `text` holds a run of more than LongRun characters without a
// blank. Every run without a break opportunity is one without a blank.
bool hasLongRun(QStringView text)
{
    if (text.size() <= LongRun)
        return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace())
            run = 0;
        else if (++run > LongRun)
            return true;
    }
    return false;
}

// Whether the characters from `from` up to and including `end` belong to one
// run without a break opportunity, so that Qt's layout, which breaks at word
// boundaries and inside a word only when the word is wider than the line,
// breaks the line starting at `from` inside that word.
bool oneRun(QStringView text, QTextBoundaryFinder& breaks, qsizetype from, qsizetype end)
{
    if (end >= text.size())
        return false;
    for (qsizetype i = from; i <= end; ++i) {
        if (text[i].isSpace())
            return false;
        if (i > from) {
            breaks.setPosition(i);
            if (breaks.isAtBoundary())
                return false;
        }
    }
    return true;
}

// Lays out `layout` of the paragraph `text` in lines of `width` from
// the top down at the left margin, as QPlainTextDocumentLayout lays out a
// paragraph.
//
// Where Qt's layout breaks at word boundaries or anywhere, it takes the word
// that starts a line whole, up to its end, and breaks it anywhere only when
// that is wider than the line: in a long run it scans the rest of the run
// for every line, which makes a run of a megabyte take minutes. Here such a
// line is broken anywhere at once, which gives the very line that Qt's
// fallback gives, and only a line that holds a break opportunity is laid
// out at word boundaries as Qt does.
void layOutParagraph(QTextLayout& layout, const QString& text, const QTextOption& option,
                     qreal width, qreal margin)
{
    std::optional<QTextBoundaryFinder> breaks;
    if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere && hasLongRun(text))
        breaks.emplace(QTextBoundaryFinder::Line, text);
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);

    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        if (breaks) {
            layout.setTextOption(anywhere);
            line.setLineWidth(width);
            layout.setTextOption(option);
            if (!oneRun(text, *breaks, line.textStart(), line.textStart() + line.textLength()))
                line.setLineWidth(width);
        } else {
            line.setLineWidth(width);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout.endLayout();
}

// The width that QPlainTextDocumentLayout gives the lines of a paragraph when
// the edit has given it `textWidth`, the width of the edit's viewport.
qreal lineWidth(const QTextDocument& document, qreal textWidth)
{
    // An edit that has not been shown yet has no width and wraps nothing.
    qreal width = textWidth > 0 ? textWidth : qreal(INT_MAX);
    width -= 2 * document.documentMargin();
    if (document.defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        width -= QFontMetrics(document.defaultFont()).horizontalAdvance(QChar(0x21B5));
    return width;
}

// The width of the lines that `document`'s edit displays. Its layout gives
// every line of every paragraph the same width, so the first paragraph, which
// the edit lays out first when it shows it, tells it. The document's bounding
// width is no measure of it: that grows to the widest line laid out, and a
// line that holds only a tab wider than the edit, or a single wide character,
// reaches past the edit's width.
qreal displayedLineWidth(const QTextDocument& document)
{
    const QTextBlock first = document.begin();
    (void)document.documentLayout()->blockBoundingRect(first);
    const QTextLayout* layout = first.layout();
    return layout->lineCount() > 0 ? layout->lineAt(0).width() : lineWidth(document, 0);
}

// A plain text layout that lays out a paragraph with a long run itself (see
// layOutParagraph) and leaves every other paragraph to Qt. Qt lays out a
// paragraph when a view asks for its place and when its text changes within
// itself; both are taken over for such a paragraph, and the views are told
// of the change as Qt tells them.
class LinearWrapLayout final : public QPlainTextDocumentLayout {
public:
    LinearWrapLayout(QTextDocument* document, const QWidget* viewport)
        : QPlainTextDocumentLayout(document)
        , m_viewport(viewport)
        , m_blockCount(document->blockCount())
    {
    }

    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        if (block.isValid() && block.layout()->lineCount() == 0 && hasLongRunToBreak(block))
            const_cast<LinearWrapLayout*>(this)->layOutBlock(block);
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        QTextDocument* doc = document();
        const int blockCount = doc->blockCount();
        QTextBlock block = doc->findBlock(from);
        const bool withinOneBlock =
            block == doc->findBlock(qMax(0, from + charsRemoved + charsAdded - 1)) &&
            blockCount == m_blockCount;
        m_blockCount = blockCount;
        if (!withinOneBlock) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            countSeparatedLines(block, from + charsAdded);
            return;
        }
        if (!block.isValid() || block.length() == 0 || !hasLongRunToBreak(block)) {
            QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
            return;
        }
        const qreal before = block.layout()->lineCount() > 0
                                 ? QPlainTextDocumentLayout::blockBoundingRect(block).height()
                                 : -1;
        block.clearLayout();
        if (blockBoundingRect(block).height() == before)
            emit updateBlock(block);
        else
            emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    }

private:
    [[nodiscard]] bool hasLongRunToBreak(const QTextBlock& block) const
    {
        return document()->defaultTextOption().wrapMode() ==
                   QTextOption::WrapAtWordBoundaryOrAnywhere &&
               block.length() > LongRun && hasLongRun(block.text());
    }

    void layOutBlock(const QTextBlock& block)
    {
        QTextDocument* doc = document();
        QTextLayout* layout = block.layout();
        // The edit gives its layout the width of its viewport whenever that
        // changes, and Qt's layout breaks every other paragraph at it.
        layOutParagraph(*layout, block.text(), doc->defaultTextOption(),
                        lineWidth(*doc, m_viewport != nullptr ? m_viewport->width() : 0),
                        doc->documentMargin());
        const int lineCount = doc->lineCount();
        QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
        if (doc->lineCount() != lineCount)
            emit documentSizeChanged(documentSize());
    }

    // Qt counts a paragraph that it has not laid out yet as one line, and
    // places the scroll bar by that count. Each line that a line separator
    // ends counts here, so that a view of many lines held in few paragraphs
    // scrolls as a view of one paragraph for each of them.
    void countSeparatedLines(QTextBlock block, int end)
    {
        QTextDocument* doc = document();
        const int lineCount = doc->lineCount();
        // Those that a view laid out meanwhile have their count of lines.
        for (; block.isValid() && block.position() <= end; block = block.next()) {
            if (block.isVisible() && block.layout()->lineCount() == 0)
                block.setLineCount(1 + int(block.text().count(QChar::LineSeparator)));
        }
        if (doc->lineCount() != lineCount)
            emit documentSizeChanged(documentSize());
    }

    // The viewport of the edit whose document this lays out.
    QPointer<const QWidget> m_viewport;
    // The number of paragraphs when the document last changed.
    int m_blockCount;
};

// The displayed lines of the paragraphs of one edit, each laid out on its
// own as the edit lays it out, and let go at once.
class ParagraphLines {
public:
    explicit ParagraphLines(const QPlainTextEdit& edit)
        : m_option(edit.document()->defaultTextOption())
        , m_width(displayedLineWidth(*edit.document()))
        , m_layout(QString(), edit.document()->defaultFont(), edit.viewport())
    {
        // Most lines of a minutes file are short: a line of printable ASCII
        // characters whose advances add up to less than the width, less one
        // widest character for kerning and overhang, is one line without
        // being laid out.
        const QFontMetricsF metrics(edit.document()->defaultFont(), edit.viewport());
        m_slack = metrics.maxWidth();
        for (char16_t c = u' '; c < 0x7f; ++c) {
            m_advances[c] =
                metrics.inFont(QChar(c)) ? metrics.horizontalAdvance(QChar(c)) : qreal(INT_MAX);
        }
    }

    // Hands the lines of the block holding `text`, the last of the edit or
    // not, to `take`.
    void handOn(const QString& text, bool lastBlock, const std::function<void(QString&&)>& take)
    {
        // A paragraph with text written from right to left is laid out whole.
        // In any other, a line separator starts a new line as a paragraph
        // end does, and the stretches between them are taken one by one.
        if (text.contains(QChar::LineSeparator) && hasBidiText(text)) {
            takeLaidOut(text, lastBlock, take);
            return;
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype separator = text.indexOf(QChar::LineSeparator, start);
            const QStringView stretch =
                QStringView(text).sliced(start, (separator < 0 ? text.size() : separator) - start);
            // After a separator at the very end of the text the edit shows an
            // empty line, which is no line, as after a final Enter.
            if (separator < 0 && start > 0 && stretch.isEmpty() && lastBlock)
                return;
            // Laid out, a stretch keeps the separator that ends it: where the
            // stretch fills its last line, the spaces or tabs at its end
            // reaching past the width, the edit puts the separator on a line
            // of its own, which shows as an empty line.
            if (fitsUnlaidOut(stretch))
                take(stretch.toString());
            else if (separator < 0)
                takeLaidOut(stretch.toString(), false, take);
            else
                takeLaidOut(text.sliced(start, separator + 1 - start), true, take);
            if (separator < 0)
                return;
            start = separator + 1;
        }
    }

private:
    [[nodiscard]] bool fitsUnlaidOut(QStringView text) const
    {
        qreal width = m_slack;
        for (const QChar c : text) {
            if (c.unicode() < u' ' || c.unicode() >= 0x7f)
                return false;
            width += m_advances[c.unicode()];
            if (width > m_width)
                return false;
        }
        return true;
    }

    // Hands on the lines of `text` laid out alone; the empty line after a
    // line separator at its end is left out where `dropFinalEmptyLine` (it
    // is no line at the end of the edit's text, and the next stretch's first
    // line inside a paragraph).
    void takeLaidOut(const QString& text, bool dropFinalEmptyLine,
                     const std::function<void(QString&&)>& take)
    {
        m_layout.setText(text);
        layOutParagraph(m_layout, text, m_option, m_width, 0);
        const int count = m_layout.lineCount();
        for (int i = 0; i < count; ++i) {
            const QTextLine line = m_layout.lineAt(i);
            QString shown = text.mid(line.textStart(), line.textLength());
            // Shift+Enter puts a line separator into the paragraph: it ends
            // the displayed line and is no character of it.
            if (shown.endsWith(QChar::LineSeparator))
                shown.chop(1);
            else if (dropFinalEmptyLine && i > 0 && i + 1 == count && shown.isEmpty())
                break;
            take(std::move(shown));
        }
        m_layout.clearLayout();
    }

    QTextOption m_option;
    qreal m_width;
    QTextLayout m_layout;
    std::array<qreal, 0x7f> m_advances{};
    qreal m_slack = 0;
};

} // namespace

void forEachDisplayedLine(const QPlainTextEdit& edit, const std::function<void(QString&&)>& take)
{
    ParagraphLines paragraphs(edit);
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const bool lastBlock = !block.next().isValid();
        if (text.isEmpty() && lastBlock)
            break;
        paragraphs.handOn(text, lastBlock, take);
    }
}

QStringList displayedLines(const QPlainTextEdit& edit)
{
    QStringList lines;
    forEachDisplayedLine(edit, [&lines](QString&& line) { lines.append(std::move(line)); });
    return lines;
}

void wrapLongRunsInLinearTime(QPlainTextEdit& edit)
{
    auto* document = new QTextDocument(&edit);
    document->setDocumentLayout(new LinearWrapLayout(document, edit.viewport()));
    document->setDefaultFont(edit.font());
    document->documentLayout()->setPaintDevice(edit.viewport());
    edit.setDocument(document);
}

} // namespace quillery
