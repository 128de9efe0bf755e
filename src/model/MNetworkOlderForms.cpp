// A network's element of the older XML system file and its section of a version-1.0 file.

#include <string>

#include "foundation/DebugLog.h"
#include "foundation/HexEscape.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "model/MNetwork.h"
#include "model/MOlderForms.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace wyx {

namespace {

// Writes a network to an XML node, reads it back, and reads one from the sections of an ini file.
// Both loaders take the network's own values first, then the prototype and the modems, and look up
// the master only when the modems are in the list. Both end by clearing the modified state. A flag
// counts as set only when its text reads as a number above 0, so a missing one is false.
bool ReadFlag(const TQVXMLNode& node, const char* name)
{
    int32_t read = 0;
    return ReadOlderInt(node.GetAttributeValue(name, ""), read) && read > 0;
}

// A count written unsigned: read back unsigned, the default when it is no number.
int32_t ReadCount(const TQVXMLNode& node, const char* name, int32_t def)
{
    uint32_t read = 0;
    return ReadOlderWord(node.GetAttributeValue(name, ""), read) ? static_cast<int32_t>(read) : def;
}

// The counts are held signed but written unsigned, to match ReadCount: -1 is written as
// 4294967295, and the cast there turns that into -1 again.
std::string UnsignedText(int32_t value) { return std::to_string(static_cast<uint32_t>(value)); }

}  // namespace

void TMNetwork::SaveToWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    // Writing comes first, so that an exception on the way leaves the network unmarked. WriteWQX
    // called alone does not mark it saved either.
    WriteWQX(node);
    MarkWQXSaved();
}

void TMNetwork::MarkWQXSaved()
{
    Comm->MarkSaved();
    Prototype->MarkWQXSaved();
    for (auto& modem : Modems)
        modem->MarkWQXSaved();
    // The network's own state is cleared last, after its connection, prototype and modems have
    // been marked.
    SetModified(false);
}

void TMNetwork::WriteWQX(TQVXMLNode* node)
{
    if (!node)
        return;
    node->AddAttribute("ID", ObjectId);
    node->AddAttribute("NetID", GetNetID());
    node->AddAttribute("Name", Name);
    node->AddAttribute("Online", FlagText(IsOnline()));
    node->AddAttribute("SettingsImported", FlagText(SettingsImported));
    node->AddAttribute("NetIDSelected", FlagText(NetIDSelected));
    node->AddAttribute("ModemNumber", UnsignedText(ModemNumber));
    node->AddAttribute("IconSize", UnsignedText(IconSize));
    node->AddAttribute("Frequency", GetFrequency());
    node->AddAttribute("OnlineModeTimeout", UnsignedText(Comm->OnlineTimeout));
    // The filter set is itself XML text, so it is escaped to fit into one attribute; both loaders
    // undo this with UnescapeHexString before parsing it.
    node->AddAttribute("FilterSet", EscapeBytes(FilterSet->ToXMLText(), emAllBytes));
    node->AddAttribute("SettingsShown", FlagText(SettingsShown));
    node->AddAttribute("RedundantNetID", RedundantNetID);
    node->AddAttribute("MasterPort", Comm->GetDescription());
    // Stored by ID, and left out when there is no master.
    if (TMModem* master = GetMaster())
        node->AddAttribute("Master", master->ObjectId);
    // The connection is read back from this text; LoadFromWQX does not use MasterPort.
    node->AddAttribute("Type", Comm->ToText());

    Prototype->WriteWQX(node->AddChild("Prototype"));
    for (auto& modem : Modems)
        modem->WriteWQX(node->AddChild("Modem"));
    for (auto& link : Links)
        link->SaveToWQX(node->AddChild("Link"));
}

void TMNetwork::LoadFromWQX(TQVXMLNode* node)
{
    TWYXDummyProgress progress;
    LoadFromWQX(node, &progress);
}

void TMNetwork::LoadFromWQX(TQVXMLNode* node, TWYXProgressTracker* progress)
{
    if (!node)
        return;
    TWYXDummyProgress noProgress;
    // The dummy stands in for a null tracker, so the loop below can step without testing.
    if (!progress)
        progress = &noProgress;
    DebugLog("inside TMNetwork::LoadFromWQX()");
    // A missing ID, NetID or Name keeps the present value, as does IconSize, while ModemNumber
    // falls back to 1.
    ObjectId = node->GetAttributeValue("ID", ObjectId);
    DebugLog("inside TMNetwork::LoadFromWQX(): SetNetID");
    SetNetID(node->GetAttributeValue("NetID", GetNetID()));

    Name = node->GetAttributeValue("Name", Name);
    SetOnline(ReadFlag(*node, "Online"));
    SettingsImported = ReadFlag(*node, "SettingsImported");
    SetNetIDSelected(ReadFlag(*node, "NetIDSelected"));
    SettingsShown = ReadFlag(*node, "SettingsShown");
    SetRedundantNetID(node->GetAttributeValue("RedundantNetID", RedundantNetID));
    ModemNumber = ReadCount(*node, "ModemNumber", 1);
    IconSize = ReadCount(*node, "IconSize", IconSize);

    DebugLog("inside TMNetwork::LoadFromWQX(): FilterSet->LoadFromXML()");
    FilterSet->LoadFromXML(UnescapeHexString(node->GetAttributeValue("FilterSet", "")));

    DebugLog("inside TMNetwork::LoadFromWQX(): Comm->Connection.SetSettings()");
    // Without a Type attribute the connection keeps the settings it has.
    if (const TXMLAttribute* type = node->GetAttributeByName("Type"))
        Comm->Load(type->Value);
    // A network's own connection always addresses its modems; the settings as they stand then
    // count as loaded, so that a network just read is not modified.
    Comm->ConnectionMode = cmThroughNetwork;
    Comm->Save();

    // Children are taken in document order, and those with other names are ignored.
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) {
        TQVXMLNode* child = node->GetChild(i);
        if (!child)
            continue;
        if (child->Name == "Prototype") {
            Prototype->LoadFromWQX(child);
            // Set after the load, so that a mode read from the element does not stay in force.
            Prototype->SetConnectionMode(cmThroughNetwork);
        } else if (child->Name == "Modem") {
            // AddNewModem only adds, so no modem becomes master on the way; the Master attribute
            // decides that after the loop.
            AddNewModem()->LoadFromWQX(child);
            progress->Step("Loading modems");
        } else if (child->Name == "Link") {
            // The link is added empty and then filled. It does not pass CheckNewLink: links are
            // taken as the file has them.
            CreateLink()->LoadFromWQX(child);
        }
    }

    SetMasterQuiet(FindModem(node->GetAttributeValue("Master", "")));
    SetFrequency(node->GetAttributeValue("Frequency", GetFrequency()));
    // Comes last, so that the setters and additions above do not leave a freshly read network
    // marked as modified.
    SetModified(false);
}

void TMNetwork::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    // The section is named either by a network's object ID, which then becomes this network's ID,
    // or by the fixed name, in which case the present ID stays.
    const bool namedById = IsObjectIdOfType(section, otNetwork);
    if (!namedById && section != kIniNetworkSection)
        throw Exception(kInvalidFileText);

    // Every modem section that the network names is checked first, so that a file naming one
    // wrongly leaves the network as it was.
    const std::string prototype = ini.ReadString(section, "Prototype", "");
    TStringList modems, links;
    modems.SetCommaText(ini.ReadString(section, "Modems", ""));
    links.SetCommaText(ini.ReadString(section, "Links", ""));
    if (!prototype.empty() && !IsModemSectionName(prototype))
        throw Exception(kInvalidFileText);
    for (const std::string& name : modems.Items())
        if (!IsModemSectionName(name))
            throw Exception(kInvalidFileText);

    if (namedById)
        ObjectId = section;
    // A version-1.0 network is named after its network ID.
    SetNetID(ini.ReadString(section, "NetID", ""));
    SetName(GetNetID());
    SetOnline(ini.ReadBool(section, "Online", false));
    ModemNumber = ini.ReadInteger(section, "ModemNumber", 1);
    SetIconSize(ini.ReadInteger(section, "IconSize", 1));
    SetFrequency(ini.ReadString(section, "Frequency", "0"));
    FilterSet->LoadFromXML(UnescapeHexString(ini.ReadString(section, "FilterSet", "")));
    // A new module rather than a reload of the old one, so that no setting of the former
    // connection lingers.
    Comm = std::make_unique<TWYXCommModule>();
    Comm->Load(ini.ReadString(section, "Type", ""));

    if (!prototype.empty())
        Prototype->LoadFromIni(ini, prototype);
    // With false, CreateModem neither picks a master nor notifies for each modem; the Master key
    // settles the master once all are loaded.
    for (const std::string& name : modems.Items())
        CreateModem(false)->LoadFromIni(ini, name);
    SetMaster(FindModem(ini.ReadString(section, "Master", "")));
    for (const std::string& name : links.Items())
        CreateLink()->LoadFromIni(ini, name);
    SetModified(false);
}

}  // namespace wyx
