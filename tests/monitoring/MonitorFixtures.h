#pragma once
// What the monitoring engine's tests run on: a clock whose pauses pass at once and are recorded,
// an owner with the modem tables, settings and result intake of a small system, and the real
// wyxserial serving simulated networks.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimNetwork.h"
#include "SimServer.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MClock.h"
#include "monitoring/MMonitoringData.h"
#include "monitoring/MPendingResults.h"
#include "monitoring/MPollOwner.h"

namespace wyx::test {

// Pauses take no real time: the clock jumps to their end. Wall-clock time starts at a fixed
// moment and moves only with the pauses, so the stamps of results show the pacing exactly.
class TFakeClock : public IMClock {
public:
    explicit TFakeClock(TDateTime start) : start_(start) {}
    TDateTime Now() override;
    TMTicks Ticks() override;
    bool SleepUntil(TMTicks until, TMStopSignal& stop) override;
    // Moves the clock on by itself (a day passing while nothing sleeps).
    void Advance(std::chrono::milliseconds by);

private:
    mutable std::mutex lock_;
    TDateTime start_;
    std::chrono::steady_clock::duration elapsed_{};
};

// The owner of the polling engine in the tests: its modems are given by the test, results go to
// a pending list that the test reads, and it can be told to fail while taking results.
class TTestOwner : public IMPollOwner {
public:
    explicit TTestOwner(IMClock& clock) : clock_(clock) {}

    const TMMonitoringSettings& GetSettings() const override { return Settings; }
    const std::map<std::string, std::string>& GetRedundantMasterPorts() const override { return Redundant; }
    TMMTinyModem GetModem(const std::string& modemId) const override;
    bool FindModemByAddress(uint16_t address, const std::string& networkId, TMMTinyModem& modem) const override;
    TMMTinyModem ModemByNetworkAddress(const std::string& networkId, uint16_t address) const override;
    IMClock& GetClock() override { return clock_; }
    void AddPendingResult(const TMMLogEntry& entry) override;

    // A modem of a network; its ID is "TYPE0-" + name.
    TMMTinyModem& AddModem(const std::string& networkId, const std::string& networkName, uint16_t address,
                           const std::string& name, uint16_t masterAddress = 1);
    // Every result so far, in arrival order (the pending list is emptied into it).
    std::vector<TMMLogEntry> Results();
    // Waits until the predicate holds for the results so far (generous time-out); true when it did.
    bool WaitFor(const std::function<bool(const std::vector<TMMLogEntry>&)>& done,
                 std::chrono::seconds timeout = std::chrono::seconds(120));

    TMMonitoringSettings Settings;
    std::map<std::string, std::string> Redundant;
    std::map<std::string, TMMTinyModem> Modems;  // by ID
    TMModemsByNetworkAddress ByNetworkAddress;  // the last added
    TMPendingResults Pending;
    // The next so many results make AddPendingResult throw this (an int when empty text).
    std::atomic<int> FailNext{0};
    std::string FailText = "intake failed";

private:
    IMClock& clock_;
    std::mutex seenLock_;
    std::vector<TMMLogEntry> seen_;
};

// A poll item for a modem the owner knows.
TMPollItem MakeItem(const TMMTinyModem& modem, const std::string& masterPort, int command, WyxId id,
                    const std::string& value = {}, uint32_t timeoutMs = 3000);

// Milliseconds between two stamps, rounded.
long long MsBetween(TDateTime from, TDateTime to);

}  // namespace wyx::test
