// The element walk shared by both system-file writers: each element kind with its children in
// the file's order and the text form of every value.

#include "files/SystemFileWriter.h"

#include <charconv>

#include "files/SystemFileFormat.h"
#include "files/XMLUtility.h"
#include "foundation/DateStamp.h"
#include "foundation/HexEscape.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXProgressTracker.h"

namespace wyx {

namespace {

namespace N = SystemFileFormat::Names;
namespace L = XmlLevel;

// Plain decimal digits, independent of the locale. The buffer fits every integer up to 64 bits,
// the longest being -9223372036854775808 with 20 characters, so the error code needs no test.
// to_chars adds no terminating NUL, so the string is built from the two pointers.
template <typename T>
std::string Number(T value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A filter set's text is XML itself. Escaping it makes it one plain value of the element, where it
// would otherwise mix with the file's own markup.
std::string Escaped(const std::string& text) { return EscapeBytes(text, emAllBytes); }

}  // namespace

// Uses the position that writeNetwork keeps, so it has meaning only while a network's modems are
// being written.
void TSystemFileWalker::Report(const std::string& text)
{
    if (progress_)
        progress_->SetPosition(progressPosition_, text);
}

// Remembers only the last connection, by address: requests in the order A, A, B, A call ToText
// three times. The connections must therefore stay unchanged during the walk, or an old text is
// written. The returned reference holds only until the next call, which may replace the text.
const std::string& TSystemFileWalker::ConnectionText(const TWYXConnection& connection)
{
    if (&connection != lastConnection_) {
        lastConnectionText_ = connection.ToText();
        lastConnection_ = &connection;
    }
    return lastConnectionText_;
}

// Topology and master may be null, and their elements are then still written, with empty text or
// 0, so every network has the same children in the same order. The connection and the prototype
// are used without a test and must exist.
void TSystemFileWalker::writeNetwork(TMNetwork& network)
{
    const int c = L::kNetworkChild;
    TWYXConnection& connection = *network.GetComm();
    TMNetworkTopology* topology = network.GetTopology();
    TMModem* master = network.GetMaster();

    sink_.Open(L::kNetwork, N::network);
    sink_.Scalar(c, N::id, network.ObjectId);
    sink_.Scalar(c, N::netId, network.GetNetID());
    sink_.Scalar(c, N::name, network.GetName());
    sink_.Scalar(c, N::online, XMLUtility::boolToText(network.IsOnline()));
    sink_.Scalar(c, N::settingsImported, XMLUtility::boolToText(network.SettingsImported));
    sink_.Scalar(c, N::netIdSelected, XMLUtility::boolToText(network.NetIDSelected));
    // The cast fixes the sign and width of the written number whatever the field's type is. A
    // value of -1 would come out here as 4294967295, so signed fields are cast to a signed type
    // instead.
    sink_.Scalar(c, N::modemNumber, Number(static_cast<uint32_t>(network.ModemNumber)));
    sink_.Scalar(c, N::iconSize, Number(static_cast<uint32_t>(network.IconSize)));
    sink_.Scalar(c, N::frequency, network.GetFrequency());
    sink_.Scalar(c, N::filterSet, Escaped(network.GetFilterSet()->ToXMLText()));
    sink_.Scalar(c, N::settingShown, XMLUtility::boolToText(network.IsSettingsShown()));
    sink_.Scalar(c, N::redundantNetId, network.RedundantNetID);
    sink_.Scalar(c, N::commAddress, connection.GetDescription());
    sink_.Scalar(c, N::BackgroundFilename, network.BackgroundFilename);
    sink_.Scalar(c, N::BackgroundWidth, Number(static_cast<int64_t>(network.BackgroundWidth)));
    sink_.Scalar(c, N::BackgroundHeight, Number(static_cast<int64_t>(network.BackgroundHeight)));
    sink_.Scalar(c, N::BackgroundAspectRatio, XMLUtility::boolToText(network.BackgroundAspectRatio));
    // The topology object decides, not the type text: without the object the type is written empty
    // too, even if TopologyType still holds one.
    sink_.Scalar(c, N::topology, topology ? network.TopologyType : std::string());
    sink_.Scalar(c, N::topologySettings,
                 topology ? TopologySettingsToText(topology->Settings) : std::string());
    sink_.Scalar(c, N::masterId, master ? master->ObjectId : std::string());
    sink_.Scalar(c, N::MasterAddress,
                 Number(master ? static_cast<uint16_t>(master->GetAddress()) : uint16_t{0}));
    // Asking for the network's connection before the prototype and the modems puts its text in the
    // cache for those that share it.
    sink_.Scalar(c, N::connectionSettings, ConnectionText(connection));

    sink_.Open(c, N::prototypeModem);
    writeModem(*network.GetPrototype());
    sink_.Close(c, N::prototypeModem);

    // The range and the position start anew for each network. The prototype was written before
    // this and is not counted.
    if (progress_)
        progress_->SetMax(network.GetModemCount());
    progressPrefix_ = "Exporting - Net: " + network.GetName() + " Modem: ";
    progressPosition_ = 0;
    sink_.Open(c, N::modems);
    for (const auto& modem : network.Modems) {
        // Reported before the modem is written, so the text names the one in work: three modems
        // give positions 0, 1 and 2.
        Report(progressPrefix_ + modem->GetName());
        ++progressPosition_;
        writeModem(*modem);
    }
    sink_.Close(c, N::modems);

    // Links come after the modems, whose ids they refer to.
    sink_.Open(c, N::links);
    for (const auto& link : network.Links)
        writeLink(*link);
    sink_.Close(c, N::links);
    sink_.Close(L::kNetwork, N::network);
}

// Serves prototypes and ordinary modems alike, so a change to the children here alters both.
void TSystemFileWalker::writeModem(TMModem& modem)
{
    const int c = L::kModemChild;
    sink_.Open(L::kModem, N::modem);
    sink_.Scalar(c, N::id, modem.ObjectId);
    sink_.Scalar(c, N::name, modem.GetName());
    sink_.Scalar(c, N::model, modem.GetModel());
    sink_.Scalar(c, N::role, modem.GetRoleText());
    sink_.Scalar(c, N::serial, modem.GetSerial());
    // Signed, so a modem placed at a negative coordinate keeps its sign.
    sink_.Scalar(c, N::coordX, Number(static_cast<int32_t>(modem.X)));
    sink_.Scalar(c, N::coordY, Number(static_cast<int32_t>(modem.Y)));
    sink_.Scalar(c, N::syncState, Number(static_cast<int32_t>(modem.SyncState)));
    sink_.Scalar(c, N::lastSync, FormatDateTimeStamp(modem.GetLastSync()));
    sink_.Scalar(c, N::needsSync, XMLUtility::boolToText(modem.IsSyncNeeded()));
    sink_.Scalar(c, N::filterSet, Escaped(modem.GetFilterSet()->ToXMLText()));
    sink_.Scalar(c, N::settingShown, XMLUtility::boolToText(modem.IsSettingsUnchanged()));
    sink_.Scalar(c, N::broadcastTerminalAddress,
                 Number(static_cast<uint32_t>(modem.BroadcastTerminalAddress)));
    sink_.Scalar(c, N::broadcastRoute, XMLUtility::boolToText(modem.BroadcastRoute));
    // A modem whose connection mode names no connection keeps its own settings in the file.
    const TWYXConnection* connection = modem.GetConnection();
    sink_.Scalar(c, N::connectionSettings, ConnectionText(connection ? *connection : modem.Connection));
    // Read from the same collection that writePropertyList goes through, so the address appears
    // here as a direct child and again among the properties. Without the property this element is
    // empty.
    TMProperty* address = modem.Properties.GetProperty(kIdModemAddress);
    sink_.Scalar(c, N::Address, address ? address->GetValue() : std::string());

    // Taken once and given to both calls, because opening and closing must agree: a self-closed
    // element must not get a closing tag.
    const bool noTerminals = modem.Terminals.empty();
    sink_.OpenMaybeEmpty(c, N::terminalList, noTerminals);
    for (uint32_t terminal : modem.Terminals)
        writeTerminal(terminal);
    sink_.CloseMaybeEmpty(c, N::terminalList, noTerminals);
    writePropertyList(modem);
    sink_.Close(L::kModem, N::modem);
}

void TSystemFileWalker::writeTerminal(uint32_t address)
{
    sink_.Scalar(L::kTerminal, N::terminal, Number(address));
}

// The order in the file is the order in which the collection is iterated. Each entry is
// dereferenced without a test, so the collection must hold no null property.
void TSystemFileWalker::writePropertyList(TMModem& modem)
{
    sink_.Open(L::kModemChild, N::propertyList);
    for (auto& [id, property] : modem.Properties.Properties)
        writeProperty(*property);
    sink_.Close(L::kModemChild, N::propertyList);
}

// id is the property object's own id, while wyxId comes from its parameter and tells which setting
// it is. The value and the undo value are stored side by side as text.
void TSystemFileWalker::writeProperty(TMProperty& property)
{
    const int c = L::kPropertyChild;
    sink_.Open(L::kProperty, N::property);
    sink_.Scalar(c, N::id, property.ObjectId);
    sink_.Scalar(c, N::wyxId, property.Parameter.GetIDText());
    sink_.Scalar(c, N::value, property.GetValue());
    sink_.Scalar(c, N::needsSync, XMLUtility::boolToText(property.IsSyncNeeded()));
    sink_.Scalar(c, N::lastSeen, FormatDateTimeStamp(property.LastSeen));
    sink_.Scalar(c, N::undovalue, property.UndoValue);
    sink_.Scalar(c, N::receivedCount, Number(static_cast<int32_t>(property.ReceivedCount)));
    sink_.Close(L::kProperty, N::property);
}

// The link holds ids, not pointers, and they are written as they stand with no look-up among the
// network's modems.
void TSystemFileWalker::writeLink(const TMLink& link)
{
    const int c = L::kLinkChild;
    sink_.Open(L::kLink, N::link);
    sink_.Scalar(c, N::id, link.ObjectId);
    sink_.Scalar(c, N::modem1Id, link.Modem1);
    sink_.Scalar(c, N::modem2Id, link.Modem2);
    sink_.Scalar(c, N::labelPropertyId, link.LabelProperty);
    sink_.Close(L::kLink, N::link);
}

}  // namespace wyx
