#pragma once
// The modem page's commands, without windows: reading and sending chosen values, sending one
// command value, changing the modem's address, reset, factory restore, synchronisation and the
// import of a network's default settings. They ask and tell the person through the message
// interface, show progress in the progress window, and hold the network's comm module for
// their length only.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "protocol/WYXValue.h"

namespace wyx {

class TMModem;
class TMNetwork;
struct TMPropertyInfo;

// The notice window: a caption, a notice text and a details text.
using TNoticeFunction =
    std::function<void(const std::string& caption, const std::string& notice, const std::string& details)>;

namespace modemtexts {
constexpr const char* kSelectValueFirst = "Please select a value first.";
constexpr const char* kReadOnlyUnselected = "Selected Read-Only properties have been unselected and will not be sent";
constexpr const char* kSuccess =
    "Success. To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem";
constexpr const char* kNothingSent = "No values were sent.";
constexpr const char* kAboveAccessLevel = "These selected settings are above your access level and were not sent:";
constexpr const char* kNoticeCaption = "Notice";
constexpr const char* kNoticeText =
    "The modem did not accept some of the settings.\r\nThe problematic settings are listed below.\r\n"
    "The modem model does not support the values chosen for these settings.\r\n"
    "Current values will be downloaded from the modem.";
constexpr const char* kProblemsFixed = "Problematic settings were fixed by downloading them from the modem.";
constexpr const char* kMakePermanent =
    "To make changes permanent, you\r\nneed to use the Save User Settings Command on this modem";
constexpr const char* kIllegalAddress = "Illegal address entered";
constexpr const char* kChooseCommand = "Please choose a command first.";
constexpr const char* kNoSynchronization = "Synchronization is not available in this program.";
constexpr const char* kDefaultSettingsAreNoModem =
    "The default modem settings are a template for new modems, not a modem: nothing is read from or "
    "sent to a modem for them.";
}  // namespace modemtexts

// What "Send Selected" did, row by row.
struct TSendSelectedReport {
    bool Started = false;                       // the connection was there and sending began
    TdWYXValues Sent;                           // accepted by the modem
    TdWYXValues Problems;                       // refused, or failed in the exchange
    std::vector<std::string> ReadOnlySkipped;   // names of read-only rows, unselected
    std::vector<std::string> AccessSkipped;     // names of rows above the access level
};

// Every command below that reads from or writes to a modem takes the modem's comm module through
// ModemComm (ModemDetection.h) before it asks anything, and so refuses the network's default modem
// settings (its prototype) with EDefaultSettingsAreNoModem: the attached modem would answer.

// The connection check of the program's network operations; false for a modem without a
// network or a network without a comm module.
bool ConfirmModemConnection(TMModem* modem);

// Reads the listed IDs from the modem and stores them as received values, under a progress
// window. A failing check or hardware binding stops quietly (reported already, or shown in an
// information box); a failing read ends the loop and raises.
void ReadModemValues(TMNetwork& network, TMModem& modem, const TdWYXValues& list, const std::string& caption);
// "Get Selected": the list of (value, ID) of the selected rows.
void GetSelectedValues(TMNetwork& network, TMModem& modem, const TdWYXValues& list);

// "Send Selected": unselects read-only rows, sends the selected values within the access level,
// reports refused values in the notice and reads them back, and says which rows it skipped. It
// claims success only when something was sent.
TSendSelectedReport SendSelectedValues(TMNetwork& network, TMModem& modem, std::deque<TMPropertyInfo>& rows,
                                       int accessLevel, const TNoticeFunction& notice);

// "Send Command": the named property's ID with the argument text; returns the modem's answer.
std::string SendModemCommand(TMNetwork& network, TMModem& modem, const std::string& commandName,
                             const std::string& argument);

// Whether the modem's answer to a new address confirms it: the same number, however written
// ("0012" confirms 12).
bool IsAddressEcho(const std::string& reply, int address);

// "Change Address": asks for the new address, and on request sends it to the modem at its old
// address. The modem's echo is compared as a number. refresh redraws the page.
void ChangeModemAddress(TMModem& modem, const std::function<void()>& refresh);

// "Reset Modem" and "Restore factory settings", each after a confirmation; a reset ends in a
// time-out, which counts as done.
void ResetModem(TMNetwork& network, TMModem& modem, const std::function<void()>& refresh);
void RestoreFactorySettings(TMNetwork& network, TMModem& modem, const std::function<void()>& refresh);

// Synchronisation through the program's network operations.
void SynchronizeModemNow(TMModem& modem);

// The prototype's import: from a modem of the network (copies its properties), or from the
// modem on the network's port (reads all its values). FinishImport empties the prototype's name
// and serial number and marks the network's settings as imported, whatever happened before.
void ImportFromModem(TMModem& prototype, const TMModem& source);
void ImportFromPort(TMNetwork& network, TMModem& prototype);
void FinishImport(TMNetwork& network, TMModem& prototype);

}  // namespace wyx
