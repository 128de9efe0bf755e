#pragma once
// Finding which modem of a network is attached to the PC's port, by its serial number, and
// binding a modem's settings to its hardware before an operation over the air.

#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace wyx {

class TMModem;
class TMNetwork;
class TWYXCommModule;

// Ends a command that would reach a modem for a network's default modem settings.
class EDefaultSettingsAreNoModem : public Exception {
public:
    EDefaultSettingsAreNoModem();
};

// The comm module through which an operation reaches the modem: its network's, which
// TWYXOperations switches to the modem's own connection where it has one. Every operation on one
// modem takes its module here. The network's default modem settings (its prototype) are a
// template for new modems, not a modem: for them this raises EDefaultSettingsAreNoModem, so that
// no command, however it was started, reads from or writes to the modem that would answer in
// their place. A modem outside a network, or a network without a module, raises Exception.
TWYXCommModule& ModemComm(const TMModem& modem);

// The object ID of the network's modem that is attached to its port. An empty serial is read
// from the attached modem; a serial that no modem has goes to the "Unknown Modem Found"
// dialog, which binds it to a picked modem or adds a new one. Every failure and cancel is shown
// in the progress window and gives the result found so far (empty unless a modem was found).
std::string DetectModem(TMNetwork& network, const std::string& serial);

// The address to reach the modem at for the operation that follows: 0 for the attached modem,
// else its radio address. Asks the person to bind the attached hardware to a modem that has no
// serial number yet, or whether to work over the air. Every cancel and refusal throws Exception
// with its message (the default modem settings are refused before anything is asked); a failure
// to reach the attached modem reaches the caller unchanged.
uint16_t AssociateModemHardware(TMNetwork& network, TMModem* modem);

}  // namespace wyx
