#include "Prefetcher.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace quillery;

namespace {

// Counts the fetches of each item and checks, at every fetch, that it lies
// within the window of the items that the caller has asked for so far.
struct CountingFetch {
    explicit CountingFetch(std::size_t count, std::size_t ahead)
        : fetches(count)
        , ahead(ahead)
    {
    }

    QString operator()(std::size_t index)
    {
        ++fetches[index];
        if (index >= asked.load() + ahead)
            outsideWindow = true;
        return QStringLiteral("notes %1").arg(index);
    }

    std::vector<std::atomic<int>> fetches;
    const std::size_t ahead;
    // How many take() calls the caller has begun.
    std::atomic<std::size_t> asked{0};
    std::atomic<bool> outsideWindow{false};
};

} // namespace

TEST(Prefetcher, GivesEveryItemInOrderFetchedOnceAndNeverBeyondItsWindow)
{
    const struct {
        int threads;
        std::size_t ahead;
    } cases[] = {{0, 4}, {1, 1}, {2, 16}, {3, 2}, {3, 200}};
    constexpr std::size_t Count = 150;
    for (const auto& c : cases) {
        for (int round = 0; round < 20; ++round) {
            CountingFetch fetch(Count, c.ahead);
            {
                Prefetcher<QString> items(Count, std::ref(fetch), c.threads, c.ahead);
                for (std::size_t i = 0; i < Count; ++i) {
                    ++fetch.asked;
                    ASSERT_EQ(items.take(i), QStringLiteral("notes %1").arg(i))
                        << c.threads << " threads, " << c.ahead << " ahead";
                }
            }
            for (std::size_t i = 0; i < Count; ++i)
                ASSERT_EQ(fetch.fetches[i].load(), 1)
                    << "item " << i << ", " << c.threads << " threads, " << c.ahead << " ahead";
            EXPECT_FALSE(fetch.outsideWindow) << c.threads << " threads, " << c.ahead << " ahead";
        }
    }
}

// A caller slower than the threads, as the writing is when the disk is slow,
// finds each item fetched ahead, to the last, and fetches none itself.
TEST(Prefetcher, ASlowCallerFindsEveryItemFetchedAhead)
{
    const struct {
        std::size_t count;
        int threads;
        std::size_t ahead;
    } cases[] = {{40, 2, 16}, {20, 3, 16}, {9, 1, 2}, {5, 1, 1}};
    for (const auto& c : cases) {
        std::mutex mutex;
        std::condition_variable fetched;
        std::vector<std::thread::id> fetchedBy(c.count);
        Prefetcher<QString> items(
            c.count,
            [&](std::size_t i) {
                const std::lock_guard lock(mutex);
                fetchedBy[i] = std::this_thread::get_id();
                fetched.notify_all();
                return QString::number(i);
            },
            c.threads, c.ahead);
        for (std::size_t i = 0; i < c.count; ++i) {
            {
                std::unique_lock lock(mutex);
                // A bound only against a hang; a fetch takes microseconds.
                ASSERT_TRUE(fetched.wait_for(lock, std::chrono::seconds(10),
                                             [&] { return fetchedBy[i] != std::thread::id(); }))
                    << "item " << i << " of " << c.count << " was not fetched ahead";
                EXPECT_NE(fetchedBy[i], std::this_thread::get_id());
            }
            EXPECT_EQ(items.take(i), QString::number(i));
        }
    }
}

TEST(Prefetcher, AnItemTakenOutOfOrderOrAgainIsFetchedAfresh)
{
    constexpr std::size_t Count = 40;
    const std::vector<std::size_t> order = {5, 0, 1, 1, 39, 2, 5, 6, 7, 38};
    for (const int threads : {0, 1, 3}) {
        std::atomic<int> calls{0};
        Prefetcher<QString> items(
            Count,
            [&calls](std::size_t i) {
                ++calls;
                return QString::number(i);
            },
            threads, 3);
        for (const std::size_t i : order)
            EXPECT_EQ(items.take(i), QString::number(i)) << threads << " threads";
        EXPECT_GE(calls.load(), int(order.size())) << threads << " threads";
    }
}

TEST(Prefetcher, AFailedFetchFailsTheTakeOfThatItemOnly)
{
    for (const int threads : {0, 2}) {
        Prefetcher<QString> items(
            6,
            [](std::size_t i) {
                if (i == 2)
                    throw std::runtime_error("no notes");
                return QString::number(i);
            },
            threads, 4);
        EXPECT_EQ(items.take(0), QStringLiteral("0"));
        EXPECT_EQ(items.take(1), QStringLiteral("1"));
        EXPECT_THROW((void)items.take(2), std::runtime_error) << threads << " threads";
        EXPECT_EQ(items.take(3), QStringLiteral("3"));
    }
}

// A caller that stops early, as a save does at a failing write: the threads,
// waiting for room or fetching, end with the prefetcher.
TEST(Prefetcher, EndsItsThreadsWhenTheCallerStopsEarly)
{
    for (int round = 0; round < 50; ++round) {
        auto fetched = std::make_shared<std::atomic<int>>(0);
        {
            Prefetcher<QString> items(
                1000,
                [fetched](std::size_t i) {
                    ++*fetched;
                    return QString::number(i);
                },
                3, 8);
            EXPECT_EQ(items.take(0), QStringLiteral("0"));
            EXPECT_EQ(items.take(1), QStringLiteral("1"));
        }
        // The two taken and at most the window of eight after them.
        EXPECT_LE(fetched->load(), 2 + 8);
    }
}
