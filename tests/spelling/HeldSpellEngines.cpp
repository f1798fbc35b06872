/*
 * Blocks calls to a wrapped engine factory until release() sets a flag shared under one mutex,
 * then counts each call and passes it on. The destructor releases too, and the shared state
 * outlives the object.
 */
#include "HeldSpellEngines.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace quillery::test {

// Shared with the factories, which a worker may still hold after the test.
struct HeldSpellEngines::State {
    std::mutex mutex;
    std::condition_variable releasedChanged;
    bool released = false;
    int made = 0;
    SpellEngineFactory factory;
};

HeldSpellEngines::HeldSpellEngines(SpellEngineFactory factory)
    : m_state(std::make_shared<State>())
{
    m_state->factory = std::move(factory);
}

HeldSpellEngines::~HeldSpellEngines()
{
    release();
}

SpellEngineFactory HeldSpellEngines::factory() const
{
    return [state = m_state](const QStringList& folders) {
        std::unique_lock lock(state->mutex);
        // The predicate covers spurious wake-ups, and lets a call made after release() through
        // without waiting.
        state->releasedChanged.wait(lock, [&] { return state->released; });
        // Counted before the engine is made, with the mutex still held.
        ++state->made;
        return state->factory(folders);
    };
}

void HeldSpellEngines::release()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
    }
    m_state->releasedChanged.notify_all();
}

int HeldSpellEngines::made() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->made;
}

} // namespace quillery::test
