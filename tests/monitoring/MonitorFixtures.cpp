/*
 * Keeps fake time and collects results for the monitoring tests. Wall-clock time and ticks both
 * derive from one elapsed duration, which sleeping and advancing move under a lock, so they stay
 * in step across threads. Results enter a pending list through AddPendingResult; Results moves
 * them into a lasting list, and WaitFor repeats that until a predicate holds.
 */
#include "MonitorFixtures.h"

#include <cmath>
#include <stdexcept>
#include <thread>

namespace wyx::test {

TDateTime TFakeClock::Now()
{
    std::lock_guard<std::mutex> guard(lock_);
    return start_ + std::chrono::duration<double, std::milli>(elapsed_).count() / kMSecsPerDay;
}

TMTicks TFakeClock::Ticks()
{
    std::lock_guard<std::mutex> guard(lock_);
    return TMTicks() + elapsed_;
}

bool TFakeClock::SleepUntil(TMTicks until, TMStopSignal& stop)
{
    if (stop.IsStopped())
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Time never runs backwards: if another thread has already moved the clock past this
        // deadline, the later time stays.
        elapsed_ = std::max(elapsed_, until - TMTicks());
    }
    // The pause costs no real time, so other threads are offered a turn here.
    std::this_thread::yield();
    return !stop.IsStopped();
}

void TFakeClock::Advance(std::chrono::milliseconds by)
{
    std::lock_guard<std::mutex> guard(lock_);
    elapsed_ += by;
}

TMMTinyModem TTestOwner::GetModem(const std::string& modemId) const
{
    const auto it = Modems.find(modemId);
    return it == Modems.end() ? TMMTinyModem() : it->second;
}

bool TTestOwner::FindModemByAddress(uint16_t address, const std::string& networkId, TMMTinyModem& modem) const
{
    // Address and network must both match, as addresses may repeat between networks; without a
    // match the caller's modem is left untouched.
    for (const auto& [id, m] : Modems)
        if (m.Address == address && m.NetworkID == networkId) {
            modem = m;
            return true;
        }
    return false;
}

TMMTinyModem TTestOwner::ModemByNetworkAddress(const std::string& networkId, uint16_t address) const
{
    const auto it = ByNetworkAddress.find({networkId, address});
    return it == ByNetworkAddress.end() ? TMMTinyModem() : it->second;
}

void TTestOwner::AddPendingResult(const TMMLogEntry& entry)
{
    if (FailNext.load() > 0) {
        --FailNext;
        // An int is no std::exception, so this exercises handlers that must catch everything.
        if (FailText.empty())
            throw 42;
        throw std::runtime_error(FailText);
    }
    Pending.Add(entry);
}

TMMTinyModem& TTestOwner::AddModem(const std::string& networkId, const std::string& networkName, uint16_t address,
                                   const std::string& name, uint16_t masterAddress)
{
    TMMTinyModem m;
    m.Address = address;
    m.MasterAddress = masterAddress;
    m.Name = name;
    m.ID = "TYPE0-" + name;
    m.NetID = "NET-" + networkId;
    m.NetworkID = networkId;
    m.NetworkName = networkName;
    // This table gets its own copy, so changes made through the returned reference reach only
    // Modems.
    ByNetworkAddress[{networkId, address}] = m;
    return Modems[m.ID] = m;
}

std::vector<TMMLogEntry> TTestOwner::Results()
{
    std::lock_guard<std::mutex> guard(seenLock_);
    for (TMMLogEntry& e : Pending.TakeAll())
        seen_.push_back(std::move(e));
    return seen_;
}

bool TTestOwner::WaitFor(const std::function<bool(const std::vector<TMMLogEntry>&)>& done, std::chrono::seconds timeout)
{
    // The deadline uses real time, since the fake clock can jump ahead at once.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done(Results()))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Waking at least every 200 ms lets the deadline be checked even when no result arrives.
        Pending.WaitForCount(1, std::chrono::milliseconds(200));
    }
}

TMPollItem MakeItem(const TMMTinyModem& modem, const std::string& masterPort, int command, WyxId id,
                    const std::string& value, uint32_t timeoutMs)
{
    TMPollItem item;
    item.NetworkID = modem.NetworkID;
    item.NetworkName = modem.NetworkName;
    item.MasterPort = masterPort;
    item.TargetID = modem.ID;
    item.CommandType = command;
    item.WYXID = id;
    item.Value = value;
    item.Timeout = timeoutMs;
    return item;
}

long long MsBetween(TDateTime from, TDateTime to)
{
    return std::llround((to - from) * kMSecsPerDay);
}

}  // namespace wyx::test
