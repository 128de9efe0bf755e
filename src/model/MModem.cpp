// Modems: identity, role, terminal addresses, filter slots, connection, received values and the
// save and sync state.

#include "model/MModem.h"

#include <algorithm>
#include <cmath>

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/ObjectId.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Holds a modem's state and keeps its properties, its connection and its network in step. Most
// settings live in the property collection under their IDs, and the setters here add the effects a
// bare property write would lack: marking routing as changed, notifying views, telling the
// network. The filter set is kept as an object and also spread over four properties per slot, so
// it has to be changed through SetFilterSet. Save state and sync state are tracked separately, and
// received values enter through SetValues, which updates the sync state at its end.
constexpr const char* kEmptySlotName = "0:";

// The range must lie inside the record. The explicit length keeps zero bytes, at which a plain C
// string would end.
std::string RecordBytes(const TWYXFilter& filter, int first, int count)
{
    return std::string(reinterpret_cast<const char*>(filter.Record.data()) + first,
                       static_cast<size_t>(count));
}

// Takes an unsigned char because, where char is signed, bytes from 0x80 up would compare as
// negative and be trimmed from names.
bool IsTrimmed(unsigned char c) { return c <= ' '; }

std::string TrimBlanksAndControls(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsTrimmed(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsTrimmed(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

}  // namespace

std::string ModemRoleText(int32_t role)
{
    switch (role) {
    case roleMasterStation: return "Master Station";
    case roleRepeater: return "Repeater";
    case roleMobile: return "Mobile";
    default: return "Substation";
    }
}

// ---- construction and copies ----

TMModem::TMModem()
    : TMSubject(MakeObjectId(otModem)), FilterSet(std::make_unique<TWYXFilterSet>()), Properties(this)
{
    DebugLog("TMModem() constructor called. ID = " + ObjectId);
    // Passes the member to its own setter, which then only refreshes the connection's own address
    // from the address property.
    SetConnection(Connection);
}

TMModem::TMModem(TMNetwork* network)
    : TMSubject(MakeObjectId(otModem)), FilterSet(std::make_unique<TWYXFilterSet>()), Properties(this)
{
    SetParent(network);
}

// The copy gets its own filter set and a property collection bound to itself, and both are then
// filled from the source.
TMModem::TMModem(const TMModem& source)
    : TMSubject(source), FilterSet(std::make_unique<TWYXFilterSet>()), Properties(this)
{
    FilterSet->Assign(source.FilterSet.get());
    Properties.Assign(source.Properties);
    // The copy takes over the connection in effect, which may be the network's. A source that
    // relies on a network but has none yields null here, and then its own connection is used.
    const TWYXConnection* used = source.GetConnection();
    Connection = used ? *used : source.Connection;
    Role = source.Role;
    X = source.X;
    Y = source.Y;
    BroadcastTerminalAddress = source.BroadcastTerminalAddress;
    BroadcastRoute = source.BroadcastRoute;
    SettingsUnchanged = source.SettingsUnchanged;
    DebugLog("TMModem copy constructor called. ");
}

TMModem::~TMModem() = default;

std::unique_ptr<TMModem> TMModem::Clone() const
{
    auto clone = std::make_unique<TMModem>(*this);
    // A fresh ID keeps lookups by ID from confusing the clone with its source.
    clone->ObjectId = MakeObjectId(otModem);
    clone->SetSettingsUnchanged(true);
    return clone;
}

// ---- identity, role, position ----

std::string TMModem::GetName() { return GetProperty(kIdModemName)->GetValue(); }

void TMModem::SetName(const std::string& name)
{
    GetProperty(kIdModemName)->SetValue(TrimBlanksAndControls(name));
    Notify();
    if (TMNetwork* network = GetNetwork())
        network->Changed();
}

std::string TMModem::GetModel() { return GetProperty(kIdModel)->GetValue(); }

void TMModem::SetModel(const std::string& model) { GetProperty(kIdModel)->SetValue(model); }

std::string TMModem::GetSerial() { return GetProperty(kIdSerialNumber)->GetValue(); }

void TMModem::SetSerial(const std::string& serial) { GetProperty(kIdSerialNumber)->LoadValue(serial); }

uint16_t TMModem::GetSerialNumberId()
{
    return TMDeviceModel::NewModel(GetModel())->GetFirstValue(idtSerialNumber);
}

int TMModem::GetAddress()
{
    TMProperty* address = GetProperty(kIdModemAddress);
    if (address->GetValue().empty())
        return 0;
    const double value = address->Parameter.GetNumericValue();
    // Tested before the cast, which is undefined for NaN and for values outside the int range. A
    // fraction is cut off.
    if (!std::isfinite(value) || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<int>(value);
}

uint16_t ModemAddressFromText(const std::string& text)
{
    const int32_t address = StrToInt(Trim(text));
    // Tested on the 32-bit number: narrowed first, 65537 would become 1 and could pass as a valid
    // address.
    if (address < kFirstModemAddress || address > kLastModemAddress)
        throw Exception("The modem address " + text + " is out of range. Enter a decimal number from " +
                        std::to_string(kFirstModemAddress) + " to " + std::to_string(kLastModemAddress) + ".");
    return static_cast<uint16_t>(address);
}

void TMModem::SetAddress(uint16_t address)
{
    TMProperty* property = GetProperty(kIdModemAddress);
    const std::string text = std::to_string(address);
    TMNetwork* network = GetNetwork();
    // Routing is marked as changed only when the text differs, so setting the same address again
    // does not raise the flag.
    if (property->GetValue() != text) {
        property->SetValue(text);
        if (network)
            network->SetRoutingChanged(true);
    }
    // Done even when the text was equal, because the connection's copy of the address may be out
    // of step with the property.
    Connection.OwnAddress = address;
    // For the master the address also concerns the others: the network's connection sends under
    // it, and the master address property is passed on to all modems. Any other modem is finished
    // here.
    if (!network || network->GetMaster() != this)
        return;
    network->GetComm()->OwnAddress = address;
    TMProperty* master = GetProperty(kIdMasterAddress);
    master->SetValue(text);
    network->SetPropertyOnAll(master);
    network->Changed();
}

void TMModem::SetRole(TdModemRole role)
{
    Role = role;
    Notify();
}

void TMModem::SetRoleText(const std::string& text)
{
    // The match is exact, including case. Substation needs no entry, since its own text and any
    // unknown one end in the fallback below.
    for (TdModemRole role : {roleMasterStation, roleRepeater, roleMobile}) {
        if (text == ModemRoleText(role)) {
            SetRole(role);
            return;
        }
    }
    SetRole(roleSubstation);
}

void TMModem::SetX(int32_t x)
{
    // An equal coordinate returns early, so placing a modem where it already is does not mark it
    // as needing a save.
    if (X == x)
        return;
    X = x;
    Modified = true;
}

void TMModem::SetY(int32_t y)
{
    if (Y == y)
        return;
    Y = y;
    Modified = true;
}

// Null without a parent and also when the parent is not a network; callers here test for both at
// once.
TMNetwork* TMModem::GetNetwork() const { return dynamic_cast<TMNetwork*>(GetParent()); }

bool TMModem::IsPrototype() const
{
    const TMNetwork* network = GetNetwork();
    return network && network->GetPrototype() == this;
}

// ---- terminal addresses ----

void TMModem::TerminalsChanged()
{
    // The common end of each edit of the terminal list. A modem outside a network still becomes
    // modified and notifies its views.
    TMNetwork* network = GetNetwork();
    if (network)
        network->SetRoutingChanged(true);
    Modified = true;
    Notify();
    if (network)
        network->Changed();
}

void TMModem::AddTerminal(uint32_t address)
{
    // Duplicates are accepted; IndexOfTerminal then finds the first one.
    Terminals.push_back(address);
    TerminalsChanged();
}

void TMModem::DeleteTerminal(int index)
{
    // An index out of range is ignored without marking anything as changed.
    if (index < 0 || index >= GetTerminalCount())
        return;
    Terminals.erase(Terminals.begin() + index);
    TerminalsChanged();
}

void TMModem::SetTerminal(int index, uint32_t address)
{
    if (index < 0 || index >= GetTerminalCount())
        return;
    // Storing the address that is already there still counts as a change.
    Terminals[static_cast<size_t>(index)] = address;
    TerminalsChanged();
}

uint32_t TMModem::GetTerminal(int index) const
{
    // An index out of range reads as 0, which cannot be told from a stored 0.
    if (index < 0 || index >= GetTerminalCount())
        return 0;
    return Terminals[static_cast<size_t>(index)];
}

int TMModem::IndexOfTerminal(uint32_t address) const
{
    auto it = std::find(Terminals.begin(), Terminals.end(), address);
    return it == Terminals.end() ? -1 : static_cast<int>(it - Terminals.begin());
}

std::string TMModem::GetTerminalsText(int mode) const
{
    // The network's filter set does the formatting, so without a network the text is empty even if
    // there are terminals.
    const TMNetwork* network = GetNetwork();
    if (!network)
        return "";
    std::string text;
    for (uint32_t address : Terminals) {
        if (!text.empty())
            text += ",";
        text += network->GetFilterSet()->AddressToText(address, mode);
    }
    return text;
}

// ---- filter set and connection ----

std::vector<std::string> UnwritableFilters(const TWYXFilterSet& set)
{
    std::vector<std::string> lines;
    for (int slot = 0; slot < kFilterSlotCount && slot < set.GetCount(); ++slot) {
        const TWYXFilter* filter = set.GetFilter(slot);
        // A null filter gives an empty reason, so the name is read only from a filter that exists.
        // Slots are numbered from 1 for the reader: slot 0 is "Filter 1".
        if (const std::string why = filter ? filter->ModemRefusal() : std::string(); !why.empty())
            lines.push_back("Filter " + std::to_string(slot + 1) + " \"" + filter->GetName() + "\": " + why);
    }
    return lines;
}

void TMModem::SetFilterSet(const TWYXFilterSet* set)
{
    if (!set)
        return;
    FilterSet->Assign(set);
    Modified = true;
    // Both messages only inform. Writing goes on afterwards: filters beyond the last slot are left
    // out, and refused ones leave their slots empty.
    if (FilterSet->GetCount() > kFilterSlotCount)
        ShowInfoBox(kTooManyFiltersText);
    if (const std::vector<std::string> unwritable = UnwritableFilters(*FilterSet); !unwritable.empty()) {
        std::string text = "These filters of the protocol \"" + FilterSet->Name +
                           "\" cannot be written into the modem; their slots are left empty:";
        for (const std::string& line : unwritable)
            text += "\r\n  " + line;
        ShowInfoBox(text);
    }
    WriteFilterSlots();
}

void TMModem::WriteFilterSlots()
{
    // Each slot owns one property in each of four ID ranges, at base plus slot number. All slots
    // are visited, also those past the end of the set, so that filters of an earlier, longer set
    // do not stay behind.
    for (int slot = 0; slot < kFilterSlotCount; ++slot) {
        TMProperty* lines = GetProperty(static_cast<WyxId>(kIdFilterLinesBase + slot));
        TMProperty* header = GetProperty(static_cast<WyxId>(kIdFilterHeaderBase + slot));
        TMProperty* name = GetProperty(static_cast<WyxId>(kIdFilterNameBase + slot));
        TMProperty* extension = GetProperty(static_cast<WyxId>(kIdFilterExtensionBase + slot));
        const TWYXFilter* filter = slot < FilterSet->GetCount() ? FilterSet->GetFilter(slot) : nullptr;
        // The same refusal test as in UnwritableFilters, so the slots left empty here are the ones
        // the message listed.
        if (filter && filter->ModemRefusal().empty()) {
            lines->SetRawValue(RecordBytes(*filter, TWYXFilter::kLinesOffset, TWYXFilter::kLinesSize));
            header->SetRawValue(RecordBytes(*filter, 0, TWYXFilter::kHeaderSize));
            extension->SetRawValue(RecordBytes(*filter, TWYXFilter::kExtensionOffset, TWYXFilter::kExtensionSize));
            name->SetValue(std::to_string(filter->GetId()) + ":" + filter->GetName());
        } else {
            // An empty slot is written as zero bytes of full length, not as empty values.
            lines->SetRawValue(std::string(TWYXFilter::kLinesSize, '\0'));
            header->SetRawValue(std::string(TWYXFilter::kHeaderSize, '\0'));
            name->LoadValue(kEmptySlotName);
            extension->SetRawValue(std::string(TWYXFilter::kExtensionSize, '\0'));
        }
    }
}

void TMModem::SetConnection(const TWYXConnection& connection)
{
    // The default constructor passes this very member, for which only the address below needs
    // work.
    if (&connection != &Connection)
        Connection = connection;
    // Whatever own address the given connection carried is replaced by that of this modem.
    Connection.OwnAddress = static_cast<uint16_t>(GetAddress());
}

void TMModem::SetConnectionMode(TdConnectionMode mode)
{
    Connection.ConnectionMode = mode;
    Modified = true;
}

TWYXConnection* TMModem::GetConnection()
{
    // In any other mode the network's connection is used, so callers must expect null for a modem
    // without a network.
    if (Connection.ConnectionMode == cmOwn)
        return &Connection;
    TMNetwork* network = GetNetwork();
    return network ? network->GetComm() : nullptr;
}

const TWYXConnection* TMModem::GetConnection() const
{
    // The cast is acceptable because the other overload changes no member; it only picks a
    // pointer.
    return const_cast<TMModem*>(this)->GetConnection();
}

// ---- state ----

bool TMModem::IsModified()
{
    if (IsModifiedApartFromNetworkConnection())
        return true;
    // Adds just the shared connection to the test. The modem's own one was covered by the call
    // above, hence the pointer comparison.
    const TWYXConnection* connection = GetConnection();
    return connection && connection != &Connection && connection->IsModified();
}

bool TMModem::IsModifiedApartFromNetworkConnection()
{
    if (Modified)
        return true;
    // Changes to the own connection count only while it is the one in use.
    if (GetConnection() == &Connection && Connection.IsModified())
        return true;
    return Properties.IsModified();
}

void TMModem::ClearModified()
{
    // Connections keep their own modified flag, which is not reset here, so IsModified can stay
    // true afterwards.
    Modified = false;
    Properties.ClearSaveNeeded();
}

bool TMModem::IsSyncNeeded() const
{
    // A LastSync of 0 stands for a modem that has not been synchronized yet, which needs a sync
    // even when no property asks for one.
    return Properties.IsSyncNeeded() || LastSync == 0.0 || ForcedSyncNeeded;
}

void TMModem::UpdateSyncState()
{
    ForcedSyncNeeded = false;
    // The time moves on only when no property is still waiting, so a partial sync keeps the
    // earlier time. The forced flag is dropped in either case.
    if (!Properties.IsSyncNeeded())
        LastSync = Now();
}

void TMModem::SetSettingsUnchanged(bool unchanged)
{
    // Only setting the flag informs the network; clearing it is silent.
    SettingsUnchanged = unchanged;
    if (!unchanged)
        return;
    if (TMNetwork* network = GetNetwork())
        network->Changed();
}

// ---- properties and values ----

void TMModem::CopyPropertiesFrom(const TMModem* source)
{
    if (source)
        SetProperties(source->Properties);
}

void TMModem::CopyPropertiesTo(TMModem& target) const { target.SetProperties(Properties); }

void TMModem::SetValues(const TdWYXValues& values, TdWYXValues* unknown, TWYXProgressTracker* progress)
{
    if (progress)
        progress->SetMax(static_cast<int>(values.size()));
    bool unknownCame = false;
    for (const TWYXValue& value : values) {
        if (TMProperty* property = GetProperty(value.ID)) {
            property->SetReceivedValue(value.Value);
        } else {
            // The caller's list is appended to, not emptied first. Without a list the value is
            // dropped, but the exception below still reports it.
            if (unknown)
                unknown->push_back(value);
            unknownCame = true;
        }
        if (progress)
            progress->Step();
    }
    // Thrown after the loop so that one unknown ID does not cost the other values: of five values
    // with one unknown, four are stored. The sync state and the views are then not updated.
    if (unknownCame)
        throw Exception(kUnknownIdReceivedText);
    UpdateSyncState();
    Notify();
}

const TStringList& TMModem::GetWriteOnlyNames(int level)
{
    // The result is a reference to a member that each call refills, so a caller that needs an
    // earlier list must copy it before asking for another level.
    Properties.GetWriteOnlyNames(&WriteOnlyNames, level);
    WriteOnlyNames.Sort();
    return WriteOnlyNames;
}

}  // namespace wyx
