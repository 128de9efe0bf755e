/*
 * Checks typed ping inputs, tests the way to the master modem and turns a network into the list of
 * modems a test polls. Text inputs are converted with a fallback value and judged by range, while
 * connection problems are written to the caller's log function instead of being raised. The
 * functions keep no state between calls: results come back as return values or through the
 * reference parameters.
 */
#include "operations/PingTests.h"

#include <cstdio>

#include "foundation/DateStamp.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "operations/SetupOperations.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"

namespace wyx {

namespace {

// The conversion's fallback, which counts as "not a number" too.
constexpr int32_t kNotANumber = -9999;

}  // namespace

uint16_t PolledIdOfChoice(int choice)
{
    switch (choice) {
    case picSerialNumber:
        return kIdSerialNumber;
    case picRssi:
        return kIdLocalRssi;
    default:
        return kIdRadioStatus;
    }
}

int32_t PingNumber(const std::string& text, int32_t fallback) { return StrToIntDef(text, fallback); }

// Both texts must be numbers before either range is checked: address "70000" with count "abc"
// reports the missing count, not the large address. On failure address keeps its old value.
std::string CheckPingInputs(const std::string& addressText, const std::string& countText, uint16_t& address)
{
    const int32_t value = StrToIntDef(addressText, kNotANumber);
    const int32_t count = StrToIntDef(countText, kNotANumber);
    if (value == kNotANumber)
        return "Please enter an address";
    if (count == kNotANumber)
        return "Please enter a ping count";
    if (value > 65535)
        return "Address too large (max 65535)";
    if (value < 0)
        return "Address too small (min 0)";
    if (count < 1)
        return "Ping count too small (min 1)";
    if (count > 10000)
        return "Ping count too large (max 10000)";
    // The range checks above make this cast exact; without them 65536 would become 0.
    address = static_cast<uint16_t>(value);
    return {};
}

std::string PingLogDateTime()
{
    // Date and time come from one reading of the clock, so a line written at midnight cannot pair
    // the old date with the new time.
    const TDateTime now = Now();
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(now, hour, min, sec, msec);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, min, sec);
    return FormatDate("-", now) + " " + time;
}

bool ConnectMaster(TMNetwork* network, std::string& error, const TPingLog& log)
{
    TMModem* master = network ? network->GetMaster() : nullptr;
    if (!master) {
        log("Master modem not set");
        return false;
    }
    log("Connecting to master modem: " + master->GetName());
    if (TestNetworkConnection(network, error)) {
        log("Connection to modem: " + master->GetName() + " succeeded");
        return true;
    }
    // A reason already in error is kept and logged; the general text fills in only when there is
    // none.
    if (error.empty())
        error = "Connection not ready for modem " + master->GetName();
    log(error);
    return false;
}

TdModemConnectionInfoVector BuildPollList(TMNetwork* network, bool ownConnections, const TPingLog& log)
{
    TdModemConnectionInfoVector list;
    if (!network)
        return list;
    if (ownConnections) {
        for (const auto& modem : network->GetModems()) {
            const TWYXConnection* connection = modem->GetConnection();
            // A modem without a connection object is treated like one that uses the network's
            // connection: logged and left out.
            if (!connection || connection->ConnectionMode != cmOwn) {
                log("Modem " + modem->GetName() + " uses network connection");
                continue;
            }
            if (!connection->IsValid()) {
                log("Connection settings are not valid for modem " + modem->GetName());
                continue;
            }
            list.push_back({*connection, static_cast<uint16_t>(modem->GetAddress()), modem->GetName()});
        }
        return list;
    }
    TMModem* master = network->GetMaster();
    // A missing master leads to a null connection and so to the same log line as incomplete
    // settings, with an empty name.
    const TWYXConnection* connection = master ? master->GetConnection() : nullptr;
    if (!connection || !connection->IsValid()) {
        log("Connection settings are not valid for modem " + (master ? master->GetName() : std::string()));
        return list;
    }
    // The connection is the master's in every entry; the address and name tell the modems apart.
    // The master itself is listed too.
    for (const auto& modem : network->GetModems())
        list.push_back({*connection, static_cast<uint16_t>(modem->GetAddress()), modem->GetName()});
    return list;
}

}  // namespace wyx
