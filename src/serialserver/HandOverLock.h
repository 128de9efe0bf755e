#pragma once
// The lock that serialises the sessions sharing one serial port. Exchanges on a fast line are
// short (a pseudo-terminal or a USB adapter answers within about 100 µs), so handing the port to
// a waiting session through a sleep and a wake-up would cost as much as the exchange itself.
// Instead one waiting session watches the lock and takes it the moment it is released; the others
// sleep. The session that takes the lock asks one sleeper to watch next, while its own exchange
// runs. A watcher that has watched longer than a short while (a slow modem) sleeps until the
// release wakes it, and does not watch again for that exchange.
//
// Recursive: the thread that holds it may take it again and must release it as often.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace wyx {

class THandOverLock {
public:
    THandOverLock() = default;
    THandOverLock(const THandOverLock&) = delete;
    THandOverLock& operator=(const THandOverLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // How long one waiting session watches before it sleeps.
    static constexpr std::chrono::microseconds kWatchTime{500};

private:
    bool TryTake();
    void WakeOne();
    void HandOverWatch();

    std::atomic<bool> held_{false};
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // only the owner touches it
    std::atomic<bool> watcher_{false};
    std::atomic<int> sleepers_{0};
    std::mutex sleepLock_;
    bool watchGiven_ = false;  // under sleepLock_: a sleeper is asked to watch
    std::condition_variable wake_;
};

}  // namespace wyx
