// The modem list's texts.

#include "model/MModemListTexts.h"

#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"

namespace wyx {

// Builds display and export text from a network's modems and links, and the export reuses the
// single-modem functions for its firmware, connection and link cells. Nothing is kept between
// calls, so each text shows the state at that moment. Asking for firmware can create the property
// in the modem, which is why modems are passed non-const even though only text is wanted.
std::string ModemConnectionText(TMModem& modem)
{
    const TWYXConnection* connection = modem.GetConnection();
    return connection ? connection->GetDescription() : std::string();
}

std::string ModemFirmwareText(TMModem& modem)
{
    TMProperty* firmware = modem.GetProperty(kIdFirmware);
    return firmware ? firmware->GetValue() : std::string();
}

std::string ModemLinkNames(const TMNetwork& network, TMModem& modem, int direction, const std::string& separator,
                           bool trailing)
{
    std::string names;
    bool first = true;
    for (TMLink* link : network.GetLinksOfModem(modem.ObjectId, direction)) {
        // The modem asked about sits at one end of the link, so an incoming link is named by its
        // modem 1 and an outgoing one by its modem 2.
        TMModem* other = direction == ldIncoming ? link->GetModem1() : link->GetModem2();
        if (!other)
            continue;
        if (trailing) {
            names += other->GetName() + separator;
        } else {
            if (!first)
                names += separator;
            names += other->GetName();
        }
        // Cleared only after a name was written, so a skipped link at the start leaves no leading
        // separator.
        first = false;
    }
    return names;
}

std::string ModemListExportText(TMNetwork& network, const std::string& separator)
{
    static const char* const kHeader[] = {"Name",    "Model", "Serial",    "Firmware",       "Connection",
                                          "Address", "Terminals", "Role", "Incoming Links", "Outgoing Links"};
    std::string text;
    auto line = [&](std::initializer_list<std::string> fields) {
        bool first = true;
        for (const std::string& field : fields) {
            if (!first)
                text += separator;
            text += field;
            first = false;
        }
        text += "\r\n";
    };
    bool first = true;
    for (const char* field : kHeader) {
        if (!first)
            text += separator;
        text += field;
        first = false;
    }
    text += "\r\n";
    for (const auto& held : network.GetModems()) {
        TMModem& modem = *held;
        // Link names are joined with "; " whatever the field separator is, so links to A and B
        // share one cell, "A; B".
        line({modem.GetName(), modem.GetModel(), modem.GetSerial(), ModemFirmwareText(modem),
              ModemConnectionText(modem), std::to_string(static_cast<uint16_t>(modem.GetAddress())),
              modem.GetTerminalsText(3), modem.GetRoleText(), ModemLinkNames(network, modem, ldIncoming, "; ", false),
              ModemLinkNames(network, modem, ldOutgoing, "; ", false)});
    }
    return text;
}

}  // namespace wyx
