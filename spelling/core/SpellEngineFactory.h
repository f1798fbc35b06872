#pragma once

#include "SpellEngine.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quillery {

// Makes the spell checker's engine from the folders searched for a
// dictionary; null when there is no dictionary to judge with. Called on the
// checker's worker thread, so it must not touch the GUI.
using SpellEngineFactory =
    std::function<std::unique_ptr<SpellEngine>(const QStringList& dictionaryFolders)>;

// The factory a new spell checker loads its engine with: by default the
// hunspell en_US dictionary from the first folder that holds both of its
// files. Tests put in a dictionary of their own through
// ScopedSpellEngineFactory.
[[nodiscard]] SpellEngineFactory spellEngineFactory();

// Replaces the factory for the lifetime of the object. A checker keeps the
// factory it started with.
class ScopedSpellEngineFactory {
public:
    explicit ScopedSpellEngineFactory(SpellEngineFactory factory);
    ~ScopedSpellEngineFactory();

    ScopedSpellEngineFactory(const ScopedSpellEngineFactory&) = delete;
    ScopedSpellEngineFactory& operator=(const ScopedSpellEngineFactory&) = delete;

private:
    SpellEngineFactory m_previous;
};

} // namespace quillery
