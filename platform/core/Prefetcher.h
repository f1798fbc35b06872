#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace quillery {

// Fetches the items 0 to count - 1 on background threads, a few ahead of a
// caller that takes them one by one in that order, so that the caller works
// on one item while the next ones are being fetched. `fetch` must be safe to
// run beside the caller's own work and beside itself: it reads what nobody
// changes while the prefetcher lives.
//
// take() gives every item once as fetched ahead. An item taken out of order
// or a second time is fetched on the caller's thread, so every call gets a
// fresh result. An exception thrown by `fetch` is thrown again by take() of
// that item. The destructor lets the threads finish the item at hand and
// waits for them.
template <typename T>
class Prefetcher {
public:
    Prefetcher(std::size_t count, std::function<T(std::size_t)> fetch, int threads = 1,
               std::size_t ahead = 4)
        : m_fetch(std::move(fetch))
        , m_ahead(ahead)
        , m_slots(count)
    {
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { run(); });
    }

    ~Prefetcher()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    [[nodiscard]] T take(std::size_t index)
    {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots.at(index);
        m_taken = std::max(m_taken, index + 1);
        // Threads that wait for room go on once half the window, or all that
        // is left, is free: waking them for every item would cost more than
        // the fetch.
        const std::size_t left = m_slots.size() - m_next;
        if (m_idle > 0 && room() >= std::max<std::size_t>(1, std::min(m_ahead / 2, left)))
            m_changed.notify_all();
        if (slot.state == State::Waiting || slot.state == State::Taken) {
            // Not fetched ahead: the caller came first, took it out of order
            // or takes it again.
            slot.state = State::Taken;
            lock.unlock();
            return m_fetch(index);
        }
        m_ready.wait(lock, [&] { return slot.state == State::Ready; });
        slot.state = State::Taken;
        std::optional<T> value = std::exchange(slot.value, std::nullopt);
        const std::exception_ptr error = std::exchange(slot.error, nullptr);
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }

private:
    enum class State { Waiting, Fetching, Ready, Taken };
    struct Slot {
        State state = State::Waiting;
        std::optional<T> value;
        std::exception_ptr error;
    };

    // How many more items the threads may fetch before the caller takes one.
    [[nodiscard]] std::size_t room() const
    {
        const std::size_t end = std::min(m_slots.size(), m_taken + m_ahead);
        return end > m_next ? end - m_next : 0;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Items that the caller took before a thread came to them are
            // passed over.
            while (m_next < m_slots.size() && m_slots[m_next].state != State::Waiting)
                ++m_next;
            if (m_stopping || m_next == m_slots.size())
                return;
            if (room() == 0) {
                ++m_idle;
                m_changed.wait(lock);
                --m_idle;
                continue;
            }
            const std::size_t index = m_next++;
            Slot& slot = m_slots[index];
            slot.state = State::Fetching;
            lock.unlock();
            std::optional<T> value;
            std::exception_ptr error;
            try {
                value.emplace(m_fetch(index));
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.value = std::move(value);
            slot.error = error;
            slot.state = State::Ready;
            // Costs nothing while the caller is not waiting.
            m_ready.notify_one();
        }
    }

    const std::function<T(std::size_t)> m_fetch;
    const std::size_t m_ahead;
    std::mutex m_mutex;
    // Tells the threads that the window moved on, or that they should stop.
    std::condition_variable m_changed;
    // Tells the caller that an item is ready.
    std::condition_variable m_ready;
    std::vector<Slot> m_slots;
    // The caller took this item last, or passed over those before it.
    std::size_t m_taken = 0;
    // The next item for a thread to fetch.
    std::size_t m_next = 0;
    int m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace quillery
