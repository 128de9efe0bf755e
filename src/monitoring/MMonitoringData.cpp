/*
 * Unpacks a system file, parses its XML and fills one WYXMonitoringData in a single walk over the
 * networks, followed by a short second pass for redundancy. The second pass has to wait until
 * every network has been read, because a network can name a redundant partner that stands later in
 * the file. Errors leave as exceptions, and the half-filled result is then destroyed, so a caller
 * gets a complete object or none.
 */
#include "monitoring/MMonitoringData.h"

#include <pugixml.hpp>

#include "files/MXMLHandler.h"
#include "files/XMLUtility.h"
#include "platform/Convert.h"
#include "protocol/WYXConnection.h"

namespace wyx {

namespace {

using XMLUtility::getSubnode;
using XMLUtility::getSubnodeText;

// What the reader keeps of one network element while it reads the file.
struct tempNetInfo {
    std::string ID;
    std::string Name;
    std::string MasterID;
    std::string NetID;
    std::string RedundantNetID;
    uint16_t MasterAddress = 0;
    netBackgroundSettings Background;
};

// Text that is not an integer counts as 0 and the load goes on: a background width of "abc" gives
// 0.
int32_t LenientInt(const pugi::xml_node& parent, const char* name)
{
    return StrToIntDef(getSubnodeText(parent, name), 0);
}

// A number the modem record needs: missing or not an integer fails the whole load.
int32_t StrictInt(const pugi::xml_node& parent, const char* name)
{
    return XMLUtility::strictSigned(getSubnodeText(parent, name), name);
}

void parseNetworks(WYXMonitoringData& data, const pugi::xml_node& networks)
{
    std::vector<tempNetInfo> infos;
    std::map<std::string, std::string> descriptions;  // network ID -> connection description
    for (const pugi::xml_node& node : networks.children()) {
        // Added before the node check, so a skipped child leaves an empty entry; its empty
        // RedundantNetID keeps it out of the last loop.
        infos.emplace_back();
        if (node.type() != pugi::node_element || std::string_view(node.name()) != "network")
            continue;
        // Valid only until the next emplace_back, which may move the vector's elements.
        tempNetInfo& t = infos.back();
        t.ID = getSubnodeText(node, "id");
        // This push and the three below run once per network without a condition between them,
        // which keeps the four lists on the same index.
        data.NetworkIDs.push_back(t.ID);
        t.Name = getSubnodeText(node, "name");
        data.NetworkNames.push_back(t.Name);
        t.Background.FileName = getSubnodeText(node, "BackgroundFilename");
        t.Background.Width = LenientInt(node, "BackgroundWidth");
        t.Background.Height = LenientInt(node, "BackgroundHeight");
        data.MapBackgrounds.push_back(t.Background);
        t.MasterID = getSubnodeText(node, "masterId");
        data.MasterIDs.push_back(t.MasterID);
        t.NetID = getSubnodeText(node, "netId");
        t.RedundantNetID = getSubnodeText(node, "redundantNetId");
        TWYXConnection connection;
        connection.Load(getSubnodeText(node, "connectionSettings"));
        // With a repeated network ID the first description stays, since emplace does not
        // overwrite.
        descriptions.emplace(t.ID, connection.GetDescription());
        t.MasterAddress = static_cast<uint16_t>(LenientInt(node, "MasterAddress"));

        const pugi::xml_node modems = getSubnode(node, "modems");
        for (const pugi::xml_node& m : modems.children("modem")) {
            TMMTinyModem modem;
            modem.ID = getSubnodeText(m, "id");
            modem.Name = getSubnodeText(m, "name");
            modem.X = StrictInt(m, "coordX");
            modem.Y = StrictInt(m, "coordY");
            modem.Address = static_cast<uint16_t>(StrictInt(m, "Address"));
            modem.MasterAddress = t.MasterAddress;
            modem.NetID = t.NetID;
            modem.NetworkID = t.ID;
            modem.NetworkName = t.Name;
            // Assignment overwrites, so of two modems with the same ID the later one remains, even
            // across networks.
            data.ModemsByID[modem.ID] = modem;
            data.ModemsByNetworkAddress[{t.ID, modem.Address}] = modem;
        }
        const pugi::xml_node links = getSubnode(node, "links");
        for (const pugi::xml_node& l : links.children("link"))
            data.Links.emplace_back(getSubnodeText(l, "modem1Id"), getSubnodeText(l, "modem2Id"));
    }
    // An ID that no network has gives an empty description, not an error.
    auto description = [&](const std::string& id) {
        const auto it = descriptions.find(id);
        return it == descriptions.end() ? std::string() : it->second;
    };
    // The redundant network is looked up by its ID, not by its NetID. Networks that share a
    // description share one entry, and the last one sets its value.
    for (const tempNetInfo& t : infos)
        if (!t.RedundantNetID.empty())
            data.RedundantMasterPorts[description(t.ID)] = description(t.RedundantNetID);
}

}  // namespace

namespace WYXMonitoring {

std::unique_ptr<WYXMonitoringData> parseMonitoringData(std::string_view text)
{
    // Owns the tree; the nodes below are only handles into it, so it must outlive their use.
    pugi::xml_document document;
    XMLUtility::parseDocument(document, text);
    const pugi::xml_node root = document.document_element();
    if (!root)
        throw Exception("XMLUtility::getSubnode() - Missing node system");
    const pugi::xml_node system = getSubnode(root, "system");
    const pugi::xml_node settings = getSubnode(system, "monitoringSettings");
    auto data = std::make_unique<WYXMonitoringData>();
    data->Settings = MXMLHandler::parseMonitoringSettings(settings);
    parseNetworks(*data, getSubnode(system, "networks"));
    return data;
}

std::unique_ptr<WYXMonitoringData> readMonitoringFile(const std::string& fileName)
{
    return parseMonitoringData(XMLUtility::readProtectedFile(fileName));
}

}  // namespace WYXMonitoring

}  // namespace wyx
