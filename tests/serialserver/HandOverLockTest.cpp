// The lock that the sessions sharing a port take for each exchange: every exchange alone, none
// lost however the waiters arrive, quick exchanges and slow ones, recursion and try_lock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "serialserver/HandOverLock.h"

namespace wyx {
namespace {

using namespace std::chrono_literals;

struct TExchangeCase {
    const char* name;
    int sessions;
    int exchangesEach;
    std::chrono::microseconds hold;  // how long one exchange keeps the port
};

class HandOverLockExchanges : public ::testing::TestWithParam<TExchangeCase> {};

TEST_P(HandOverLockExchanges, EveryExchangeRunsAloneAndNoneIsLost)
{
    const TExchangeCase& c = GetParam();
    THandOverLock lock;
    int inside = 0;           // guarded by the lock under test (ThreadSanitizer watches it)
    int64_t exchanges = 0;    // likewise
    std::atomic<int> overlaps{0};
    std::vector<std::thread> sessions;
    for (int s = 0; s < c.sessions; ++s) {
        sessions.emplace_back([&] {
            for (int n = 0; n < c.exchangesEach; ++n) {
                std::lock_guard<THandOverLock> guard(lock);
                if (++inside != 1)
                    ++overlaps;
                ++exchanges;
                if (c.hold.count() > 0)
                    std::this_thread::sleep_for(c.hold);
                --inside;
            }
        });
    }
    for (auto& t : sessions)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    std::lock_guard<THandOverLock> guard(lock);
    EXPECT_EQ(exchanges, int64_t{c.sessions} * c.exchangesEach);
}

// Quick exchanges hand the lock over while a waiter watches; exchanges longer than the watch send
// every waiter to sleep, so that each release must wake one.
INSTANTIATE_TEST_SUITE_P(Sessions, HandOverLockExchanges,
                         ::testing::Values(TExchangeCase{"OneSession", 1, 2000, 0us},
                                           TExchangeCase{"EightQuick", 8, 2000, 0us},
                                           TExchangeCase{"SixtyFourQuick", 64, 100, 0us},
                                           TExchangeCase{"EightLongerThanTheWatch", 8, 10, 2ms},
                                           TExchangeCase{"MixedLengths", 16, 40, 300us}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandOverLock, IsRecursiveForItsHolderAndRefusesOthers)
{
    THandOverLock lock;
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    lock.lock();
    bool otherGot = true;
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    lock.unlock();
    lock.unlock();
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot) << "still held once";
    lock.unlock();

    // Released as often as taken: another thread takes it, and then its first holder waits.
    std::atomic<bool> taken{false}, release{false};
    std::thread other([&] {
        lock.lock();
        taken = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        lock.unlock();
    });
    while (!taken)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(lock.try_lock());
    release = true;
    lock.lock();  // waits for the other thread's release
    lock.unlock();
    other.join();
}

}  // namespace
}  // namespace wyx
