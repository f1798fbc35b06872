#pragma once

#include "Misspelling.h"
#include "SpellChecker.h"
#include "SpellingDialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;
class QPoint;
class QTextEdit;
class QWidget;

namespace quillery {

class SpellingHighlighter;

// A marked word of a notes editor: the cursor selects it in the text.
struct MarkedWord {
    QTextCursor cursor;
    Misspelling::Kind kind = Misspelling::Kind::Unknown;

    [[nodiscard]] QString text() const { return cursor.selectedText(); }
};

// Live spelling for an existing text edit, attached from outside so that
// the edit stays a plain QTextEdit: the live marks (SpellingHighlighter),
// the right-click menu on a marked word, live correction from the
// auto-correct list as the user types, and the spelling dialog.
//
// The menu on a misspelt word offers the dictionary's suggestions (a click
// replaces the word), "Ignore" (this occurrence), "Ignore All" (for the
// session), "Add to Dictionary", "Change All" and "AutoCorrect" (each with
// the suggestions to choose from) and "Spelling...", above the edit's own
// commands; the edits to the text are those of WordReplacements.h. Without
// a dictionary, the first right-click in any box of the checker says so.
class SpellingDecorator : public QObject {
    Q_OBJECT

public:
    // Decorates `edit` with `checker`'s judgement. Owned by `edit`.
    SpellingDecorator(QTextEdit* edit, SpellChecker& checker);
    ~SpellingDecorator() override;

    [[nodiscard]] QTextEdit* textEdit() const { return m_edit; }
    [[nodiscard]] SpellingHighlighter* highlighter() const { return m_highlighter; }
    // Null once the checker is gone.
    [[nodiscard]] SpellChecker* checker() const { return m_checker; }

    // The menu for a right-click at `position` (viewport coordinates): the
    // spelling commands when a marked word lies there, then the edit's own.
    [[nodiscard]] std::unique_ptr<QMenu> createContextMenu(const QPoint& position);

    // The marked word at document position `position`, if any.
    [[nodiscard]] std::optional<MarkedWord> markedWordAt(int position) const;

    // Opens the modeless spelling dialog on the word at the caret, or
    // raises the one already open.
    SpellingDialog* showSpellingDialog();
    // The open spelling dialog; null when none is.
    [[nodiscard]] SpellingDialog* spellingDialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addSpellingActions(QMenu& menu, const MarkedWord& word);
    void autoCorrectBeforeSeparator(const QKeyEvent& key);

    QTextEdit* m_edit;
    QWidget* m_viewport;
    QPointer<SpellChecker> m_checker;
    SpellingHighlighter* m_highlighter;
    QPointer<SpellingDialog> m_dialog;
};

} // namespace quillery
