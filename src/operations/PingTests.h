#pragma once
// What the connection tests window decides before it starts a test thread: the checks of the
// ping inputs, the master check, the poll lists built from a network and the polled WYX ID.
// Qt-free; every line meant for the window's log goes through the given log function.

#include <cstdint>
#include <functional>
#include <string>

#include "operations/MTestThread.h"

namespace wyx {

class TMNetwork;

using TPingLog = std::function<void(const std::string& line)>;

// The pages of the connection tests window.
enum TdPingPage : int {
    ppPing = 0,
    ppLocalStatus = 1,
    ppRadioConnections = 2,
};

// The choices of the polled WYX ID, in the order the window lists them.
enum TdPolledIdChoice : int {
    picSerialNumber = 0,
    picRssi = 1,
    picCombinedDiagnostics = 2,
};
// 0x928C, 0x106F, 0x108A; the combined diagnostics also for no choice.
uint16_t PolledIdOfChoice(int choice);

// The checks of the ping page's address and count texts, in order; the message of the first
// that fails, or the empty text. address receives the address when every check passed.
std::string CheckPingInputs(const std::string& addressText, const std::string& countText, uint16_t& address);

// A text of the ping page or the retry count as a number; fallback when it is none.
int32_t PingNumber(const std::string& text, int32_t fallback);

// The current local date and time as the log lines show it: "yyyy-mm-dd hh:mm:ss".
std::string PingLogDateTime();

// Checks that the network's connection reaches a modem, logging each step. Without a network or
// master: "Master modem not set", false and error as it was. On failure error holds the reason
// (appended to what it held) or, when it stayed empty, "Connection not ready for modem " + name.
bool ConnectMaster(TMNetwork* network, std::string& error, const TPingLog& log);

// The poll list of the network: with own connections the modems that have complete settings of
// their own (others are logged and left out); otherwise every modem through the master's
// connection (empty, with a log line, when that is incomplete).
TdModemConnectionInfoVector BuildPollList(TMNetwork* network, bool ownConnections, const TPingLog& log);

}  // namespace wyx
