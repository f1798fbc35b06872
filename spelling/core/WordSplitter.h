#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace quillery {

// Splits a paragraph into the words the spell checker looks at.
//
// A word is a run of letters and digits, with apostrophes (' and ’) inside it
// ("don't", "o’clock"); apostrophes at its edges are not part of it, and
// hyphens, slashes and other punctuation end it. A run of digits alone is a
// number. With the rules' defaults, an internet or e-mail address
// (http://…, www.…, mailto:…, name@host.domain) and an abbreviation written
// with periods (e.g., U.S.A., Ph.D.) each make one token of its own.

enum class TokenKind {
    Word,         // to be checked against the dictionaries
    Number,       // digits only: never checked
    Address,      // internet or e-mail address: not checked
    Abbreviation, // letters with periods between them: accepted
};

struct TextToken {
    qsizetype start = 0;  // in UTF-16 units from the start of the paragraph
    qsizetype length = 0; // in UTF-16 units
    TokenKind kind = TokenKind::Word;

    [[nodiscard]] qsizetype end() const { return start + length; }
    bool operator==(const TextToken&) const = default;
};

struct SplitRules {
    bool skipAddresses = true;       // addresses are one token, not split into words
    bool acceptAbbreviations = true; // abbreviations with periods are one token
};

// The tokens of `paragraph` in order.
[[nodiscard]] QList<TextToken> splitWords(QStringView paragraph, SplitRules rules = {});

// The index of the token of `tokens` that `offset` lies in or at an edge
// of (the first such when two touch); -1 when none.
[[nodiscard]] qsizetype tokenAt(const QList<TextToken>& tokens, qsizetype offset);

// True for the characters words are made of: letters (with their combining
// marks) and digits.
[[nodiscard]] bool isWordCharacter(QChar c);

// True for ' and ’.
[[nodiscard]] bool isApostrophe(QChar c);

// `word` with ’ written as ', the form the word lists and the dictionary
// use.
[[nodiscard]] QString normalizedWord(QStringView word);

} // namespace quillery
