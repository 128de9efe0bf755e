#include "serialserver/HandOverLock.h"

#include <utility>

namespace wyx {

bool THandOverLock::TryTake()
{
    bool expected = false;
    return !held_.load(std::memory_order_relaxed) && held_.compare_exchange_strong(expected, true);
}

void THandOverLock::WakeOne()
{
    if (sleepers_.load() == 0)
        return;
    // Taking the sleepers' lock orders this wake after a sleeper's last look at the state, so no
    // wake-up is lost.
    { std::lock_guard<std::mutex> guard(sleepLock_); }
    wake_.notify_one();
}

void THandOverLock::HandOverWatch()
{
    if (sleepers_.load() == 0 || watcher_.load())
        return;
    {
        std::lock_guard<std::mutex> guard(sleepLock_);
        if (sleepers_.load() == 0)
            return;
        watchGiven_ = true;
    }
    wake_.notify_one();
}

void THandOverLock::lock()
{
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        ++depth_;
        return;
    }
    // A newcomer may watch; a sleeper only when asked to, so that waiting sessions do not take
    // turns watching through a slow exchange.
    bool mayWatch = true;
    for (;;) {
        if (TryTake())
            break;
        if (mayWatch) {
            bool none = false;
            if (watcher_.compare_exchange_strong(none, true)) {
                bool taken = false;
                const auto end = std::chrono::steady_clock::now() + kWatchTime;
                for (unsigned n = 1;; ++n) {
                    if (TryTake()) {
                        taken = true;
                        break;
                    }
                    // Yield rather than spin in place: a thread woken on this processor (the
                    // holder, the port's reader) must not wait for the watch to end.
                    std::this_thread::yield();
                    if (n % 8 == 0 && std::chrono::steady_clock::now() >= end)
                        break;
                }
                watcher_.store(false);
                if (taken)
                    break;
            }
        }
        std::unique_lock<std::mutex> guard(sleepLock_);
        sleepers_.fetch_add(1);
        wake_.wait(guard, [this] { return !held_.load() || watchGiven_; });
        sleepers_.fetch_sub(1);
        mayWatch = std::exchange(watchGiven_, false);
    }
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
    HandOverWatch();
}

bool THandOverLock::try_lock()
{
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
        ++depth_;
        return true;
    }
    if (!TryTake())
        return false;
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
    return true;
}

void THandOverLock::unlock()
{
    if (--depth_ > 0)
        return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    held_.store(false);
    // A watcher takes the lock by itself; without one, a sleeper is woken to take it.
    if (!watcher_.load())
        WakeOne();
}

}  // namespace wyx
