/*
 * Edits a document through cursors and returns, for each edit, a cursor over the new text and the
 * old text, which is enough to take the edit back. The document-wide replacement splits each
 * paragraph into words and hands the matching ones to the single-word replacement inside one edit
 * block.
 */
#include "WordReplacements.h"

#include <QTextBlock>
#include <QTextDocument>

namespace quillery {

TextReplacement replaceWord(const QTextCursor& word, const QString& replacement)
{
    QTextDocument* document = word.document();
    int start = word.selectionStart();
    const int end = word.selectionEnd();
    // Stopping at the block's start keeps the paragraph break. In "the  the" the second word
    // starts at 5; start moves back to 3, so "the" remains with no trailing spaces.
    if (replacement.isEmpty()) {
        const int blockStart = document->findBlock(start).position();
        while (start > blockStart && document->characterAt(start - 1).isSpace())
            --start;
    }
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString previous = cursor.selectedText();
    cursor.insertText(replacement);
    // insertText() leaves its cursor behind the new text with nothing selected, so a second cursor
    // selects it by position. An empty replacement gives an empty selection at start.
    QTextCursor inserted(document);
    inserted.setPosition(start);
    inserted.setPosition(start + int(replacement.size()), QTextCursor::KeepAnchor);
    return {inserted, previous};
}

QList<TextReplacement> replaceWordEverywhere(QTextDocument& document, const QString& word,
                                             const QString& replacement, SplitRules rules)
{
    QList<TextReplacement> replaced;
    QTextCursor step(&document);
    step.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QList<TextToken> tokens = splitWords(text, rules);
        // From the end, so that the places of the earlier words stay good.
        for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
            const TextToken& token = tokens[i];
            if (token.kind != TokenKind::Word ||
                QStringView(text).sliced(token.start, token.length) != word)
                continue;
            QTextCursor cursor(&document);
            // Token offsets count from the paragraph's start, cursor positions from the
            // document's.
            cursor.setPosition(block.position() + int(token.start));
            cursor.setPosition(block.position() + int(token.end()), QTextCursor::KeepAnchor);
            replaced.append(replaceWord(cursor, replacement));
        }
    }
    step.endEditBlock();
    return replaced;
}

void revertReplacements(const QList<TextReplacement>& replacements)
{
    for (auto it = replacements.crbegin(); it != replacements.crend(); ++it) {
        // insertText() replaces the selection; where a deletion left it empty, the old text is
        // just inserted there.
        QTextCursor cursor = it->inserted;
        cursor.insertText(it->previous);
    }
}

} // namespace quillery
