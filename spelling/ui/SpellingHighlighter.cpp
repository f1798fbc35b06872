#include "SpellingHighlighter.h"

#include "SpellChecker.h"
#include "WordSplitter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <limits>

namespace quillery {

namespace {

// An insertion of this many characters or more is a paste or a loaded text,
// not typing: it is marked by a re-check instead of in one piece.
constexpr int BulkCharacters = 2000;
// The longest slice of a re-check between two events; a keystroke waits at
// most this long behind it.
constexpr qint64 SliceNanoseconds = 4'000'000;
// More paragraphs than a notes box can show at once.
constexpr int MaxVisibleBlocks = 200;
// Changed paragraphs at most this far apart are laid out together.
constexpr int RunGapBlocks = 8;
// The most paragraphs laid out together.
constexpr int MaxRunBlocks = 64;

// The marks a paragraph shows, kept with it.
class MarksData : public QTextBlockUserData {
public:
    explicit MarksData(QList<Misspelling> marks)
        : m_marks(std::move(marks))
    {
    }

    QList<Misspelling> m_marks;
};

} // namespace

SpellingHighlighter::SpellingHighlighter(QTextEdit* edit, SpellChecker& checker)
    : QSyntaxHighlighter(static_cast<QObject*>(nullptr))
    , m_edit(edit)
    , m_checker(&checker)
    , m_format(markFormat())
{
    QTextDocument* document = edit->document();
    // Connected before Qt's own highlighting, so that a change is known here
    // by the time its paragraphs are highlighted.
    connect(document, &QTextDocument::contentsChange, this, &SpellingHighlighter::onContentsChange);
    // Qt highlights a text that is already there in one piece; it is marked
    // by a re-check right after instead.
    const bool hasText = !document->isEmpty();
    m_bulkChange = hasText;
    setDocument(document);
    if (hasText)
        QTimer::singleShot(0, this, &SpellingHighlighter::endBulkChange);
    setParent(edit);

    connect(edit, &QTextEdit::cursorPositionChanged, this,
            &SpellingHighlighter::onCursorPositionChanged);
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &SpellingHighlighter::recheckSlice);
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(0);
    connect(&m_pendingTimer, &QTimer::timeout, this, &SpellingHighlighter::recheckPendingBlocks);
    connect(&checker, &SpellChecker::loaded, this, &SpellingHighlighter::recheckAll);
    connect(&checker, &SpellChecker::acceptedWordsChanged, this, &SpellingHighlighter::recheckAll);
}

SpellingHighlighter::~SpellingHighlighter()
{
    // Qt's part of the highlighter takes its formats off the document after
    // this part is gone: no change may reach it any more.
    if (QTextDocument* doc = document())
        disconnect(doc, &QTextDocument::contentsChange, this,
                   &SpellingHighlighter::onContentsChange);
}

QTextCharFormat SpellingHighlighter::markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

bool SpellingHighlighter::isLive() const
{
    return m_checker && m_checker->hasDictionary() && m_checker->options().liveSpelling &&
           !m_edit->isReadOnly();
}

QList<Misspelling> SpellingHighlighter::marksFor(const QTextBlock& block, bool skipTypedWord) const
{
    if (!isLive() || !block.isValid())
        return {};
    const QString text = block.text();
    QList<Misspelling> marks = m_checker->misspellings(text);
    if (marks.isEmpty())
        return marks;
    const int blockStart = block.position();
    marks.removeIf([&](const Misspelling& mark) {
        for (const QTextCursor& ignored : m_ignoredOccurrences) {
            if (ignored.selectionStart() == blockStart + mark.start &&
                ignored.selectionEnd() == blockStart + mark.end() &&
                ignored.selectedText() == QStringView(text).sliced(mark.start, mark.length))
                return true;
        }
        return false;
    });
    if (skipTypedWord && m_typingWord) {
        const QTextCursor caret = m_edit->textCursor();
        if (caret.block() == block) {
            const int offset = caret.positionInBlock();
            marks.removeIf([&](const Misspelling& mark) {
                return mark.start <= offset && offset <= mark.end();
            });
        }
    }
    return marks;
}

QList<Misspelling> SpellingHighlighter::shownMarks(const QTextBlock& block)
{
    const auto* data = dynamic_cast<const MarksData*>(block.userData());
    return data != nullptr ? data->m_marks : QList<Misspelling>();
}

void SpellingHighlighter::highlightBlock(const QString&)
{
    const QList<Misspelling> marks = m_bulkChange ? QList<Misspelling>() : marksFor(currentBlock());
    for (const Misspelling& mark : marks)
        setFormat(int(mark.start), int(mark.length), m_format);
    if (auto* data = dynamic_cast<MarksData*>(currentBlockUserData()))
        data->m_marks = marks;
    else if (!marks.isEmpty())
        setCurrentBlockUserData(new MarksData(marks));
}

int SpellingHighlighter::typedWordStartAtCaret() const
{
    const QTextCursor caret = m_edit->textCursor();
    const QTextBlock block = caret.block();
    const QList<TextToken> tokens = splitWords(block.text());
    const qsizetype index = tokenAt(tokens, caret.positionInBlock());
    return index < 0 ? -1 : block.position() + int(tokens[index].start);
}

void SpellingHighlighter::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (charsAdded >= BulkCharacters) {
        m_typingWord = false;
        if (!m_bulkChange) {
            m_bulkChange = true;
            QTimer::singleShot(0, this, &SpellingHighlighter::endBulkChange);
        }
        return;
    }
    // Typing is one character added or removed at the caret: a letter, a
    // digit or an apostrophe continues the word at the caret, anything else
    // (a space, punctuation, a line break, a paste, an undo) finishes it.
    const int caret = m_edit->textCursor().position();
    bool typing = false;
    if (charsAdded == 1 && caret == position + 1) {
        const QChar added = document()->characterAt(position);
        typing = isWordCharacter(added) || isApostrophe(added);
    } else if (charsAdded == 0 && charsRemoved == 1 && caret == position) {
        typing = true;
    }
    if (m_typingWord && !typing)
        scheduleBlockRecheck(m_typedWord.block());
    m_typingWord = typing;
    if (typing) {
        const int start = typedWordStartAtCaret();
        m_typedWord = QTextCursor(document());
        m_typedWord.setPosition(start >= 0 ? start : caret);
    }
}

void SpellingHighlighter::onCursorPositionChanged()
{
    if (!m_typingWord)
        return;
    if (m_edit->textCursor().hasSelection() || typedWordStartAtCaret() != m_typedWord.position())
        finishTypedWord();
}

void SpellingHighlighter::finishTypedWord()
{
    if (!m_typingWord)
        return;
    m_typingWord = false;
    scheduleBlockRecheck(m_typedWord.block());
}

void SpellingHighlighter::scheduleBlockRecheck(const QTextBlock& block)
{
    if (!block.isValid())
        return;
    m_pendingBlocks.append(QTextCursor(block));
    m_pendingTimer.start();
}

void SpellingHighlighter::recheckPendingBlocks()
{
    const QList<QTextCursor> pending = std::exchange(m_pendingBlocks, {});
    for (const QTextCursor& cursor : pending)
        recheckBlock(cursor.block());
}

void SpellingHighlighter::recheckBlock(const QTextBlock& block)
{
    if (block.isValid())
        recheckRun(block, block.next(), std::numeric_limits<qint64>::max());
}

void SpellingHighlighter::ignoreOccurrence(const QTextCursor& word)
{
    m_ignoredOccurrences.removeIf([](const QTextCursor& cursor) { return !cursor.hasSelection(); });
    m_ignoredOccurrences.append(word);
    recheckBlock(word.block());
}

void SpellingHighlighter::forgetIgnoredOccurrence(const QTextCursor& word)
{
    m_ignoredOccurrences.removeIf([&](const QTextCursor& cursor) {
        return cursor.selectionStart() == word.selectionStart() &&
               cursor.selectionEnd() == word.selectionEnd();
    });
    recheckBlock(word.block());
}

void SpellingHighlighter::endBulkChange()
{
    m_bulkChange = false;
    recheckAll();
}

void SpellingHighlighter::recheckAll()
{
    // A large insertion under way ends in a re-check of its own.
    if (m_bulkChange)
        return;
    m_rechecking = true;
    m_recheckNext = QTextCursor(document());
    const QRect area = m_edit->viewport()->rect();
    const QTextBlock first = m_edit->cursorForPosition(area.topLeft()).block();
    QTextBlock end = m_edit->cursorForPosition(area.bottomRight()).block().next();
    if (first.isValid() && end.isValid() &&
        end.blockNumber() - first.blockNumber() > MaxVisibleBlocks)
        end = document()->findBlockByNumber(first.blockNumber() + MaxVisibleBlocks);
    recheckRun(first, end, std::numeric_limits<qint64>::max());
    m_sliceTimer.start();
}

void SpellingHighlighter::recheckSlice()
{
    if (!m_rechecking)
        return;
    const QTextBlock next = recheckRun(m_recheckNext.block(), QTextBlock(), SliceNanoseconds);
    if (!next.isValid()) {
        m_rechecking = false;
        emit recheckFinished();
        return;
    }
    m_recheckNext.setPosition(next.position());
    m_sliceTimer.start();
}

QTextBlock SpellingHighlighter::recheckRun(QTextBlock block, const QTextBlock& end, qint64 budget)
{
    // Qt lays out a paragraph whose formats change. Each request to lay out
    // costs about a millisecond however short its stretch, so changed
    // paragraphs near each other are laid out together.
    QElapsedTimer clock;
    clock.start();
    int runStart = -1;
    int runEnd = -1;
    int runBlocks = 0;
    const auto layOutRun = [&] {
        if (runStart >= 0)
            document()->markContentsDirty(runStart, runEnd - runStart);
        runStart = -1;
        runBlocks = 0;
    };
    int sinceChange = 0;
    while (block.isValid() && block != end) {
        const QList<Misspelling> marks = marksFor(block);
        if (marks != shownMarks(block)) {
            applyMarks(block, marks);
            if (runStart < 0)
                runStart = block.position();
            runEnd = block.position() + block.length();
            sinceChange = 0;
        } else if (runStart >= 0 && ++sinceChange > RunGapBlocks) {
            layOutRun();
        }
        if (runStart >= 0 && ++runBlocks >= MaxRunBlocks)
            layOutRun();
        block = block.next();
        if (clock.nsecsElapsed() >= budget)
            break;
    }
    layOutRun();
    return block;
}

void SpellingHighlighter::applyMarks(QTextBlock block, const QList<Misspelling>& marks)
{
    QList<QTextLayout::FormatRange> ranges;
    for (const Misspelling& mark : marks)
        ranges.append({int(mark.start), int(mark.length), m_format});
    block.layout()->setFormats(ranges);
    if (auto* data = dynamic_cast<MarksData*>(block.userData()))
        data->m_marks = marks;
    else if (!marks.isEmpty())
        block.setUserData(new MarksData(marks));
}

} // namespace quillery
