#pragma once
// The texts of a network's modem list: what the list page shows for each modem and the text the
// modem list export hands to the clipboard (a header line and one line per modem).

#include <string>

namespace wyx {

class TMModem;
class TMNetwork;

// Description of the connection the modem uses: its own in connection mode 1, else the
// network's; empty for a modem without a network.
std::string ModemConnectionText(TMModem& modem);
// The modem's firmware version text (the property is created when missing).
std::string ModemFirmwareText(TMModem& modem);
// Names of the other ends of the modem's links in one direction (ldIncoming or ldOutgoing), in
// link order. With trailing set each name is followed by the separator, else the names are
// joined by it. Links whose other end is gone are left out.
std::string ModemLinkNames(const TMNetwork& network, TMModem& modem, int direction, const std::string& separator,
                           bool trailing);
// The export: "Name", "Model", "Serial", "Firmware", "Connection", "Address", "Terminals", "Role",
// "Incoming Links", "Outgoing Links", then one line per modem in network order; every line ends
// with CR LF; fields are joined by the separator without quoting.
std::string ModemListExportText(TMNetwork& network, const std::string& separator);

}  // namespace wyx
