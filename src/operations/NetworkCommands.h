#pragma once
// Network-wide commands over the air that the main window starts: refreshing the firmware
// information of every modem of a network.

namespace wyx {

class TMNetwork;

// Asks first; then reads the firmware version of each modem of the network from its address
// over the network's connection and stores what was read. A modem that does not answer is
// reported at the end (name, address and error) and the others are still read. Raises when the
// connection cannot be opened.
void RefreshModemInfos(TMNetwork& network);

}  // namespace wyx
