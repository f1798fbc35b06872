#pragma once

#include "WordSplitter.h"

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

namespace quillery {

// The edits that the spelling menu and the spelling dialog make to a notes
// box's text. They work on the document alone, whatever shows it.

// One replaced stretch of text: a cursor selecting the new text, and the
// text it took the place of.
struct TextReplacement {
    QTextCursor inserted;
    QString previous;
};

// Replaces the text that `word` selects by `replacement`. An empty
// replacement deletes the word together with the spaces before it in its
// paragraph, as a repeated word goes.
TextReplacement replaceWord(const QTextCursor& word, const QString& replacement);

// Replaces every occurrence of `word` in `document` that is a whole word
// under `rules`, in the same case, by `replacement`: parts of longer words
// and of addresses stay. All of it is one step to undo in the box. Returns
// the replacements in the order of the text within each paragraph from its
// end, paragraph after paragraph.
QList<TextReplacement> replaceWordEverywhere(QTextDocument& document, const QString& word,
                                             const QString& replacement, SplitRules rules);

// Puts back what `replacements` took the place of, the last one first.
void revertReplacements(const QList<TextReplacement>& replacements);

} // namespace quillery
