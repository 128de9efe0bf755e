#pragma once
// The scope of one operation on a modem network: opens the comm module, offers value reads with
// progress reports, and closes the module and restores its settings at the end.

#include <cstdint>

#include "protocol/WYXCommModule.h"
#include "protocol/WYXConnection.h"
#include "protocol/WYXProgressTracker.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TWYXOperations {
public:
    // Opens the module in its own command mode. When the open fails the module is closed again
    // and keeps the settings it had, and the exception propagates.
    explicit TWYXOperations(TWYXCommModule* comm);
    // As above, after switching the module to the connection when that is a modem's own
    // connection (ConnectionMode 1).
    TWYXOperations(TWYXCommModule* comm, const TWYXConnection* connection);
    ~TWYXOperations();
    TWYXOperations(const TWYXOperations&) = delete;
    TWYXOperations& operator=(const TWYXOperations&) = delete;

    TWYXValue GetValue(uint16_t address, uint16_t id);
    TdWYXValues GetValues(uint16_t address, const TdWYXValues& ids, TWYXProgressTracker& progress);
    TdWYXValues GetSupportedIDs(uint16_t address, TWYXProgressTracker& progress);
    static TdWYXValues ParseSupportedIDs(const TdWYXValues& answers);
    TdWYXValues GetAllSettings(uint16_t address, TWYXProgressTracker& progress, int& count);
    int StartGetAll(uint16_t address);
    TWYXValue GetNextValue(bool& end);
    TdWYXValues GetAllValues(uint16_t address, TWYXProgressTracker& progress, int& count);
    uint16_t GetSerialNumberID();
    TWYXValue GetSerialNumber();

    // The serial-number ID for a model name and firmware text of the local modem.
    static uint16_t SerialNumberIDFor(const std::string& model, const std::string& firmware);

private:
    void Init();
    int ReadCount(uint16_t address);

    TWYXCommModule* comm_;
    TWYXConnection kept_;
};

}  // namespace wyx
