#pragma once

#include "Misspelling.h"
#include "SpellChecker.h"
#include "WordReplacements.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace quillery {

class SpellingHighlighter;

// The spelling dialog of one notes box, modeless: the user may go on typing
// while it is open. It walks from the word at the caret through the box's
// marked words to the end of the text and on from its start up to where it
// began, showing each word in its sentence with the dictionary's
// suggestions. When the walk reaches its end it says so and closes; "Close"
// ends it early without a message. Either way the caret goes back to where
// it was.
//
// It works with the box, the checker and the box's highlighter (for its
// marks and the occurrences ignored in the box) alone; whoever opens it
// deletes it before the box goes. Once the checker is gone its commands do
// nothing.
class SpellingDialog : public QDialog {
    Q_OBJECT

public:
    enum class Command { Ignore, IgnoreAll, Change, ChangeAll, Add, AutoCorrect, Undo, Close };

    // A dialog on `edit`, above its window, with `checker`'s judgement and
    // `highlighter`'s marks; a null checker is one that is gone. Call start()
    // once it is shown.
    SpellingDialog(QTextEdit& edit, SpellChecker* checker, SpellingHighlighter& highlighter);
    ~SpellingDialog() override;

    // Finds the first word; with none, the walk ends at once.
    void start();

    // Runs a command as its button does.
    void run(Command command);

    [[nodiscard]] QPushButton* button(Command command) const;
    // The word shown, empty once the walk has ended.
    [[nodiscard]] QString currentWord() const;
    // The sentence shown around the word.
    [[nodiscard]] QString sentence() const;
    [[nodiscard]] QListWidget* suggestionList() const { return m_suggestions; }
    [[nodiscard]] QLineEdit* changeToEdit() const { return m_changeTo; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void done(int result) override;

private:
    // One command that Undo takes back.
    struct UndoStep {
        Command command;
        QString word;
        QTextCursor wordStart; // where the walk goes back to
        QList<TextReplacement> edits;
    };

    void findNext();
    void showWord(const QTextCursor& word, Misspelling::Kind kind);
    void finish();
    void updateButtons();
    [[nodiscard]] bool currentStillThere() const;
    [[nodiscard]] QTextCursor replaceCurrent(const QString& replacement);
    void execute(Command command);
    void undo();

    QTextEdit* m_edit;
    QPointer<SpellChecker> m_checker;
    SpellingHighlighter* m_highlighter;

    QLabel* m_kindLabel;
    QTextEdit* m_sentence;
    QLineEdit* m_changeTo;
    QListWidget* m_suggestions;
    QPushButton* m_buttons[8];

    QTextCursor m_original; // the caret when the dialog opened
    QTextCursor m_next;     // where the search for the next word starts
    QTextCursor m_begin;    // where the walk began; it ends there
    bool m_wrapped = false;
    QTextCursor m_current; // selects the word shown
    QString m_word;
    Misspelling::Kind m_kind = Misspelling::Kind::Unknown;
    bool m_finished = false;
    QList<UndoStep> m_undo;
};

} // namespace quillery
