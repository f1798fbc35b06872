/*
 * Chooses the function that builds a checker's engine: the override kept in one function-local
 * static or, when that is empty, the hunspell loader. ScopedSpellEngineFactory swaps an override
 * in and puts the previous one back on destruction, so nested scopes must end in reverse order.
 */
#include "SpellEngineFactory.h"

#include "HunspellEngine.h"
#include "SpellingLocations.h"

#include <utility>

namespace quillery {

namespace {

const QString Language = QStringLiteral("en_US");

SpellEngineFactory& factoryOverride()
{
    static SpellEngineFactory factory;
    return factory;
}

std::unique_ptr<SpellEngine> loadHunspell(const QStringList& folders)
{
    if (const auto files = findDictionary(folders, Language))
        return std::make_unique<HunspellEngine>(*files);
    return nullptr;
}

} // namespace

SpellEngineFactory spellEngineFactory()
{
    const SpellEngineFactory& factory = factoryOverride();
    return factory ? factory : SpellEngineFactory(loadHunspell);
}

ScopedSpellEngineFactory::ScopedSpellEngineFactory(SpellEngineFactory factory)
    : m_previous(std::exchange(factoryOverride(), std::move(factory)))
{
}

ScopedSpellEngineFactory::~ScopedSpellEngineFactory()
{
    factoryOverride() = std::move(m_previous);
}

} // namespace quillery
