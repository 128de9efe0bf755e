#pragma once
// Finding which modem of a network is attached to the PC's port, by its serial number, and
// binding a modem's settings to its hardware before an operation over the air.

#include <cstdint>
#include <string>

namespace wyx {

class TMModem;
class TMNetwork;

// The object ID of the network's modem that is attached to its port. An empty serial is read
// from the attached modem; a serial that no modem has goes to the "Unknown Modem Found"
// dialog, which binds it to a picked modem or adds a new one. Every failure and cancel is shown
// in the progress window and gives the result found so far (empty unless a modem was found).
std::string DetectModem(TMNetwork& network, const std::string& serial);

// The address to reach the modem at for the operation that follows: 0 for the attached modem,
// else its radio address. Asks the person to bind the attached hardware to a modem that has no
// serial number yet, or whether to work over the air. Every cancel and refusal throws Exception
// with its message; a failure to reach the attached modem reaches the caller unchanged.
uint16_t AssociateModemHardware(TMNetwork& network, TMModem* modem);

}  // namespace wyx
