#pragma once

#include "WordSplitter.h"

#include <QString>

namespace quillery {

// The spell checker's options. The defaults are the ones the editor ships
// with: live spelling and live correction on, repeated words marked,
// internet and e-mail addresses skipped, abbreviations with periods accepted.
struct SpellOptions {
    bool liveSpelling = true;  // mark misspelt words while typing
    bool liveCorrect = true;   // apply auto-correct entries while typing
    bool internet = true;      // skip internet and e-mail addresses
    bool abbreviations = true; // accept abbreviations written with periods (e.g., U.S.A.)
    bool repeated = true;      // mark a word written twice in a row ("the the")
    bool upcase = false;       // skip words written all in capitals
    bool numbers = false;      // skip words that contain digits
    bool primaryOnly = false;  // consult the main dictionary only, not the user's words

    bool operator==(const SpellOptions&) const = default;
};

// How words are split under `options`: addresses and abbreviations with
// periods kept whole or not.
[[nodiscard]] inline SplitRules splitRules(const SpellOptions& options)
{
    return SplitRules{options.internet, options.abbreviations};
}

// The options stored in the file at `path`, one "Name=1" or "Name=0" a line
// (LiveSpelling, LiveCorrect, Internet, Abbreviations, Repeated, Upcase,
// Numbers, PrimaryOnly). A missing file, a missing line or a value other than
// 0 or 1 gives the default.
[[nodiscard]] SpellOptions readSpellOptions(const QString& path);

// Stores `options` in the file at `path`, every option on its line. Throws
// UserError "Unable to write to <path>" on failure.
void writeSpellOptions(const QString& path, const SpellOptions& options);

} // namespace quillery
