#pragma once
// Port holders: one shared serial port per port name, with the sessions' reference count, the
// lock that serialises their use of the port and the keep-open countdown; and the process-wide
// registry in which sessions find them.
//
// Lock order: the registry lock, then a holder's lock, then the port's receive lock. The
// registry lock is held only for short steps and never while waiting for a holder lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "serialserver/SerialPort.h"

namespace wyx {

class TCommPortHolder {
public:
    explicit TCommPortHolder(std::string_view portName);
    // Closes the port and logs "Com Port <name> Closed".
    ~TCommPortHolder();
    TCommPortHolder(const TCommPortHolder&) = delete;
    TCommPortHolder& operator=(const TCommPortHolder&) = delete;

    // Reference count and countdown: only with the registry lock held.
    int32_t Addref();
    // Never deletes the holder; ReleaseCommPortHolder decides.
    int32_t Release();
    int32_t GetReferences() const { return references_; }
    int32_t GetKeepOpenCountdown() const { return keepOpenCountdown_; }
    void SetKeepOpenCountdown(int32_t seconds) { keepOpenCountdown_ = seconds; }

    // With the registry lock held: "Open" for one user, "Open_x<n>" for any other count
    // ("Open_x0" for a port kept open with no user), "Closed" when the port is not open.
    // Never takes the holder lock, so it does not wait for a running exchange.
    std::string GetStatusText() const;

    TSerialPort* GetPort() { return port_.get(); }
    const TSerialPort* GetPort() const { return port_.get(); }
    // Serialises every use of the port by the sessions (open, exchange, forward, dump).
    std::recursive_mutex& GetLock() { return lock_; }

private:
    std::unique_ptr<TSerialPort> port_;
    std::recursive_mutex lock_;
    int32_t references_ = 0;
    int32_t keepOpenCountdown_ = 0;
};

// Releases an already acquired holder lock when it leaves its scope (also by an exception).
class TMCSAutoReleaser {
public:
    explicit TMCSAutoReleaser(std::recursive_mutex* acquired) : lock_(acquired) {}
    ~TMCSAutoReleaser()
    {
        if (lock_)
            lock_->unlock();
    }
    TMCSAutoReleaser(const TMCSAutoReleaser&) = delete;
    TMCSAutoReleaser& operator=(const TMCSAutoReleaser&) = delete;

private:
    std::recursive_mutex* lock_;
};

// True for a holder whose port has exactly this name (case-sensitive).
struct CommIs {
    std::string name;
    bool operator()(const TCommPortHolder* holder) const;
};

// The registry lock: guards the registry and every holder's reference count and countdown.
std::mutex& CommPortHoldersLock();
// The holders in creation order; only with the registry lock held.
std::vector<std::unique_ptr<TCommPortHolder>>& CommPortHolders();
// The first holder of that exact name, or null; only with the registry lock held.
TCommPortHolder* FindCommPortHolder(std::string_view portName);

// One step under the registry lock: finds the holder of the name or creates and appends one
// (its countdown set to keepOpenSeconds), then adds a reference. The port is not opened.
TCommPortHolder* AcquireCommPortHolder(std::string_view portName, int32_t keepOpenSeconds);
// One step under the registry lock: drops a reference; when it was the last one and the
// countdown is 0 (or less), the holder leaves the registry and is deleted after the lock is
// released, which closes its port. Otherwise it stays, open, for the keep-open sweep.
void ReleaseCommPortHolder(TCommPortHolder* holder);

// One tick of the keep-open sweep (once a second while keep-open is on): holders in use get
// keepOpenSeconds as their countdown; unused ones count down by one, and the first whose
// countdown reaches 0 is removed and deleted (at most one per tick). Never waits for a holder
// lock. True when a holder was deleted.
bool SweepCommPortHolders(int32_t keepOpenSeconds);

}  // namespace wyx
