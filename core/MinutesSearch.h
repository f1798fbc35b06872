#pragma once

#include <QString>
#include <QStringView>

namespace quillery {

// What a reader looks for in the minutes: the words typed on one line, and
// whether letters must match in case.
struct SearchTerms {
    QString words;
    bool matchCase = false;

    friend bool operator==(const SearchTerms&, const SearchTerms&) = default;
};

// Where `terms` first occur in `text` at or after `from`, or -1. Without
// matchCase letters match in any case, folded as Qt's case-insensitive
// comparison folds them ("jürgen" finds "JÜRGEN"). The text is searched
// within its lines: words that are empty or hold a line break (CR, LF,
// U+2028, U+2029) occur nowhere.
[[nodiscard]] qsizetype findForward(QStringView text, qsizetype from, const SearchTerms& terms);

// Where the last occurrence of `terms` in `text` that ends at or before
// `end` starts, or -1; the same rules as findForward().
[[nodiscard]] qsizetype findBackward(QStringView text, qsizetype end, const SearchTerms& terms);

// How often a minutes file holds the words, and the line of the first hit.
struct MinutesHits {
    // Occurrences that do not overlap, counted from the start, as Find Next
    // steps from one to the next.
    qsizetype count = 0;
    // The line of the first occurrence, without its line end; empty when
    // there is none.
    QString firstLine;
};

// Searches the text that the viewer shows for the file at `path`
// (minutesText(): up to its first zero byte, each line in its own encoding)
// for `terms`. The file is read a slice at a time under a shared lock, so
// that a file of any size takes little memory, and closed before this
// returns. Throws FileError when it cannot be opened, locked or read (a file
// that the editor is writing is locked).
[[nodiscard]] MinutesHits searchMinutesFile(const QString& path, const SearchTerms& terms);

} // namespace quillery
