#pragma once

#include "SpellEngine.h"
#include "SpellEngineFactory.h"
#include "WordList.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace quillery::test {

// A dictionary of the tests' own, so that the spelling UI is tested against
// words the test chose and not against what a system dictionary happens to
// hold: it knows the words it is given (as written, with an initial capital
// or all in capitals, the cases a dictionary word may take) and suggests for
// a word exactly what its table lists.
class FakeSpellEngine final : public SpellEngine {
public:
    FakeSpellEngine(const QStringList& words, QHash<QString, QStringList> suggestions);

    // Also false for a word with ’ in it: the checker must hand words over
    // with ' only, and one that does not shows as a wrong mark.
    [[nodiscard]] bool isKnown(const QString& word) override;
    [[nodiscard]] QStringList suggestions(const QString& word) override;

private:
    WordList m_words;
    QHash<QString, QStringList> m_suggestions;
};

// What a fake engine is made of.
struct FakeDictionary {
    QStringList words;
    QHash<QString, QStringList> suggestions;
};

// The dictionary of the spelling tests: the everyday words of their texts,
// none of the misspellings ("wrold", "teh", "recieve", "helo", names such
// as "Harnock"), and suggestions for a few of them.
[[nodiscard]] FakeDictionary testDictionary();

// A factory that gives every new checker a fake engine on `dictionary`.
[[nodiscard]] SpellEngineFactory fakeEngines(FakeDictionary dictionary);

// A factory that finds no dictionary: checkers end up with none.
[[nodiscard]] SpellEngineFactory noDictionary();

} // namespace quillery::test
