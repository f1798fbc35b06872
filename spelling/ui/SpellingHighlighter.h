#pragma once

#include "Misspelling.h"
#include "SpellChecker.h"

#include <QList>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

class QTextEdit;

namespace quillery {

// The live marks of one notes editor: words the spell checker does not
// accept get a red wavy underline once they are finished.
//
// Qt highlights again only the paragraphs a change touches, so a keystroke
// costs one paragraph. The word being typed is left unmarked until the user
// types a separator, moves the caret off it or leaves the box. Checking the
// whole text again (when the dictionary arrives, after "Add to Dictionary"
// or "Ignore All") never blocks: the visible paragraphs are done at once,
// the others in short slices between events, and only paragraphs whose marks
// change are laid out again. A large insertion (a paste, a loaded text) is
// marked the same way.
class SpellingHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Marks `edit`'s text as `checker` judges it. Owned by `edit`.
    SpellingHighlighter(QTextEdit* edit, SpellChecker& checker);
    ~SpellingHighlighter() override;

    // The marks `block` should show now: the checker's, less the occurrences
    // ignored in this box and, when `skipTypedWord`, the word being typed.
    [[nodiscard]] QList<Misspelling> marksFor(const QTextBlock& block,
                                              bool skipTypedWord = true) const;
    // The marks `block` shows, as of its last highlighting.
    [[nodiscard]] static QList<Misspelling> shownMarks(const QTextBlock& block);

    // Checks the whole text again without blocking (see above).
    void recheckAll();
    // True while a re-check of the whole text is under way.
    [[nodiscard]] bool isRechecking() const { return m_rechecking; }

    // Leaves the word that `word` selects unmarked in this box until its
    // text changes.
    void ignoreOccurrence(const QTextCursor& word);
    // Marks the occurrence again that ignoreOccurrence() left unmarked.
    void forgetIgnoredOccurrence(const QTextCursor& word);

    // The word being typed counts as finished: it is marked if misspelt.
    void finishTypedWord();

    // The mark: a red wavy underline.
    [[nodiscard]] static QTextCharFormat markFormat();

signals:
    // A re-check of the whole text has reached its end.
    void recheckFinished();

protected:
    void highlightBlock(const QString& text) override;

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void onCursorPositionChanged();
    void endBulkChange();
    void recheckSlice();
    // Checks the paragraphs from `block` up to `end` (or the last), within
    // `budget` nanoseconds; returns the first paragraph not checked.
    QTextBlock recheckRun(QTextBlock block, const QTextBlock& end, qint64 budget);
    // Shows `marks` on `block` without laying it out again.
    void applyMarks(QTextBlock block, const QList<Misspelling>& marks);
    void recheckBlock(const QTextBlock& block);
    void recheckPendingBlocks();
    void scheduleBlockRecheck(const QTextBlock& block);
    [[nodiscard]] bool isLive() const;
    [[nodiscard]] int typedWordStartAtCaret() const;

    QTextEdit* m_edit;
    QPointer<SpellChecker> m_checker;
    QTextCharFormat m_format;

    // The word at the caret while the user types it: its start.
    bool m_typingWord = false;
    QTextCursor m_typedWord;

    // A large insertion is marked after it, by a re-check.
    bool m_bulkChange = false;

    bool m_rechecking = false;
    QTextCursor m_recheckNext;
    QTimer m_sliceTimer;

    QList<QTextCursor> m_pendingBlocks;
    QTimer m_pendingTimer;

    QList<QTextCursor> m_ignoredOccurrences;
};

} // namespace quillery
