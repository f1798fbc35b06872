/*
 * Gives the system's local time unless a ScopedClock has put its function into the shared slot.
 * Each ScopedClock restores the function it replaced, so nested ones must end in reverse order.
 */
#include "Clock.h"

namespace quillery {

namespace {

std::function<QDateTime()>& clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

QDateTime currentDateTime()
{
    const auto& clock = clockOverride();
    return clock ? clock() : QDateTime::currentDateTime();
}

ScopedClock::ScopedClock(std::function<QDateTime()> clock)
    : m_previous(std::exchange(clockOverride(), std::move(clock)))
{
}

ScopedClock::ScopedClock(const QDateTime& fixed)
    : ScopedClock([fixed] { return fixed; })
{
}

ScopedClock::~ScopedClock()
{
    clockOverride() = std::move(m_previous);
}

} // namespace quillery
