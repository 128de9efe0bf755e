// A modem's element of the older XML system file and its section of a version-1.0 file.

#include <string>
#include <vector>

#include "foundation/DateStamp.h"
#include "foundation/DebugLog.h"
#include "foundation/HexEscape.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MOlderForms.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace wyx {

namespace {

// Stores an identity text read from the element; a value the property refuses is logged and
// the reading goes on.
void LoadIdentity(TMModem& modem, WyxId id, const std::string& text)
{
    try {
        // GetProperty gives null for ID 0, which is passed over without a log line.
        if (TMProperty* property = modem.GetProperty(id))
            property->LoadValue(Trim(text));
    } catch (...) {
        DebugLog("TMModem::LoadFromWQX: " + WyxIdToString(id) + " not stored: " + CurrentExceptionText());
    }
}

// The current value is the default text, so a missing attribute reads back as itself. Parsing goes
// into a local first, so refused text leaves the value alone too.
void ReadSigned(const TQVXMLNode& node, const char* name, int32_t& value)
{
    int32_t read = 0;
    if (ReadOlderInt(node.GetAttributeValue(name, std::to_string(value)), read))
        value = read;
}

// Only a number above zero counts as set; unlike ReadSigned, the flag's current value plays no
// part.
bool ReadFlag(const TQVXMLNode& node, const char* name)
{
    int32_t read = 0;
    return ReadOlderInt(node.GetAttributeValue(name, ""), read) && read > 0;
}

}  // namespace

void TMModem::SaveToWQX(TQVXMLNode* node)
{
    if (!node) {
        Modified = false;
        return;
    }
    WriteWQX(node);
    MarkWQXSaved();
}

// Leaves the forced sync mark alone, because saving to a file does not bring the settings to the
// real modem.
void TMModem::MarkWQXSaved()
{
    Properties.ClearSaveNeeded();
    Connection.MarkSaved();
    Modified = false;
}

// Model, FilterName and SyncNeeded are written here, but LoadFromWQX does not read those
// attributes back.
void TMModem::WriteWQX(TQVXMLNode* node)
{
    if (node) {
        node->AddAttribute("ID", ObjectId);
        node->AddAttribute("Name", GetName());
        node->AddAttribute("Model", GetModel());
        node->AddAttribute("Role", GetRoleText());
        node->AddAttribute("FilterName", GetFilterName());
        node->AddAttribute("Serial", GetSerial());
        node->AddAttribute("X", std::to_string(X));
        node->AddAttribute("Y", std::to_string(Y));
        node->AddAttribute("SyncState", std::to_string(SyncState));
        node->AddAttribute("LastSync", FormatDateTimeStamp(LastSync));
        node->AddAttribute("SyncNeeded", FlagText(IsSyncNeeded()));
        // The filter set is XML itself, so its bytes are escaped to fit in one attribute;
        // LoadFromWQX unescapes them before parsing.
        node->AddAttribute("FilterSet", EscapeBytes(FilterSet->ToXMLText(), emAllBytes));
        node->AddAttribute("SettingsUnchanged", FlagText(SettingsUnchanged));
        node->AddAttribute("BroadcastTerminalAddress", std::to_string(BroadcastTerminalAddress));
        node->AddAttribute("BroadcastRoute", FlagText(BroadcastRoute));
        node->AddAttribute("Connection", Connection.ToText());
        TQVXMLNode* terminals = node->AddChild("Terminals");
        // The addresses share one attribute name, so the reader has to walk them by position
        // instead of looking them up by name.
        for (uint32_t terminal : Terminals)
            terminals->AddAttribute("Terminal", std::to_string(terminal));
        Properties.WriteWQX(node->AddChild("Properties"));
    }
}

void TMModem::LoadFromWQX(TQVXMLNode* node)
{
    DebugLog("inside TMModem::LoadFromWQX()");
    SetNotifyEnabled(false);
    // Notification comes back on however the reading ends.
    struct NotifyAgain {
        TMModem& modem;
        ~NotifyAgain()
        {
            // Setters used during the reading can mark the modem as changed. Clearing the marks in
            // the destructor, before notification returns, covers the normal end, the early return
            // for a null node and an exception alike.
            modem.Modified = false;
            modem.ForcedSyncNeeded = false;
            modem.SetNotifyEnabled(true);
        }
    } notifyAgain{*this};
    if (!node)
        return;

    ObjectId = node->GetAttributeValue("ID", ObjectId);
    // Starts from the present position, so a missing coordinate is simply set to what it was.
    int32_t x = X, y = Y;
    ReadSigned(*node, "X", x);
    ReadSigned(*node, "Y", y);
    SetX(x);
    SetY(y);
    ReadSigned(*node, "SyncState", SyncState);
    SetLastSync(ParseDateTimeStamp(node->GetAttributeValue("LastSync", "")));
    SettingsUnchanged = ReadFlag(*node, "SettingsUnchanged");
    SetBroadcastRoute(ReadFlag(*node, "BroadcastRoute"));
    // Written unsigned, so read unsigned: an address above 2147483647 survives.
    uint32_t broadcast = 0;
    ReadOlderWord(node->GetAttributeValue("BroadcastTerminalAddress", ""), broadcast);
    SetBroadcastTerminalAddress(broadcast);
    if (const TXMLAttribute* filterSet = node->GetAttributeByName("FilterSet"))
        FilterSet->LoadFromXML(UnescapeHexString(filterSet->Value));

    // Every terminal address is checked before the list is replaced: a value that is no
    // unsigned 32-bit integer ends the reading with the addresses as they were.
    std::vector<uint32_t> terminals;
    if (TQVXMLNode* list = node->GetChildByName("Terminals")) {
        for (uint32_t i = 0; i < list->GetAttributeCount(); ++i)
            if (const TXMLAttribute* attribute = list->GetAttribute(i))
                terminals.push_back(StrictOlderWord(attribute->Value, "terminal address"));
    }
    // An element without a "Terminals" child leaves the local list empty, so the modem then ends
    // up with no terminal addresses.
    Terminals = std::move(terminals);
    if (TQVXMLNode* properties = node->GetChildByName("Properties"))
        Properties.LoadFromWQX(properties);

    // Name and serial number follow the properties on purpose: the element's own attributes win
    // over the same values in "Properties", and a missing attribute falls back to the value just
    // loaded.
    LoadIdentity(*this, kIdModemName, node->GetAttributeValue("Name", GetName()));
    SetRoleText(node->GetAttributeValue("Role", GetRoleText()));
    // The ID of the serial number comes from the modem's device model, so it is asked for only
    // once the properties are in place.
    LoadIdentity(*this, GetSerialNumberId(), node->GetAttributeValue("Serial", GetSerial()));
    if (const TXMLAttribute* connection = node->GetAttributeByName("Connection"))
        Connection.Load(connection->Value);
    else
        Connection.Save();  // the settings as they are count as loaded
}

// Missing keys fall back to empty text or 0, not to the modem's current values as in LoadFromWQX.
// Notification stays on here, so SetName still notifies.
void TMModem::LoadFromIni(const TIniFile& ini, const std::string& section)
{
    if (!IsModemSectionName(section))
        throw Exception(kInvalidFileText);
    if (section != kIniModemSection)
        ObjectId = section;

    SetName(ini.ReadString(section, "Name", ""));
    SetRoleText(ini.ReadString(section, "Role", ""));
    SetSerial(ini.ReadString(section, "Serial", ""));
    FilterSet->LoadFromXML(UnescapeHexString(ini.ReadString(section, "FilterSet", "")));
    TStringList items;
    items.SetCommaText(ini.ReadString(section, "Terminals", ""));
    Terminals.clear();
    for (const std::string& item : items.Items()) {
        uint32_t terminal = 0;
        // An unreadable item becomes 0 instead of being dropped, so the later addresses keep their
        // index: "5,x,7" gives 5, 0, 7.
        Terminals.push_back(ReadOlderWord(item, terminal) ? terminal : 0);
    }
    SetX(ini.ReadInteger(section, "X", 0));
    SetY(ini.ReadInteger(section, "Y", 0));
    SyncState = ini.ReadInteger(section, "SyncState", 0);
    SetLastSync(ini.ReadDateTime(section, "LastSync", 0));

    Properties.LoadFromIni(ini, section);
    // Comes last because setters such as SetName mark the modem as modified, while its values now
    // match the file.
    Modified = false;
}

}  // namespace wyx
