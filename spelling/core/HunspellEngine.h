#pragma once

#include "SpellEngine.h"
#include "SpellingLocations.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <memory>

class Hunspell;

namespace quillery {

// A hunspell dictionary (an .aff and a .dic file) as the spell checker's
// engine.
class HunspellEngine final : public SpellEngine {
public:
    // Loads the dictionary; the files must exist (hunspell itself accepts no
    // word of a dictionary it could not read and says so only on stderr).
    // Loading takes tens of milliseconds: do it off the GUI thread, and use
    // the engine from one thread at a time.
    explicit HunspellEngine(const DictionaryFiles& files);
    ~HunspellEngine() override;

    HunspellEngine(const HunspellEngine&) = delete;
    HunspellEngine& operator=(const HunspellEngine&) = delete;

    [[nodiscard]] bool isKnown(const QString& word) override;
    [[nodiscard]] QStringList suggestions(const QString& word) override;

private:
    // The word in the dictionary's encoding; empty when it cannot be written
    // in it.
    [[nodiscard]] std::string encode(const QString& word);

    std::unique_ptr<Hunspell> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

} // namespace quillery
