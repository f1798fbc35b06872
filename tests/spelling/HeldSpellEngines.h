#pragma once

#include "SpellEngineFactory.h"

#include <memory>

namespace quillery::test {

// Engines held back in the checkers' workers until the test lets them go,
// for what happens while a dictionary is still loading. Destroying the
// object lets them go too, so that no worker waits for ever.
class HeldSpellEngines {
public:
    // Engines come from `factory` once released.
    explicit HeldSpellEngines(SpellEngineFactory factory);
    ~HeldSpellEngines();

    HeldSpellEngines(const HeldSpellEngines&) = delete;
    HeldSpellEngines& operator=(const HeldSpellEngines&) = delete;

    // The factory to install: it waits for release(), then makes the engine.
    [[nodiscard]] SpellEngineFactory factory() const;
    // Lets every waiting worker and every later one through.
    void release();
    // How many engines the workers have made so far.
    [[nodiscard]] int made() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quillery::test
