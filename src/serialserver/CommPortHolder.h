#pragma once
// Port holders: one shared serial port per port name, with the sessions' reference count, the
// lock that serialises their use of the port and the keep-open countdown; and the process-wide
// registry in which sessions find them.
//
// Lock order: the registry lock, then a holder's lock, then the port's receive lock. The
// registry lock is held only for short steps and never while waiting for a holder lock.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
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
    // Never deletes the holder; TCommPortHolderRef decides.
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
    // Serialises every use of the port by the sessions (open, exchange, forward, dump); taken
    // through TCommPortHolderRef::Lock.
    std::recursive_mutex& GetLock() { return lock_; }

private:
    std::unique_ptr<TSerialPort> port_;
    std::recursive_mutex lock_;
    int32_t references_ = 0;
    int32_t keepOpenCountdown_ = 0;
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

// A counted reference to the holder of one port name, the only way to use a holder. Taking it
// is one step under the registry lock: it finds the holder of the name or creates and appends
// one (its countdown set to keepOpenSeconds), then adds a reference; the port is not opened.
// Dropping it (destructor, Reset or assignment) is one step under the registry lock as well: it
// drops the reference, and when that was the last one and the countdown is 0 (or less) or the
// port is not open, the holder leaves the registry and is deleted after the lock is released,
// which closes its port. Otherwise the holder stays, open, for the keep-open sweep.
//
// Every use of the port goes through Lock(); the lock it returns must be gone before the
// reference is dropped (declare it after the reference, or in an inner scope).
class TCommPortHolderRef {
public:
    TCommPortHolderRef() = default;
    TCommPortHolderRef(std::string_view portName, int32_t keepOpenSeconds);
    ~TCommPortHolderRef() { Reset(); }
    TCommPortHolderRef(TCommPortHolderRef&& other) noexcept : holder_(std::exchange(other.holder_, nullptr)) {}
    TCommPortHolderRef& operator=(TCommPortHolderRef&& other) noexcept;
    TCommPortHolderRef(const TCommPortHolderRef&) = delete;
    TCommPortHolderRef& operator=(const TCommPortHolderRef&) = delete;

    // Drops the reference now; the reference is empty afterwards.
    void Reset() noexcept;

    TCommPortHolder* Get() const { return holder_; }
    TCommPortHolder* operator->() const { return holder_; }
    TCommPortHolder& operator*() const { return *holder_; }
    explicit operator bool() const { return holder_ != nullptr; }

    // Waits for the holder lock and returns it held; it serialises every use of the port by the
    // sessions (open, exchange, forward, dump).
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(holder_->GetLock()); }

private:
    TCommPortHolder* holder_ = nullptr;
};

// One tick of the keep-open sweep (once a second while keep-open is on): holders in use get
// keepOpenSeconds as their countdown; unused ones count down by one, and the first whose
// countdown reaches 0 is removed and deleted (at most one per tick). Never waits for a holder
// lock. True when a holder was deleted.
bool SweepCommPortHolders(int32_t keepOpenSeconds);

// A holder that leaves the registry closes its port only afterwards, outside the registry lock:
// meanwhile a new holder of the same name can be made, and its device would still be locked by
// the old one. Waits until no holder of the name is closing its port any more (at most timeout);
// false when one still is. Never with a holder lock held.
bool WaitForPortClosed(std::string_view portName, std::chrono::milliseconds timeout);

}  // namespace wyx
