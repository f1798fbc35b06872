#pragma once

#include <QString>
#include <QTextEdit>

class QMimeData;

namespace quillery {

// The text that pasting or dropping `source` into notes gives: the source's
// own plain text (its characters and line breaks, each break as "\n"), or,
// where it offers only formatted text, the characters of that text with its
// paragraphs, list items and table cells on lines of their own. Pictures and
// other embedded objects leave nothing, not even U+FFFC; numbers of lists
// and the lines of tables are not made up. Empty when `source` holds no text.
[[nodiscard]] QString notesTextOf(const QMimeData& source);

// A notes editor: what the keeper sees in it is what the minutes file, which
// is plain text, gets. Pasted and dropped text comes in as notesTextOf()
// gives it, so no list number, table or picture shows that the file would
// not hold.
class NotesTextEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit NotesTextEdit(QWidget* parent = nullptr);

protected:
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace quillery
