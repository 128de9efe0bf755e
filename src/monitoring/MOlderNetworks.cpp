// The networks of a system file of the older format, read straight into the monitor's tables:
// networks with their masters and redundancy, modems with their addresses and map positions, and
// the radio links.

#include "foundation/QVXMLNode.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "monitoring/MMonitor.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

WyxId ParseWyxId(const std::string& text)
{
    try {
        return StringToWyxId(text);
    } catch (const EConvertError&) {
        return 0;  // a text that is no ID matches none
    }
}

// The value of the modem's first property with the ID under its "Properties"; false when it has
// no such property.
bool FindProperty(TQVXMLNode* modem, WyxId id, std::string& value)
{
    TQVXMLNode* properties = modem->GetChildByName("Properties", 0);
    if (!properties)
        return false;
    for (uint32_t i = 0; i < properties->GetChildCount(); ++i) {
        TQVXMLNode* property = properties->GetChild(i);
        if (property->Name == "Property" && ParseWyxId(property->GetAttributeValue("WYXID", "")) == id) {
            value = property->GetAttributeValue("Value", "");
            return true;
        }
    }
    return false;
}

// The value of the modem's first property with the ID; empty when none.
std::string PropertyOf(TQVXMLNode* modem, WyxId id)
{
    std::string value;
    FindProperty(modem, id, value);
    return value;
}

uint16_t Address(const std::string& text)
{
    return static_cast<uint16_t>(StrToIntDef(text, 0));
}

}  // namespace

std::string GetModemPropertyValue(TQVXMLNode* network, const std::string& modemId, WyxId id)
{
    std::string result;
    for (uint32_t i = 0; i < network->GetChildCount(); ++i) {
        TQVXMLNode* modem = network->GetChild(i);
        if (modem->Name != "Modem" || modem->GetAttributeValue("ID", "") != modemId)
            continue;
        // Of several entries of the modem the last that has the property decides, even with an
        // empty value: it is the entry the modem tables keep.
        std::string value;
        if (FindProperty(modem, id, value))
            result = value;
    }
    return result;
}

void TMMonitor::LoadOldFormatNetworks(TQVXMLNode* system)
{
    for (uint32_t n = 0; n < system->GetChildCount(); ++n) {
        TQVXMLNode* network = system->GetChild(n);
        if (network->Name != "Network")
            continue;
        const std::string master = network->GetAttributeValue("Master", "");
        const std::string netId = network->GetAttributeValue("NetID", "UNKNOWN NETID");
        const std::string id = network->GetAttributeValue("ID", "");
        const std::string name = network->GetAttributeValue("Name", "");
        const std::string redundant = network->GetAttributeValue("RedundantNetID", "");
        const std::string masterPort = network->GetAttributeValue("MasterPort", "");
        if (!redundant.empty()) {
            std::string partnerPort;
            for (uint32_t k = 0; k < system->GetChildCount(); ++k) {
                TQVXMLNode* other = system->GetChild(k);
                if (other->GetAttributeValue("ID", "") == redundant) {
                    partnerPort = other->GetAttributeValue("MasterPort", "");
                    break;
                }
            }
            RedundantMasterPorts[masterPort] = partnerPort;
        }
        MasterIDs.push_back(master);
        NetworkIDs.push_back(id);
        NetworkNames.push_back(name);
        const std::string masterAddress = GetModemPropertyValue(network, master, kIdModemAddress);
        if (masterAddress.empty())
            throw Exception("Master modem not found in file. Use ZORVA WYX PC Setup to assign a master modem.");

        for (uint32_t m = 0; m < network->GetChildCount(); ++m) {
            TQVXMLNode* child = network->GetChild(m);
            if (child->Name == "Link") {
                Links.emplace_back(child->GetAttributeValue("Modem1", ""), child->GetAttributeValue("Modem2", ""));
                continue;
            }
            if (child->Name != "Modem")
                continue;
            TMMTinyModem modem;
            modem.Name = child->GetAttributeValue("Name", "");
            modem.ID = child->GetAttributeValue("ID", "");
            modem.X = StrToIntDef(child->GetAttributeValue("X", "0"), 0);
            modem.Y = StrToIntDef(child->GetAttributeValue("Y", "0"), 0);
            modem.NetID = netId;
            modem.NetworkID = id;
            modem.NetworkName = name;
            modem.MasterAddress = Address(masterAddress);
            const std::string address = PropertyOf(child, kIdModemAddress);
            modem.Address = Address(address.empty() ? "0" : address);
            ModemsByID[modem.ID] = modem;
            ModemsByNetworkAddress[{id, modem.Address}] = modem;
        }
    }
}

}  // namespace wyx
