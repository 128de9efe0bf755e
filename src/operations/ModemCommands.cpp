// The modem page's commands over the air.

#include "operations/ModemCommands.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "model/MPropertyList.h"
#include "model/MServices.h"
#include "operations/ModemDetection.h"
#include "operations/WYXOperations.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXResponseExceptions.h"

namespace wyx {

namespace {

// The line break comes before each entry, so the result can follow a heading directly: "A" and "B"
// give "\r\nA\r\nB", and an empty list adds nothing.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\r\n" + line;
    return text;
}

// The address to reach the modem at; a refusal is shown and gives false.
bool AddressOf(TMNetwork& network, TMModem& modem, uint16_t& address)
{
    try {
        address = AssociateModemHardware(network, &modem);
        return true;
    } catch (const std::exception& e) {
        ShowInfoBox(e.what());
        return false;
    }
}

// For callers that cannot go on without a connection: the missing module becomes an exception
// instead of a null pointer.
TWYXCommModule& CommOf(TMNetwork& network)
{
    TWYXCommModule* comm = network.GetComm();
    if (!comm)
        throw Exception("The network has no connection.");
    return *comm;
}

// Both texts are lowered before the search, so "Read TIMEOUT" contains "timeout", but "time-out"
// with its hyphen does not. An empty part is found in any text.
bool ContainsNoCase(std::string text, std::string part)
{
    return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

}  // namespace

// Accepts null and checks modem, network and comm module in that order, each before it is used.
// Without a registered operations service there is nothing to ask, and having a comm module is
// enough.
bool ConfirmModemConnection(TMModem* modem)
{
    if (!modem || !modem->GetNetwork() || !modem->GetNetwork()->GetComm())
        return false;
    if (INetworkOperations* operations = GetServices().Operations)
        return operations->CheckModemConnection(modem);
    return true;
}

// Reads the listed IDs one by one and stores each answer in the modem's property; the values
// inside the list are ignored. It returns without reading when the connection check or the address
// lookup refuses. An exception from a read goes to the caller, and the values stored before it
// remain.
void ReadModemValues(TMNetwork& network, TMModem& modem, const TdWYXValues& list, const std::string& caption)
{
    TWYXCommModule& comm = ModemComm(modem);
    if (!ConfirmModemConnection(&modem))
        return;
    uint16_t address = 0;
    if (!AddressOf(network, modem, address))
        return;
    TMProgress progress(static_cast<int>(list.size()), caption);
    TWYXOperations operations(&comm, modem.GetConnection());
    for (const TWYXValue& entry : list) {
        // The modem may have no property for an ID. The value is still read and the progress still
        // advances, but the answer is dropped.
        TMProperty* property = modem.GetProperty(entry.ID);
        const std::string value = comm.GetValue(address, entry.ID);
        if (property)
            property->SetReceivedValue(value);
        progress.Step();
    }
}

void GetSelectedValues(TMNetwork& network, TMModem& modem, const TdWYXValues& list)
{
    if (list.empty()) {
        ShowInfoBox(modemtexts::kSelectValueFirst);
        return;
    }
    ReadModemValues(network, modem, list, "Getting Values");
}

// Works in three passes: unselect the read-only rows, send the remaining selected rows, then read
// back from the modem and tell the user. The report sorts the rows into read-only, above the
// access level, sent and problem lists. The caller's rows are changed, since read-only ones lose
// their selection.
TSendSelectedReport SendSelectedValues(TMNetwork& network, TMModem& modem, std::deque<TMPropertyInfo>& rows,
                                       int accessLevel, const TNoticeFunction& notice)
{
    TSendSelectedReport report;
    TWYXCommModule& comm = ModemComm(modem);
    if (!ConfirmModemConnection(&modem))
        return report;
    uint16_t address = 0;
    if (!AddressOf(network, modem, address))
        return report;
    // Still false after the early returns above, so a caller can tell a refused start from a run
    // that sent nothing.
    report.Started = true;

    for (TMPropertyInfo& row : rows) {
        // Writable rows are passed over here; what remains is selected and read-only.
        if (!row.Selected || !row.Property || row.Property->GetDefinition().writable)
            continue;
        row.Selected = false;
        report.ReadOnlySkipped.push_back(row.Name);
    }
    if (!report.ReadOnlySkipped.empty())
        ShowInfoBox(modemtexts::kReadOnlyUnselected);

    {
        TWYXOperations operations(&comm, modem.GetConnection());
        for (TMPropertyInfo& row : rows) {
            if (!row.Selected || !row.Property)
                continue;
            // The ID's group acts as the level needed to write it: at access level 2 a group 3 row
            // is skipped and a group 2 row is sent. A skipped row stays selected.
            if (static_cast<int>(WyxIdGroup(row.ID)) > accessLevel) {
                report.AccessSkipped.push_back(row.Name);
                continue;
            }
            // Taken once, so the value sent, the one stored as received and the one in the report
            // are the same.
            const std::string value = row.Property->GetValue();
            bool accepted = false;
            try {
                accepted = comm.SetValueAndVerify(address, row.ID, value);
            } catch (const std::exception& e) {
                // One failing row does not stop the others. An exception counts as a value that
                // was not accepted, and its text goes to the log only.
                DebugLog("Send Selected: " + WyxIdToString(row.ID) + " failed: " + e.what());
                accepted = false;
            }
            if (accepted) {
                row.Property->SetReceivedValue(value);
                report.Sent.emplace_back(row.ID, value);
            } else {
                report.Problems.emplace_back(row.ID, value);
            }
        }
    }

    // Empty when no row was above the access level, so the messages below can append it without a
    // check.
    const std::string skipped =
        report.AccessSkipped.empty() ? std::string() : "\r\n\r\n" + std::string(modemtexts::kAboveAccessLevel) + Lines(report.AccessSkipped);

    if (report.Problems.empty()) {
        if (report.Sent.empty()) {
            ShowInfoBox(modemtexts::kNothingSent + skipped);
            return report;
        }
        TWYXValue serial;
        {
            // The block ends this operations object before ReadModemValues creates its own on the
            // same module.
            TWYXOperations operations(&comm, modem.GetConnection());
            serial = operations.GetSerialNumber();
        }
        // After a full success only the serial number is read back; the sent values were already
        // verified and stored.
        ReadModemValues(network, modem, {serial}, "Get Value");
        ShowInfoBox(modemtexts::kSuccess + skipped);
        return report;
    }

    std::vector<std::string> lines;
    for (const TWYXValue& problem : report.Problems)
        lines.push_back(TWYXIdentifiers::GetName(problem.ID) + " " + ShownValueText(problem.ID, problem.Value));
    // The details name each refused ID with the value that was tried. They are built before the
    // read-back below, which stores the modem's own values in those properties.
    std::string details;
    for (const std::string& line : lines)
        details += line + "\r\n";
    if (notice)
        notice(modemtexts::kNoticeCaption, modemtexts::kNoticeText, details);
    else
        ShowInfoBox(std::string(modemtexts::kNoticeText) + "\r\n" + details);
    // Only the IDs count here. Reading them again replaces each refused value with what the modem
    // really holds. If a read throws, the closing messages are not shown and the report does not
    // reach the caller.
    ReadModemValues(network, modem, report.Problems, "Fixing problems");
    ShowInfoBox(modemtexts::kProblemsFixed);
    if (report.Sent.empty())
        ShowInfoBox(modemtexts::kNothingSent + skipped);
    else
        ShowInfoBox(modemtexts::kMakePermanent + skipped);
    return report;
}

// Sends the command as a write to the property of that name and returns the modem's raw reply,
// while the user sees its formatted text. The result is empty when no command was chosen or the
// connection check refused. Errors from the address lookup and the exchange go to the caller,
// unlike in SendSelectedValues, which shows or collects them.
std::string SendModemCommand(TMNetwork& network, TMModem& modem, const std::string& commandName,
                             const std::string& argument)
{
    TWYXCommModule& comm = ModemComm(modem);
    if (commandName.empty()) {
        ShowInfoBox(modemtexts::kChooseCommand);
        return {};
    }
    const uint16_t address = AssociateModemHardware(network, &modem);
    if (!ConfirmModemConnection(&modem))
        return {};
    TMProperty* property = modem.GetPropertyByName(commandName);
    // A name without a property, or a property without a WYX ID, cannot be sent, so this is
    // checked before the exchange.
    if (!property || property->GetWyxId() == kWyxNoId)
        throw Exception("Unknown command: " + commandName);
    TWYXOperations operations(&comm, modem.GetConnection());
    const std::string reply = comm.SetValue(address, property->GetWyxId(), argument);
    ShowInfoBox("The command completed succesfully.\r\nModem responded: " +
                ShownValueText(property->GetWyxId(), reply));
    return reply;
}

bool IsAddressEcho(const std::string& reply, int address)
{
    // A reply that is not a number fails the conversion and gives false. For address 300, " 300 "
    // is an echo, while "OK" and "301" are not.
    int32_t echoed = -1;
    return TryStrToInt(Trim(reply), echoed) && echoed == address;
}

// The model's address changes up to three times: to the new one for display, back to the old one
// for the exchange, and to the new one again once the modem has echoed it. Cancelling the input or
// entering the same address changes nothing.
void ChangeModemAddress(TMModem& modem, const std::function<void()>& refresh)
{
    TWYXCommModule& comm = ModemComm(modem);
    const int old = modem.GetAddress();
    const std::string oldText = IntToStr(old);
    std::string text = oldText;
    if (!GetUserDialogs() ||
        !GetUserDialogs()->InputQuery("Change address", "Enter new  address in DECIMAL format", text))
        return;
    const int32_t entered = StrToInt(Trim(text));  // not a number: the conversion error ends it
    // The range must be checked before the casts to 16 bits below, which would turn 65537 into 1.
    if (entered < 0 || entered > 0xFFFF) {
        ShowInfoBox(modemtexts::kIllegalAddress);
        return;
    }
    if (entered == old)
        return;
    modem.SetAddress(static_cast<uint16_t>(entered));
    if (refresh)
        refresh();
    if (!ConfirmYesNo("Send new address to modem?"))
        return;  // the new address stays in the model only
    // The modem answers at its old address until it has taken the new one.
    modem.SetAddress(static_cast<uint16_t>(old));
    if (!ConfirmModemConnection(&modem))
        return;
    const std::string newText = IntToStr(entered);
    std::string reply;
    {
        TWYXOperations operations(&comm, modem.GetConnection());
        // The old address is passed explicitly and is also in the model by now, so an exception
        // here leaves the model at the address last known to work.
        reply = comm.SetValue(static_cast<uint16_t>(old), kIdModemAddress, newText);
    }
    // Only an echo of the new address counts as acceptance. With any other reply the model keeps
    // the old address set before the exchange.
    if (IsAddressEcho(reply, entered)) {
        modem.SetAddress(static_cast<uint16_t>(entered));
        ShowInfoBox("New address sent to modem. Save User Settings command required to make change permanent. "
                    "\r\nModem will be unreachable until Calculate Routes is clicked and Master modem is "
                    "synchronized.");
    } else {
        ShowErrorBox("Unexpected response: " + reply + ". Old address will remain in use in ZORVA WYX PC.");
    }
    if (refresh)
        refresh();
}

namespace {

// Refreshes only after the user agreed and the synchronization call returned. An exception from
// that call skips the refresh.
void OfferSynchronization(TMModem& modem, const std::function<void()>& refresh)
{
    if (!ConfirmYesNo("You should synchronize this modem now.\r\nSynchronize?"))
        return;
    SynchronizeModemNow(modem);
    if (refresh)
        refresh();
}

}  // namespace

// Resets after a confirmation and reads the modem's silence as success, since a restarting modem
// cannot answer. Without a comm module it returns silently. A failed address lookup goes to the
// caller before anything is sent.
void ResetModem(TMNetwork& network, TMModem& modem, const std::function<void()>& refresh)
{
    if (!network.GetComm())
        return;
    TWYXCommModule& comm = ModemComm(modem);
    if (!ConfirmYesNo("Really reset modem " + modem.GetName() + "?"))
        return;
    const uint16_t address = AssociateModemHardware(network, &modem);
    {
        TWYXOperations operations(&comm, modem.GetConnection());
        bool resetting = false;
        try {
            comm.SetValueAndVerify(address, kIdResetModem, "True");
        } catch (const NoResponseException&) {
            // This exception type already means that no answer came, so its text is not examined.
            // Other exceptions are judged by their message in the next handler.
            resetting = true;
        } catch (const std::exception& e) {
            // A modem that resets does not answer: the exchange ends in a time-out.
            if (ContainsNoCase(e.what(), "timeout"))
                resetting = true;
            else
                ShowInfoBox(e.what());
        }
        if (resetting) {
            ShowInfoBox("Modem reset");
            OfferSynchronization(modem, refresh);
        }
    }
    // Reached after a failed exchange too, because exceptions from the write are handled above.
    network.Changed();
}

// Follows the same course as ResetModem, but here the modem has to confirm: silence or another
// exception is shown as an error, and synchronization is offered only after a verified write.
void RestoreFactorySettings(TMNetwork& network, TMModem& modem, const std::function<void()>& refresh)
{
    if (!network.GetComm())
        return;
    TWYXCommModule& comm = ModemComm(modem);
    if (!ConfirmYesNo("Really restore factory settings of modem " + modem.GetName() + "?"))
        return;
    const uint16_t address = AssociateModemHardware(network, &modem);
    {
        TWYXOperations operations(&comm, modem.GetConnection());
        bool restored = false;
        try {
            // The flag stays false when the call throws, so neither a refusal nor an exception
            // leads to the success message.
            restored = comm.SetValueAndVerify(address, kIdRestoreFactorySettings, "True");
            if (!restored)
                ShowInfoBox("Operation failed");
        } catch (const std::exception& e) {
            ShowInfoBox(e.what());
        }
        if (restored) {
            ShowInfoBox("Factory settings restored.");
            OfferSynchronization(modem, refresh);
        }
    }
    network.Changed();
}

// The work is done by the registered operations service; without one the user gets an error box
// and the call returns normally.
void SynchronizeModemNow(TMModem& modem)
{
    INetworkOperations* operations = GetServices().Operations;
    if (!operations) {
        ShowErrorBox(modemtexts::kNoSynchronization);
        return;
    }
    operations->SynchronizeModem(&modem);
}

void ImportFromModem(TMModem& prototype, const TMModem& source)
{
    source.CopyPropertiesTo(prototype);
    ShowInfoBox("Settings copied");
}

void ImportFromPort(TMNetwork& network, TMModem& prototype)
{
    // CommOf throws when the network has no connection, so the import ends before a progress
    // display appears.
    TWYXOperations operations(&CommOf(network));
    TMProgress progress(0, "Getting values");
    int count = 0;
    // Everything is read before the prototype is touched, so an exception during reading leaves it
    // unchanged.
    const TdWYXValues values = operations.GetAllValues(0, progress, count);
    progress.SetPosition(0, "Configuring system");
    TdWYXValues unknown;
    try {
        prototype.SetValues(values, &unknown, &progress);
    } catch (const std::exception& e) {
        // Values without a property are reported; the others were applied.
        ShowInfoBox(e.what());
    }
}

// Blanks the name and serial number, which identify a single modem, so that the prototype keeps
// settings only. Calling it before an import would let the import fill them again.
void FinishImport(TMNetwork& network, TMModem& prototype)
{
    prototype.SetName("");
    prototype.SetSerial("");
    network.SetSettingsImported(true);
}

}  // namespace wyx
