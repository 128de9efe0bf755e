// The document reader: a new system built element by element from a system file's document.

#include <optional>
#include <utility>

#include "files/MXMLHandler.h"
#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "foundation/HexEscape.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;
using XMLUtility::getSubnode;
using XMLUtility::getSubnodeText;
using XMLUtility::readBool;

void SetPosition(TWYXProgressTracker* progress, int position, const std::string& text)
{
    if (progress)
        progress->SetPosition(position, text);
}

// Loads a filter set from its escaped text. The text of a set without filters that is the
// set's own (a new object's) leaves nothing to load: most modems have no filters of their own.
void LoadFilterSet(TWYXFilterSet& set, const pugi::xml_node& node)
{
    const std::string text = XMLUtility::readEscaped(node, N::filterSet);
    if (set.GetCount() == 0 && text == set.ToXMLText())
        return;
    set.LoadFromXML(text);
}

// The connections of a network's modems mostly hold one text (the network's): each text is
// loaded once, and the modems after the first get a copy of the connection it gave.
struct TConnectionCache {
    std::string text;
    std::optional<TWYXConnection> loaded;
};

// Loads text into connection, which is still as constructed.
void LoadConnection(TWYXConnection& connection, std::string_view text, TConnectionCache* cache)
{
    if (cache && cache->loaded && cache->text == text) {
        connection = *cache->loaded;
        return;
    }
    connection.Load(text);
    if (cache) {
        cache->text = text;
        cache->loaded = connection;
    }
}

std::unique_ptr<TMModem> ReadModem(const pugi::xml_node& node, TMNetwork* network,
                                   TConnectionCache* connections);

// Children of a list container that are items: elements of exactly that name.
template <typename Fn>
void ForEachItem(const pugi::xml_node& container, const char* itemName, Fn&& fn)
{
    for (pugi::xml_node child = container.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::string_view(child.name()) == itemName)
            fn(child);
}

}  // namespace

XMLUtility::netlist MXMLHandler::parseNetworks(const pugi::xml_node& node,
                                               TWYXProgressTracker* progress)
{
    XMLUtility::netlist networks;
    ForEachItem(node, N::network,
                [&](const pugi::xml_node& item) { networks.push_back(parseNetwork(item, progress)); });
    return networks;
}

std::unique_ptr<TMNetwork> MXMLHandler::parseNetwork(const pugi::xml_node& node,
                                                     TWYXProgressTracker* progress)
{
    auto network = std::make_unique<TMNetwork>();
    network->TopologyType = getSubnodeText(node, N::topology);
    if (TMNetworkTopology* topology = network->GetTopology())
        TopologySettingsFromText(topology->Settings, getSubnodeText(node, N::topologySettings));

    network->ObjectId = getSubnodeText(node, N::id);
    network->SetNetID(getSubnodeText(node, N::netId));
    network->SetName(getSubnodeText(node, N::name));
    network->SetOnline(readBool(node, N::online));
    network->SetSettingsImported(readBool(node, N::settingsImported));
    network->SetNetIDSelected(readBool(node, N::netIdSelected));
    network->SetModemNumber(static_cast<int32_t>(XMLUtility::readUnsigned(node, N::modemNumber, 1)));
    network->SetIconSize(static_cast<int32_t>(XMLUtility::readUnsigned(node, N::iconSize, 1)));
    network->SetFrequency(getSubnodeText(node, N::frequency));
    LoadFilterSet(*network->GetFilterSet(), node);
    network->SetRedundantNetID(getSubnodeText(node, N::redundantNetId));
    network->SetSettingsShown(readBool(node, N::settingShown));
    network->BackgroundFilename = getSubnodeText(node, N::BackgroundFilename);
    network->BackgroundWidth = XMLUtility::readSigned(node, N::BackgroundWidth, 1024);
    network->BackgroundHeight = XMLUtility::readSigned(node, N::BackgroundHeight, 768);
    network->BackgroundAspectRatio = readBool(node, N::BackgroundAspectRatio);
    network->GetComm()->Load(getSubnodeText(node, N::connectionSettings));
    TConnectionCache connections;

    {
        const pugi::xml_node prototype = getSubnode(getSubnode(node, N::prototypeModem), N::modem);
        std::unique_ptr<TMModem> read = ReadModem(prototype, network.get(), &connections);
        network->SetPrototype(read.get());
    }

    const pugi::xml_node modems = getSubnode(node, N::modems);
    int count = 0;
    for (pugi::xml_node child = modems.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element || child.type() == pugi::node_comment)
            ++count;
    if (progress)
        progress->SetMax(count);
    const std::string prefix = "Processing - Net:" + network->GetName() + " Modem:";
    int index = 0;
    for (pugi::xml_node child = modems.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element && child.type() != pugi::node_comment)
            continue;
        if (child.type() == pugi::node_element && std::string_view(child.name()) == N::modem) {
            std::unique_ptr<TMModem> modem = ReadModem(child, network.get(), &connections);
            SetPosition(progress, index, prefix + modem->GetName());
            network->AddModem(std::move(modem));
        }
        ++index;
    }

    if (TMModem* master = network->FindModem(getSubnodeText(node, N::masterId)))
        network->SetMaster(master);

    ForEachItem(getSubnode(node, N::links), N::link, [&](const pugi::xml_node& item) {
        network->AddLink(parseLink(item, network.get()));
    });
    network->SetRoutingChanged(false);
    network->SetModified(false);
    return network;
}

std::unique_ptr<TMModem> MXMLHandler::parseModem(const pugi::xml_node& node, TMNetwork* network)
{
    return ReadModem(node, network, nullptr);
}

namespace {

std::unique_ptr<TMModem> ReadModem(const pugi::xml_node& node, TMNetwork* network,
                                   TConnectionCache* connections)
{
    auto modem = std::make_unique<TMModem>(network);
    modem->SetNotifyEnabled(false);
    modem->ObjectId = getSubnodeText(node, N::id);
    // "name", "model" and "serial" repeat values of the modem's properties for other readers of
    // the file: the property list read below replaces every property, so they are not applied.
    modem->SetRoleText(getSubnodeText(node, N::role));
    modem->SetX(XMLUtility::readSigned(node, N::coordX, -1));
    modem->SetY(XMLUtility::readSigned(node, N::coordY, -1));
    modem->SyncState = XMLUtility::readSigned(node, N::syncState, 0);
    modem->SetLastSync(XMLUtility::readStamp(node, N::lastSync));
    modem->SetSyncNeeded(readBool(node, N::needsSync));
    LoadFilterSet(*modem->GetFilterSet(), node);
    modem->SetSettingsUnchanged(readBool(node, N::settingShown));
    modem->SetBroadcastTerminalAddress(XMLUtility::readUnsigned(node, N::broadcastTerminalAddress, 0));
    modem->SetBroadcastRoute(readBool(node, N::broadcastRoute));
    LoadConnection(modem->Connection, node.child(N::connectionSettings).text().get(), connections);

    ForEachItem(getSubnode(node, N::terminalList), N::terminal, [&](const pugi::xml_node& item) {
        modem->AddTerminal(XMLUtility::strictUnsigned(item.text().get(), N::terminal));
    });

    // The properties read replace the modem's: taken over as they are rather than copied, one
    // per WYX ID (a later one of the same ID wins), none for ID 0.
    TMPropertyCollection& properties = modem->Properties;
    properties.Clear();
    ForEachItem(getSubnode(node, N::propertyList), N::property, [&](const pugi::xml_node& item) {
        std::unique_ptr<TMProperty> property = MXMLHandler::parseProperty(item);
        const WyxId id = property->GetWyxId();
        if (id == 0)
            return;
        property->SetParent(modem.get());
        properties.Properties.erase(id);
        properties.Add(std::move(property));
    });

    modem->SetModified(false);
    modem->SetNotifyEnabled(true);
    return modem;
}

}  // namespace

std::unique_ptr<TMProperty> MXMLHandler::parseProperty(const pugi::xml_node& node)
{
    auto property = std::make_unique<TMProperty>();
    property->ObjectId = getSubnodeText(node, N::id);
    property->Parameter.SetID(XMLUtility::readWyxId(node, N::wyxId));
    // What SetValue, SetSyncNeeded and SetSaveNeeded(false) leave, without their repeated
    // conversions of the value: the value set when it differs, no save needed, the undo value
    // is the value.
    const std::string value = getSubnodeText(node, N::value);
    if (value != property->GetValue())
        property->Parameter.SetValue(value);
    property->SetSyncNeeded(readBool(node, N::needsSync));
    property->LastSeen = XMLUtility::readStamp(node, N::lastSeen);
    property->ReceivedCount = XMLUtility::strictSigned(getSubnodeText(node, N::receivedCount), N::receivedCount);
    property->SaveNeeded = 0;
    property->UndoValue = property->GetValue();
    return property;
}

std::unique_ptr<TMLink> MXMLHandler::parseLink(const pugi::xml_node& node, TMNetwork* network)
{
    auto link = std::make_unique<TMLink>(network);
    link->ObjectId = getSubnodeText(node, N::id);
    link->Modem1 = getSubnodeText(node, N::modem1Id);
    link->Modem2 = getSubnodeText(node, N::modem2Id);
    link->LabelProperty = getSubnodeText(node, N::labelPropertyId);
    return link;
}

}  // namespace wyx
