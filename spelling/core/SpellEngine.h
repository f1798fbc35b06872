#pragma once

#include <QString>
#include <QStringList>

namespace quillery {

// A dictionary that judges single words. The spell checker asks it only from
// the GUI thread, one call at a time.
class SpellEngine {
public:
    virtual ~SpellEngine() = default;

    // True when the dictionary accepts `word` (apostrophes written as ').
    [[nodiscard]] virtual bool isKnown(const QString& word) = 0;

    // The dictionary's replacements for `word`, best first; none when it has
    // no idea. Slow (tens of milliseconds): asked only when a menu or the
    // spelling dialog shows them.
    [[nodiscard]] virtual QStringList suggestions(const QString& word) = 0;
};

} // namespace quillery
