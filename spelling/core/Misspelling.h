#pragma once

#include <QtGlobal>

namespace quillery {

// A stretch of a paragraph that the spell checker marks.
struct Misspelling {
    enum class Kind {
        Unknown,  // a word no dictionary knows
        Repeated, // the second of a word written twice in a row
    };

    qsizetype start = 0;  // in UTF-16 units from the start of the paragraph
    qsizetype length = 0; // in UTF-16 units
    Kind kind = Kind::Unknown;

    [[nodiscard]] qsizetype end() const { return start + length; }
    bool operator==(const Misspelling&) const = default;
};

} // namespace quillery
