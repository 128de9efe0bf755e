#pragma once
// The set-up operations on the modem attached to the PC and on modems over the air: checking a
// connection, editing connection settings in the connection dialog, adding the attached modem to
// a network and synchronising a modem with its settings in the model. GUI thread only; they ask
// and tell the person through the dialog services and show progress in the progress window.

#include <cstdint>
#include <string>
#include <vector>

#include "model/MServices.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TMModem;
class TMNetwork;
class TMProgress;
class TMProperty;
class TWYXConnection;
class TWYXProgressTracker;

// ---- connection checks ----

// True when a modem answers on the network's connection, or when the person confirmed the
// connection dialog that a failure opens.
bool CheckNetworkConnection(TMNetwork* network);
// True when a modem answers; shows nothing and appends what failed to report.
bool TestNetworkConnection(TMNetwork* network, std::string& report);
// True when the modem answers on the connection it uses, or the person confirmed the dialog.
// The network's default modem settings raise EDefaultSettingsAreNoModem (ModemDetection.h).
bool CheckModemConnection(TMModem* modem);
// The connection dialog on the network's settings; true on OK.
bool EditNetworkConnection(TMNetwork* network);
// The connection dialog on the connection the modem uses (the network's or its own); true on OK.
bool EditModemConnection(TMModem* modem);

// The connection's settings as one text for a debug or trace line: the stored form's lines with
// the password replaced by a mask (never the password, nor its sealed form).
std::string ConnectionLogText(const TWYXConnection& connection);

// ---- adding the attached modem ----

// Adds the modem attached to the network's connection; null when nothing was added (also after
// the copy of a modem whose serial number the network has already).
TMModem* AddModemUsingHardware(TMNetwork* network, bool skipPrompt);

// Puts the hardware attached to the modem's network connection in place of the modem: the modem
// keeps its place, name, settings and links and takes the new serial number, after the person
// confirmed and the hardware passed the compatibility check (or the person accepted the
// conflicts); then offers to synchronise. The serial number is looked for among the modems of
// searchNetwork (the modem's own network when null). Transport failures reach the caller; the
// network's default modem settings raise EDefaultSettingsAreNoModem before anything is asked.
void ReplaceModemHardware(TMModem* modem, TMNetwork* searchNetwork);

// ---- network frequency change ----

// Moves the network's modems to a new frequency through the master attached to the PC: the
// master broadcasts the new frequency and the radio restart three times, following each time;
// its address and route settings are put back and saved however the run ends once they were
// changed. The network's frequency in the model is left as it is. A null network does nothing.
void ChangeNetworkFrequency(TMNetwork* network);

// ---- synchronisation ----

// What one synchronisation did with the pending settings, in the order they were visited.
struct TSyncReport {
    std::vector<std::string> Problems;
    std::vector<std::string> Sent;         // display texts of the values the modem took or echoed
    std::vector<std::string> Unconfirmed;  // display texts of values sent out that no answer confirmed
    std::vector<std::string> NotSent;      // display texts of values not sent after a failure
    bool ValuesSent = false;
    bool KeySent = false;
    bool Unsupported = false;
    bool Aborted = false;  // the send loop ended early: the connection failed or the modem fell silent
    bool Saved = false;    // the save into non-volatile memory was verified
};

// Reads, merges, sends and saves; reports its own failures (transport failures of the read and
// merge reach the caller). The report, when given, receives what was done.
void SynchronizeModem(TMModem* modem, TSyncReport* report = nullptr);
bool ConfirmSynchronize(TMModem* modem, uint16_t address, bool& fullRead);
void ProcessReceivedValues(TMModem* modem, const TdWYXValues& received, TMProgress& progress);
// Empty when the modem took the value as sent; otherwise the problem line. Key values never
// appear in the line. A time-out (NoResponseException) and a lost connection (no server, a broken
// connection) propagate: the caller decides whether the run goes on.
std::string SendChangedValue(TMModem* modem, uint16_t address, TMProperty* property);
bool IsConnectionPortSetting(TMModem* modem, uint16_t id);
bool IsProgrammingConnection(TMModem* modem);
bool FixProblematicSettings(TMModem* modem, uint16_t address, const TdWYXValues& ids, TMProgress& progress);
std::string SaveSettingsToNvm(TMModem* modem, uint16_t address, bool valuesSent, TMProgress& progress,
                              bool* saved = nullptr);

// Problem lines of the send loop.
constexpr const char* kPortNoticeLine1 = "Cannot change port settings because modem is connected through the port!";
constexpr const char* kPortNoticeLine2 =
    "Please use a KIRD-5T connector in programming mode or radio connection and Synchronize again";

// The network operations as the model reaches them (TMServices::Operations).
class TSetupOperations : public INetworkOperations {
public:
    TMModem* AddModemUsingHardware(TMNetwork* network, bool ask) override;
    void SynchronizeModem(TMModem* modem) override;
    bool CheckModemConnection(TMModem* modem) override;
    bool EditModemConnection(TMModem* modem) override;
    bool EditNetworkConnection(TMNetwork* network) override;
};

}  // namespace wyx
