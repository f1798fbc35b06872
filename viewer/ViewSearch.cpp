/*
 * Searches a text document one paragraph at a time, forward or backward from a cursor, and wraps
 * round the end once. findInDocument() picks the starting position and the direction; the two
 * helpers turn it into an offset within its paragraph, walk the blocks and return the hit as a
 * selection, or an empty ViewHit.
 */
#include "ViewSearch.h"

#include <QTextBlock>
#include <QTextDocument>

using quillery::SearchTerms;

namespace {

// `at` counts within the paragraph, while a cursor counts from the start of the document, hence
// the added block position.
QTextCursor selection(QTextDocument& document, const QTextBlock& block, qsizetype at,
                      qsizetype length)
{
    QTextCursor cursor(&document);
    cursor.setPosition(block.position() + int(at));
    cursor.setPosition(block.position() + int(at + length), QTextCursor::KeepAnchor);
    return cursor;
}

// The words never cross a paragraph end, so each paragraph is searched on
// its own: the view's text is never copied whole.
ViewHit findForwardFrom(QTextDocument& document, int position, const SearchTerms& terms)
{
    const QTextBlock start = document.findBlock(position);
    qsizetype from = position - start.position();
    bool wrapped = false;
    QTextBlock block = start;
    for (;;) {
        const qsizetype at = quillery::findForward(block.text(), from, terms);
        if (at >= 0)
            return {selection(document, block, at, terms.words.size()), wrapped};
        block = block.next();
        from = 0;
        if (!block.isValid()) {
            // Reached when the search began in the last paragraph, which has now been searched a
            // second time, whole.
            if (wrapped)
                return {};
            wrapped = true;
            block = document.firstBlock();
        }
        // Once round, the paragraph the search started in is searched
        // whole, then nothing more.
        if (wrapped && block.blockNumber() > start.blockNumber())
            return {};
    }
}

// Begun in paragraph 1 of 0 to 2, the search visits 1 (up to `end`), 0, 2 and 1 again whole, and
// stops at 0 because 0 < 1.
ViewHit findBackwardFrom(QTextDocument& document, int position, const SearchTerms& terms)
{
    const QTextBlock start = document.findBlock(position);
    qsizetype end = position - start.position();
    bool wrapped = false;
    QTextBlock block = start;
    for (;;) {
        const qsizetype at = quillery::findBackward(block.text(), end, terms);
        if (at >= 0)
            return {selection(document, block, at, terms.words.size()), wrapped};
        block = block.previous();
        if (!block.isValid()) {
            if (wrapped)
                return {};
            wrapped = true;
            block = document.lastBlock();
        }
        // The length includes the paragraph separator, so `end` lies past the whole text.
        end = block.length();
        if (wrapped && block.blockNumber() < start.blockNumber())
            return {};
    }
}

} // namespace

ViewHit findInDocument(QTextDocument& document, const QTextCursor& from, const SearchTerms& terms,
                       SearchDirection direction)
{
    if (direction == SearchDirection::Forward)
        return findForwardFrom(document, from.isNull() ? 0 : from.selectionEnd(), terms);
    // characterCount() also counts the final separator: for "abc" it is 4, and the last valid
    // position is 3.
    return findBackwardFrom(
        document, from.isNull() ? document.characterCount() - 1 : from.selectionStart(), terms);
}
