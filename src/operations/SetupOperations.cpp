// Connection checks, the connection editors and adding the attached modem.

#include "operations/SetupOperations.h"

#include <memory>

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/HexEscape.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProgress.h"
#include "operations/ModemDetection.h"
#include "operations/WYXOperations.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXParameter.h"

namespace wyx {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kNotReady = "Connection settings are not ready";
constexpr const char* kNoModemOnPort = "No modem detected on port ";

IConnectionDialog* ConnectionDialog()
{
    IMainWindow* window = GetServices().MainWindow;
    return window ? window->GetConnectionDialog() : nullptr;
}

// The dialog on the module; false when there is no dialog or it was cancelled.
bool ShowConnectionDialog(TWYXCommModule* comm)
{
    IConnectionDialog* dialog = ConnectionDialog();
    if (!dialog)
        return false;
    dialog->SetConnection(comm);
    return dialog->ShowModal();
}

bool NetworkConnectionUsable(TMNetwork* network)
{
    return network && network->GetComm() && network->GetComm()->IsValid();
}

// Reads the attached modem's serial number through the network's module; the session is closed
// before the caller goes on.
void ReadAttachedSerial(TWYXCommModule* comm)
{
    TWYXOperations operations(comm);
    // The number itself is not needed: the modem counts as present when the call returns without
    // an exception.
    operations.GetSerialNumber();
}

}  // namespace

// The password is cleared in a copy before the text is made, so the caller's connection keeps it.
// A mask is put in its place only when one was set, which lets the log show whether there was a
// password. The key begins with a line break so that a longer name merely ending in Password does
// not match.
std::string ConnectionLogText(const TWYXConnection& connection)
{
    TWYXConnection copy = connection;
    const bool hasPassword = !copy.Password.empty();
    copy.Password.clear();
    std::string text = UnescapeHexString(copy.ToText());
    const std::string key = "\r\nPassword=";
    const size_t at = text.find(key);
    if (at != std::string::npos && hasPassword)
        text.insert(at + key.size(), kMaskedValueText);
    return text;
}

// ---- connection checks ----

bool CheckNetworkConnection(TMNetwork* network)
{
    // Success is the only way out before the editor; unusable settings and a failed read both go
    // on to it. A true from the editor means that the dialog was accepted, not that a modem
    // answered.
    if (!NetworkConnectionUsable(network)) {
        ShowInfoBox(kNotReady);
    } else {
        try {
            ReadAttachedSerial(network->GetComm());
            return true;
        } catch (...) {
            DebugLog("CheckNetworkConnection: " + CurrentExceptionText());
            ShowInfoBox(kNoModemOnPort + network->GetComm()->GetDescription());
        }
    }
    return EditNetworkConnection(network);
}

bool TestNetworkConnection(TMNetwork* network, std::string& report)
{
    // Unlike CheckNetworkConnection this shows no box and opens no editor. Problems are appended
    // to report, so one text can collect the results of several calls.
    if (!NetworkConnectionUsable(network)) {
        report += kNotReady;
        return false;
    }
    try {
        ReadAttachedSerial(network->GetComm());
        return true;
    } catch (...) {
        DebugLog("TestNetworkConnection: " + CurrentExceptionText());
        report += kNoModemOnPort + network->GetComm()->GetDescription() + "\n";
        return false;
    }
}

bool CheckModemConnection(TMModem* modem)
{
    if (!modem)
        return false;
    TMNetwork* network = modem->GetNetwork();
    if (!network || !network->GetComm()) {
        ShowErrorBox("Internal error: Comm is null");
        return false;
    }
    TWYXCommModule* comm = &ModemComm(*modem);
    const TWYXConnection* connection = modem->GetConnection();
    const std::string description = connection ? connection->GetDescription() : comm->GetDescription();
    // Declared outside both try blocks, so one session serves opening and reading while each step
    // has its own error message.
    std::unique_ptr<TWYXOperations> operations;
    try {
        operations = std::make_unique<TWYXOperations>(comm, connection);
    } catch (const Exception& e) {
        ShowErrorBox(std::string("Connection could not be opened (") + e.what() + ") : " + description);
        return EditModemConnection(modem);
    }
    try {
        operations->GetSerialNumber();
    } catch (const Exception& e) {
        // Closes the session before the editor is opened, since the editor may change the
        // connection the session was using.
        operations.reset();
        ShowErrorBox(std::string("Modem not detected (") + e.what() + ") : " + description);
        return EditModemConnection(modem);
    }
    return true;
}

bool EditNetworkConnection(TMNetwork* network)
{
    if (!network || !network->GetComm())
        return false;
    return ShowConnectionDialog(network->GetComm());
}

bool EditModemConnection(TMModem* modem)
{
    if (!modem)
        return false;
    TWYXConnection* used = modem->GetConnection();
    if (!used)
        return false;
    // Noted before the dialog runs, because it decides where accepted settings go: into the
    // network's module, where they also affect whatever else uses it, or into the modem's own
    // connection.
    const TdConnectionMode mode = used->ConnectionMode;
    // The dialog works on a temporary module, so a cancelled edit leaves the real settings as they
    // were.
    TWYXCommModule temporary;
    temporary.SetConnection(*used);
    const bool ok = ShowConnectionDialog(&temporary);
    if (ok) {
        const std::string text = static_cast<const TWYXConnection&>(temporary).ToText();
        TMNetwork* network = modem->GetNetwork();
        if (mode == cmThroughNetwork && network && network->GetComm())
            network->GetComm()->Load(text);
        else if (mode == cmOwn)
            modem->Connection.Load(text);
    }
    // The network is told after a cancelled dialog too, when nothing was stored.
    if (TMNetwork* network = modem->GetNetwork())
        network->Changed();
    // The settings in a debug line: never the password.
    if (const TWYXConnection* now = modem->GetConnection())
        DebugLog("Modem connection settings after setup : " + ConnectionLogText(*now));
    return ok;
}

// ---- adding the attached modem ----

namespace {

// Gives one line per conflict, such as "CONFLICT: X in old modem: 5 in new modem: 7". Without a
// reference, or when it does not hold the setting, the old value is shown empty.
std::string ConflictLines(const TdWYXValues& conflicts, TMModem* reference, const std::string& referenceName)
{
    std::string lines;
    for (const TWYXValue& conflict : conflicts) {
        // Looked at, not created: showing a conflict adds no empty setting to the modem.
        const bool held = reference && reference->Properties.Contains(conflict.ID);
        TMProperty* property = held ? reference->GetProperty(conflict.ID) : nullptr;
        lines += "CONFLICT: " + TWYXIdentifiers::GetName(conflict.ID) + " in " + referenceName + ": " +
                 (property ? property->GetValue() : std::string()) + " in new modem: " + conflict.Value + kCrLf;
    }
    return lines;
}

}  // namespace

TMModem* AddModemUsingHardware(TMNetwork* network, bool skipPrompt)
{
    if (!network || !network->GetComm())
        return nullptr;
    TWYXCommModule* comm = network->GetComm();
    if (!skipPrompt) {
        // Starts as the Change Port answer, so unusable settings lead from the info box straight
        // to the connection dialog. The dialog's result is then turned into OK or cancel, and the
        // single test below serves both ways in.
        int answer = kCustomButtonCustom;
        if (comm->IsValid())
            answer = TCustomButtonDlg::Execute("Add modem",
                                               "Please connect your new modem to port " + comm->GetDescription() +
                                                   " or click Change Port to use another port.",
                                               "Change Port");
        else
            ShowInfoBox("Communication settings must be configured");
        if (answer == kCustomButtonCustom)
            answer = ShowConnectionDialog(comm) ? kCustomButtonOk : kCustomButtonCancel;
        if (answer != kCustomButtonOk)
            return nullptr;
    }

    TMProgress progress(1, "");
    TWYXOperations operations(comm);
    progress.SetPosition(0, "Detecting modem");
    TWYXValue serial;
    // An exception and an empty serial number end in the same box; the exception's text is kept
    // only to be shown there in brackets.
    std::string failure;
    try {
        serial = operations.GetSerialNumber();
    } catch (const Exception& e) {
        failure = e.what();
        serial.Value.clear();
    }
    progress.Step();
    if (serial.Value.empty()) {
        ShowInfoBox(std::string("No modem was detected.") + (failure.empty() ? "" : " (" + failure + ")"));
        return nullptr;
    }

    if (TMModem* existing = network->FindModemByValue(serial.ID, serial.Value)) {
        if (ConfirmYesNo(std::string("This modem has already been added to the network.") + kCrLf + kCrLf +
                         "Modem name: " + existing->GetName() + kCrLf + "Modem Serial Number: " + serial.Value +
                         kCrLf + kCrLf +
                         "There cannot be two modems with the same serial number in the network, but" + kCrLf +
                         "you can add a new modem and copy all values from this modem to the new modem" + kCrLf +
                         "Create new modem and copy settings?")) {
            TMModem* copy = network->CreateModem(true);
            progress.SetPosition(0, "Downloading settings");
            int count = 0;
            const TdWYXValues values = operations.GetAllValues(0, progress, count);
            copy->Properties.LoadValues(values);
            // Must follow LoadValues, so that a serial number among the downloaded values is
            // replaced and the network does not hold the same one twice.
            copy->SetSerial(TMNetwork::kUnknownSerial);
            progress.ShowInfo("Download OK");
        }
        // Null comes back whether or not the copy was made, so a caller cannot take it to mean
        // that the network is unchanged.
        return nullptr;
    }

    TMNetworkTopology* topology = network->GetTopology();
    // The comparison needs imported settings and an existing modem; while settings are not yet
    // imported, the new modem supplies the defaults further down instead. Without a device model
    // the list of IDs to ask for stays empty.
    if (network->IsSettingsImported() && network->GetModemCount() > 0 && topology) {
        TdWYXValues ids;
        if (TMDeviceModel* model = topology->GetDeviceModel())
            ids = model->GetValues(idtHardwareCompatibility);
        progress.Start(static_cast<int>(ids.size()), "Downloading settings");
        const TdWYXValues received = operations.GetValues(0, ids, progress);
        const TdWYXValues conflicts = topology->GetValuesForModem(network->GetPrototype(), received);
        // The question comes only when there are conflicts, and a No ends here before a modem has
        // been created.
        if (!conflicts.empty() &&
            !ConfirmYesNo(std::string("The new modem is not compatible with the network's Default modem settings: ") +
                          kCrLf + ConflictLines(conflicts, network->GetPrototype(), "default modem") + kCrLf +
                          "Do you still want to add the modem?"))
            return nullptr;
    }

    progress.Start(0, "Downloading settings");
    TdWYXValues values;
    for (;;) {
        int announced = 0;
        values = operations.GetAllValues(0, progress, announced);
        const auto received = static_cast<int64_t>(values.size());
        // One missing value is tolerated: with 100 announced, 99 pass and 98 bring up the
        // question. A retry replaces the whole list instead of adding to it, and a No goes on with
        // what was received.
        if (received + 1 < announced &&
            ConfirmYesNo("The modem reported " + std::to_string(announced) + " values, but only " +
                         std::to_string(values.size()) + " were received." + kCrLf + "Do you want to try again?"))
            continue;
        break;
    }

    // Created only after the download, so a refusal or an exception before this point leaves no
    // half-filled modem in the network.
    TMModem* modem = network->CreateModem(true);
    progress.Start(0, "Configuring system");
    modem->SetValues(values, nullptr, &progress);

    if (!network->IsSettingsImported()) {
        TMModem* prototype = network->GetPrototype();
        // Settings already filled in on the default modem win over the downloaded ones, because
        // they are written to the new modem before the import. Empty ones are left out, as they
        // would blank what the modem just delivered.
        TdWYXValues defaults;
        for (const TWYXValue& value : prototype->Properties.GetValues())
            if (!value.Value.empty())
                defaults.push_back(value);
        modem->Properties.SetValues(defaults);
        network->ImportSettings(modem);
        prototype->SetProperties(modem->Properties);
        // The default modem has just taken over the properties of a real one. Name and serial
        // number belong to that single device, so they are cleared again, which only works after
        // SetProperties. The device model below likewise needs the model value copied there.
        prototype->SetName("");
        prototype->SetSerial("");
        if (topology)
            topology->SetDeviceModel(TMDeviceModel::NewModel(prototype->GetProperty(kIdModel)->GetValue()));
    }
    network->InitNewModem(modem);
    network->Notify();
    network->ApplyCommonValues();
    return modem;
}

void ReplaceModemHardware(TMModem* modem, TMNetwork* searchNetwork)
{
    TMNetwork* network = modem ? modem->GetNetwork() : nullptr;
    if (!network || !network->GetComm())
        return;
    // The new hardware stands on the network's port; the modem it replaces is the one acted on.
    TWYXCommModule* comm = &ModemComm(*modem);
    const int answer = TCustomButtonDlg::Execute("Replace modem",
                                                 "Please connect your new modem to port " + comm->GetDescription() +
                                                     " or click Change Port to use another port.",
                                                 "Change Port");
    // Change Port goes on only if the dialog is accepted, other answers only if they are OK. With
    // Change Port and an accepted dialog the condition is !true, so the replacement continues.
    if (answer == kCustomButtonCustom ? !ShowConnectionDialog(comm) : answer != kCustomButtonOk)
        return;

    // Released before the synchronisation, which opens the module for itself.
    auto operations = std::make_unique<TWYXOperations>(comm);
    std::string serial;
    {
        // The braces end this progress before the boxes below. An exception from the read goes to
        // the caller with the modem still unchanged.
        TMProgress progress(1, "Detecting modem");
        serial = operations->GetSerialNumber().Value;
        progress.Step();
    }
    if (serial.empty()) {
        ShowInfoBox("No modem detected, operation aborted");
        return;
    }
    // A different network can be given to look for duplicates in. The match may also be the modem
    // being replaced, when its old hardware is still attached; that ends the replacement as well.
    TMNetwork* searched = searchNetwork ? searchNetwork : network;
    if (TMModem* existing = searched->FindModemBySerial(serial)) {
        ShowInfoBox("Modem " + existing->GetName() + "(Serial number " + serial + ") already exists." + kCrLf +
                    "If you want to replace Modem " + modem->GetName() + " with " + existing->GetName() + "(" +
                    existing->GetSerial() + ") " + "remove first Modem " + existing->GetName() + " from network.");
        return;
    }
    if (!ConfirmYesNo("Do you wish to replace the modem hardware (Serial number " + modem->GetSerial() + ") " + kCrLf +
                      "with this new modem hardware (Serial number " + serial + ") ?")) {
        ShowInfoBox("Operation aborted");
        return;
    }

    TMNetworkTopology* topology = network->GetTopology();
    TdWYXValues ids;
    if (TMDeviceModel* model = topology ? topology->GetDeviceModel() : nullptr)
        ids = model->GetValues(idtHardwareCompatibility);
    TdWYXValues received;
    {
        TMProgress progress(static_cast<int>(ids.size()), "Getting compatibility values");
        received = operations->GetValues(0, ids, progress);
    }
    operations.reset();
    // Compared with the modem being replaced, not with the network's default modem as when adding
    // one. Without a topology the list is empty and no question is asked.
    const TdWYXValues conflicts = topology ? topology->GetValuesForModem(modem, received) : TdWYXValues{};
    const bool accepted =
        conflicts.empty() || ConfirmYesNo(std::string("The new modem is not compatible with the old one: ") + kCrLf +
                                          ConflictLines(conflicts, modem, "old modem") + kCrLf +
                                          "Do you still want to replace the modem?");
    if (accepted) {
        // Of what was read from the new hardware only the serial number is stored here; the
        // compatibility values served the comparison alone.
        modem->SetSerial(serial);
        modem->Properties.MarkWritableForSync();
        ShowInfoBox("Modem has been replaced");
    }
    if (ConfirmYesNo("Do you wish to synchronize the new modem immediately?"))
        SynchronizeModem(modem);
    else
        ShowInfoBox("You should synchronize the new modem before using it by clicking the Synchronize button");
    network->Changed();
}

TMModem* TSetupOperations::AddModemUsingHardware(TMNetwork* network, bool skipPrompt)
{
    // The wyx:: is needed: inside the class the plain name finds this member itself, and the call
    // would recurse without end. The same holds for the forwarders below.
    return wyx::AddModemUsingHardware(network, skipPrompt);
}

void TSetupOperations::SynchronizeModem(TMModem* modem)
{
    wyx::SynchronizeModem(modem);
}

bool TSetupOperations::CheckModemConnection(TMModem* modem)
{
    return wyx::CheckModemConnection(modem);
}

bool TSetupOperations::EditModemConnection(TMModem* modem)
{
    return wyx::EditModemConnection(modem);
}

bool TSetupOperations::EditNetworkConnection(TMNetwork* network)
{
    return wyx::EditNetworkConnection(network);
}

}  // namespace wyx
