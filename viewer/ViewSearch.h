#pragma once

#include "MinutesSearch.h"

#include <QTextCursor>

class QTextDocument;

// A hit of a search in the view's document: its text selected in `cursor`,
// which is null when the words occur nowhere. `wrapped` tells that the
// search passed the end of the text (the start, searching backward) to find
// it.
struct ViewHit {
    QTextCursor cursor;
    bool wrapped = false;

    [[nodiscard]] bool found() const { return !cursor.isNull(); }
};

// Which way a search goes from the current hit.
enum class SearchDirection { Forward, Backward };

// Finds `terms` in `document` paragraph by paragraph (quillery::findForward
// and findBackward on each paragraph's text, as the view shows it), starting
// after the selection of `from` (before it, going backward) and going on
// from the other end of the text once, so that every hit is reached. The
// selection itself is found again when it is the only hit.
[[nodiscard]] ViewHit findInDocument(QTextDocument& document, const QTextCursor& from,
                                     const quillery::SearchTerms& terms, SearchDirection direction);
