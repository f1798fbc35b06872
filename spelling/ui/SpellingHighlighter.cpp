#include "SpellingHighlighter.h"

#include "SpellChecker.h"
#include "WordSplitter.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextDocument>
#include <QTextEdit>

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

QTextCharFormat SpellingHighlighter::markFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    return format;
}

bool SpellingHighlighter::isLive() const
{
    return m_checker && m_checker->hasDictionary() && m_checker->options().liveSpelling
        && !m_edit->isReadOnly();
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
            if (ignored.selectionStart() == blockStart + mark.start
                && ignored.selectionEnd() == blockStart + mark.end()
                && ignored.selectedText() == QStringView(text).sliced(mark.start, mark.length))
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
    if (m_rehighlighting)
        return;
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
    if (!block.isValid() || marksFor(block) == shownMarks(block))
        return;
    m_rehighlighting = true;
    rehighlightBlock(block);
    m_rehighlighting = false;
}

void SpellingHighlighter::ignoreOccurrence(const QTextCursor& word)
{
    m_ignoredOccurrences.removeIf([](const QTextCursor& cursor) { return !cursor.hasSelection(); });
    m_ignoredOccurrences.append(word);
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
    QTextBlock block = m_edit->cursorForPosition(area.topLeft()).block();
    const QTextBlock last = m_edit->cursorForPosition(area.bottomRight()).block();
    for (int n = 0; block.isValid() && n < MaxVisibleBlocks; ++n, block = block.next()) {
        recheckBlock(block);
        if (block == last)
            break;
    }
    m_sliceTimer.start();
}

void SpellingHighlighter::recheckSlice()
{
    if (!m_rechecking)
        return;
    QElapsedTimer clock;
    clock.start();
    do {
        recheckBlock(m_recheckNext.block());
        if (!m_recheckNext.movePosition(QTextCursor::NextBlock)) {
            m_rechecking = false;
            emit recheckFinished();
            return;
        }
    } while (clock.nsecsElapsed() < SliceNanoseconds);
    m_sliceTimer.start();
}

} // namespace quillery
