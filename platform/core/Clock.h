#pragma once

#include <QDateTime>

#include <functional>

namespace quillery {

// The programs' clock: the current local date and time. Tests replace it
// with a fixed one through ScopedClock.
[[nodiscard]] QDateTime currentDateTime();

// Replaces the clock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(std::function<QDateTime()> clock);
    explicit ScopedClock(const QDateTime& fixed);
    ~ScopedClock();

    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::function<QDateTime()> m_previous;
};

} // namespace quillery
