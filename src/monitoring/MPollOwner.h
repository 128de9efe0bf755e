#pragma once
// What the polling engine needs of the program that runs it (the main window of wyxmon, or a
// test): the monitoring settings, the modems of the loaded system, the redundancy of its
// networks, the clock, and the intake of results.

#include <cstdint>
#include <map>
#include <string>

#include "model/MLogEntry.h"

namespace wyx {

class IMClock;
class TMMonitoringSettings;

class IMPollOwner {
public:
    virtual ~IMPollOwner() = default;

    // Read by the polling threads without a lock: neither changes while polling runs.
    virtual const TMMonitoringSettings& GetSettings() const = 0;
    // For every network that names a redundant network: its connection description mapped to
    // the partner's (empty when the partner is missing).
    virtual const std::map<std::string, std::string>& GetRedundantMasterPorts() const = 0;

    // The record of a modem by its object ID; the empty record when it is unknown.
    virtual TMMTinyModem GetModem(const std::string& modemId) const = 0;
    // The modem with this address in the network (by network ID); false when there is none.
    virtual bool FindModemByAddress(uint16_t address, const std::string& networkId, TMMTinyModem& modem) const = 0;
    // The record the loaded system keeps for the network and address (of several modems with one
    // address in a network, the one loaded last); the empty record when it keeps none.
    virtual TMMTinyModem ModemByNetworkAddress(const std::string& networkId, uint16_t address) const = 0;

    virtual IMClock& GetClock() = 0;

    // Takes one result; called from the polling threads, so it takes the owner's lock.
    virtual void AddPendingResult(const TMMLogEntry& entry) = 0;
};

}  // namespace wyx
