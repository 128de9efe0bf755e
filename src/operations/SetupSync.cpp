// Synchronising one modem with its settings in the model: read, merge with the local change
// winning, send what is pending with the modem's echo checked, check the keys, re-read the filter
// headers whose extensions were written, and save into the modem's non-volatile memory.

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>

#include "devices/MDeviceModel.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProgress.h"
#include "model/MProperty.h"
#include "operations/ModemDetection.h"
#include "operations/SetupOperations.h"
#include "operations/WYXOperations.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/TcpClient.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXParameter.h"
#include "protocol/WYXResponseExceptions.h"

namespace wyx {

namespace {

constexpr const char* kCrLf = "\r\n";

constexpr WyxId kIdPortFunction1 = 0x1200;
constexpr WyxId kIdKeyChecksum = 0x11AD;
constexpr WyxId kIdFilterExtensionLast = kIdFilterExtensionBase + kFilterSlotCount - 1;

constexpr const char* kSyncFailed =
    "Synchronization failed. Please make sure the modem is properly connected and try again.";

bool IsKey(WyxId id) { return id == kIdRadioKey || id == kIdAuxKey; }

// The value as a problem line may show it: never a key's.
std::string Shown(WyxId id, const std::string& value)
{
    return IsCryptoKeyId(id) && !value.empty() ? std::string(kMaskedValueText) : value;
}

// Time-outs in a row after which the modem counts as gone silent: the run ends there.
constexpr int kSilentModemTimeOuts = 3;

// The modem did not answer within the time-out.
bool IsTimeOut(const std::exception& e) { return dynamic_cast<const NoResponseException*>(&e) != nullptr; }

// The server went away or the connection broke: nothing more can be sent. (A raw exchange whose
// connection broke while it waited reports a time-out; the module then is no longer connected.)
bool IsConnectionLost(const TWYXCommModule& comm, const std::exception& e)
{
    return !comm.IsConnected() || dynamic_cast<const NoSerialServerException*>(&e) ||
           dynamic_cast<const ESocketClosed*>(&e);
}

// The problem line of a value whose send failed.
std::string ErrorLine(TMProperty& property, const std::exception& e)
{
    return property.Parameter.ToString() + " Error: " + e.what();
}

// What the person is told when the session with the server broke (a raw exchange reports that
// as a time-out, which would blame the modem); without the full stop.
std::string ConnectionLost(const TWYXCommModule& comm)
{
    return "The connection to wyxserial (" + comm.Address + ":" + std::to_string(comm.IPPort) + ") was lost";
}

// Whether the request of a value whose exchange failed may have left for the modem: it did
// unless the module had no connection before the send (it then writes nothing) or the write
// itself failed.
bool MayHaveGoneOut(bool connectedBefore, const std::exception& e)
{
    return connectedBefore && !dynamic_cast<const ESocketClosed*>(&e) &&
           !dynamic_cast<const NoSerialServerException*>(&e);
}

void AppendList(std::vector<std::string>& lines, const char* heading, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    lines.push_back(heading);
    for (const std::string& name : names)
        lines.push_back("  " + name);
}

// The header, lines, name and extension of a filter slot.
std::array<WyxId, 4> SlotIds(int slot)
{
    const auto at = [slot](WyxId base) { return static_cast<WyxId>(base + slot); };
    return {at(kIdFilterHeaderBase), at(kIdFilterLinesBase), at(kIdFilterNameBase), at(kIdFilterExtensionBase)};
}

// Why the slot's name value cannot go to the modem, naming the value; empty when it can. A slot
// whose name cannot go keeps its record back too: the modem's slot must hold one filter's name
// and record.
std::string HeldSlotReason(TMModem& modem, int slot)
{
    const WyxId id = static_cast<WyxId>(kIdFilterNameBase + slot);
    if (!modem.Properties.Contains(id))
        return {};
    const std::string value = modem.GetProperty(id)->GetValue();
    TWYXParameter probe;
    probe.SetID(id);
    if (probe.SetValue(value))
        return {};
    // A value that did not convert is held as the empty text: the filter it came from names it.
    const TWYXFilterSet* set = modem.GetFilterSet();
    const TWYXFilter* filter = set && slot < set->GetCount() ? set->GetFilter(slot) : nullptr;
    if (filter && !filter->ModemRefusal().empty())
        return "\"" + std::to_string(filter->GetId()) + ":" + filter->GetName() + "\" is refused. " +
               filter->ModemRefusal();
    return probe.RefusalText(value) + ".";
}

void ShowLines(TMProgress& progress, const std::vector<std::string>& lines, const std::string& heading)
{
    std::string text = heading + kCrLf;
    for (const std::string& line : lines)
        text += line + kCrLf;
    progress.ShowInfo(text);
}

}  // namespace

bool ConfirmSynchronize(TMModem* modem, uint16_t address, bool& fullRead)
{
    if (!modem || !modem->GetNetwork() || !modem->GetNetwork()->GetTopology())
        return false;
    TWYXCommModule& comm = ModemComm(*modem);
    if (!modem->IsSyncNeeded() && !ConfirmYesNo("No local changes, sync not needed. Do you want to sync anyway?"))
        return false;
    try {
        TWYXOperations probe(&comm, modem->GetConnection());
        probe.GetValue(address, kIdModel);
    } catch (const Exception& e) {
        ShowInfoBox(e.what());
        return false;
    }
    if (modem->GetLastSync() == 0 && address != 0) {
        fullRead = ConfirmOkCancel(std::string("Full synchronization via radio may be time-consuming.") + kCrLf +
                                   "OK to continue?");
        if (!fullRead)
            return false;
    }
    return true;
}

void ProcessReceivedValues(TMModem* modem, const TdWYXValues& received, TMProgress& progress)
{
    TMNetwork* network = modem ? modem->GetNetwork() : nullptr;
    TMNetworkTopology* topology = network ? network->GetTopology() : nullptr;
    if (!topology)
        return;
    progress.Reset();
    progress.SetMax(static_cast<int>(received.size()));
    progress.SetPosition(0, "Processing received values");
    for (const TWYXValue& value : received) {
        const bool existed = modem->Properties.Contains(value.ID);
        TMProperty* property = modem->Properties.GetProperty(value.ID);
        if (property && property->GetWyxId() != kWyxNoId) {
            if (existed && topology->IsSettingApplicable(property, modem) && property->GetValue() != value.Value)
                property->SetSyncNeeded(true);
            else
                property->SetReceivedValue(value.Value);
        }
        progress.Step();
    }
}

std::string SendChangedValue(TMModem* modem, uint16_t address, TMProperty* property)
{
    const std::string old = property->GetValue();
    const WyxId id = property->GetDefinition().id;
    TWYXCommModule* comm = &ModemComm(*modem);
    try {
        const std::string echo = comm->SetValue(address, id, old);
        std::string result;
        if (property->GetValue() != echo)
            result = "Modem did not accept value: " + property->GetDisplayText() + "=" + Shown(id, old) +
                     ". Value is now " + Shown(id, echo);
        property->SetReceivedValue(echo);
        return result;
    } catch (const Exception& e) {
        if (IsTimeOut(e) || IsConnectionLost(*comm, e))
            throw;
        const std::string result = ErrorLine(*property, e);
        if (LowerCase(e.what()).find("unsupported") != std::string::npos)
            property->SetReceivedValue(old);
        return result;
    }
}

bool IsConnectionPortSetting(TMModem* modem, uint16_t id)
{
    if (!modem)
        return false;
    const bool port1Data = modem->GetProperty(kIdPortFunction1)->GetChoiceIndex() == 2;
    if (port1Data)
        return (id >= 0x1200 && id <= 0x1205) || id == 0x1208;
    return (id >= 0x1208 && id <= 0x120D) || id == 0x1200;
}

bool IsProgrammingConnection(TMModem* modem)
{
    if (!modem)
        return false;
    const std::string model = modem->GetModel();
    if (TMDeviceModel::GetModel(TMDeviceModel::kDefaultModelName)->IsCompatible(model)) {
        // Only a programming mode the modem reported as on counts: a missing or unknown value
        // must not let port settings through the port in use.
        return modem->Properties.Contains(kIdProgrammingMode) &&
               modem->GetProperty(kIdProgrammingMode)->GetChoiceIndex() > 0;
    }
    return TMDeviceModel::GetModel("ZORVAMAX VQ")->IsCompatible(model);
}

bool FixProblematicSettings(TMModem* modem, uint16_t address, const TdWYXValues& ids, TMProgress& progress)
{
    progress.SetMax(static_cast<int>(ids.size()));
    progress.SetPosition(0, "Fixing problems...");
    bool failed = false;
    TWYXCommModule* comm = &ModemComm(*modem);
    for (const TWYXValue& entry : ids) {
        if (modem->Properties.Contains(entry.ID)) {
            TMProperty* property = modem->GetProperty(entry.ID);
            try {
                property->SetReceivedValue(comm->GetValue(address, entry.ID));
            } catch (const Exception& e) {
                DebugLog("FixProblematicSettings " + WyxIdToString(entry.ID) + ": " + e.what());
                property->SetReceivedValue(property->GetValue());
                failed = true;
            }
        }
        progress.Step();
    }
    return failed;
}

std::string SaveSettingsToNvm(TMModem* modem, uint16_t address, bool valuesSent, TMProgress& progress, bool* saved)
{
    TMNetwork* network = modem->GetNetwork();
    TWYXCommModule& comm = ModemComm(*modem);
    TWYXOperations operations(&comm, modem->GetConnection());
    try {
        if (!comm.SetValueAndVerify(address, kIdSaveSettings, "Yes"))
            return std::string("There was a problem saving the settings into modem's Non-Volatile Memory (NVM)") +
                   kCrLf + kCrLf + "Synchronization failed!";
        if (saved)
            *saved = true;
        progress.ShowInfo(std::string("Settings were succesfully saved into modem's Non-Volatile Memory (NVM)") +
                          kCrLf + "Synchronization succesful!");
        if (IProgressWindow* window = GetProgressWindow())
            window->ProcessMessages();
        modem->UpdateSyncState();
        modem->Notify();
        network->Changed();
        if (valuesSent) {
            try {
                comm.SendValue(address, kIdResetModem, "Yes");
            } catch (const std::exception& e) {
                DebugLog(std::string("SaveSettingsToNvm: the reset was not sent: ") + e.what());
            }
        }
    } catch (const Exception& e) {
        ShowErrorBox(std::string("Sending save command to modem failed. Please make sure the modem is properly "
                                 "connected and try again.") +
                     kCrLf + e.what());
    }
    return {};
}

void SynchronizeModem(TMModem* modem, TSyncReport* reportOut)
{
    if (!modem)
        return;
    TMNetwork* network = modem->GetNetwork();
    if (!network)
        return;
    uint16_t address = 0;
    try {
        address = AssociateModemHardware(*network, modem);
    } catch (const std::exception& e) {
        ShowInfoBox(e.what());
        return;
    }
    bool fullRead = false;
    if (!ConfirmSynchronize(modem, address, fullRead))
        return;
    TWYXCommModule& comm = ModemComm(*modem);

    TSyncReport report;
    TMProgress progress(0, "Synchronizing");
    TdWYXValues received;
    {
        TWYXOperations operations(&comm, modem->GetConnection());
        comm.SetCommandMode(ccmRaw);
        int count = 0;
        if (address == 0) {
            received = operations.GetAllValues(0, progress, count);
        } else if (fullRead) {
            received = operations.GetAllSettings(address, progress, count);
        } else {
            std::unique_ptr<TMDeviceModel> model = TMDeviceModel::NewModel(modem->GetModel());
            TdWYXValues ids;
            for (TdWYXIDType type : {idtModel, idtSerialNumber, idtFirmwareVersion})
                ids.emplace_back(model->GetFirstValue(type), std::string());
            received = operations.GetValues(address, ids, progress);
        }
    }
    ProcessReceivedValues(modem, received, progress);

    TMNetworkTopology* topology = network->GetTopology();
    TdWYXValues reread;
    bool portNotice = false;
    bool linkFailed = false;
    bool silent = false;
    int timeOutsInARow = 0;
    std::string failure;
    std::set<WyxId> held;
    for (int slot = 0; slot < kFilterSlotCount; ++slot) {
        const std::string reason = HeldSlotReason(*modem, slot);
        if (reason.empty())
            continue;
        const std::array<WyxId, 4> ids = SlotIds(slot);
        if (std::none_of(ids.begin(), ids.end(), [modem](WyxId id) {
                return modem->Properties.Contains(id) && modem->GetProperty(id)->IsSyncNeeded();
            }))
            continue;
        report.Problems.push_back("Filter slot " + std::to_string(slot + 1) + " was not written: " + reason +
                                  " Its settings are loaded back from the modem.");
        for (WyxId id : ids) {
            if (modem->Properties.Contains(id)) {
                held.insert(id);
                reread.emplace_back(id, std::string());
            }
        }
    }
    progress.SetMax(modem->Properties.GetCount() - 1);
    auto operations = std::make_unique<TWYXOperations>(&comm, modem->GetConnection());
    comm.SetCommandMode(ccmRaw);
    for (TMProperty* property = modem->Properties.First(); property; property = modem->Properties.Next()) {
        progress.Step("Sending changed values");
        if (!property->IsSyncNeeded() || !topology->IsSettingApplicable(property, modem))
            continue;
        const WyxId id = property->GetWyxId();
        if (held.count(id) > 0)
            continue;
        if (linkFailed) {
            report.NotSent.push_back(property->GetDisplayText());
            continue;
        }
        if (address == 0 && !IsProgrammingConnection(modem) && IsConnectionPortSetting(modem, id)) {
            if (!portNotice) {
                report.Problems.push_back(kPortNoticeLine1);
                report.Problems.push_back(kPortNoticeLine2);
                portNotice = true;
            }
            property->SetSyncNeeded(false);
            continue;
        }
        const bool connected = comm.IsConnected();
        std::string problem;
        try {
            problem = SendChangedValue(modem, address, property);
            timeOutsInARow = 0;
        } catch (const std::exception& e) {
            const std::string name = property->GetDisplayText();
            if (IsConnectionLost(comm, e)) {
                // Nothing more can go out and nothing is saved.
                (MayHaveGoneOut(connected, e) ? report.Unconfirmed : report.NotSent).push_back(name);
                failure = ConnectionLost(comm) + ".";
                report.Problems.push_back(ConnectionLost(comm) + " while sending " + name + ".");
                linkFailed = true;
                continue;
            }
            report.Problems.push_back(ErrorLine(*property, e));
            if (!IsTimeOut(e)) {
                report.NotSent.push_back(name);
                linkFailed = true;
                failure = e.what();
                continue;
            }
            // The request went out; the modem did not answer it. The value stays pending.
            report.Unconfirmed.push_back(name);
            if (++timeOutsInARow < kSilentModemTimeOuts) {
                // The modem missed this one: the others still go out, to be saved with what
                // was sent.
                continue;
            }
            // The modem has fallen silent: nothing more goes out and nothing is saved.
            linkFailed = true;
            silent = true;
            failure = e.what();
            continue;
        }
        if (!problem.empty()) {
            report.Problems.push_back(problem);
            if (LowerCase(problem).find("unsupported") != std::string::npos)
                report.Unsupported = true;
        }
        report.ValuesSent = true;
        report.Sent.push_back(property->GetDisplayText());
        if (id >= kIdFilterExtensionBase && id <= kIdFilterExtensionLast)
            reread.emplace_back(static_cast<WyxId>(kIdFilterHeaderBase + (id - kIdFilterExtensionBase)), std::string());
        if (IsKey(id))
            report.KeySent = true;
    }

    if (linkFailed) {
        report.Aborted = true;
        std::vector<std::string> lines = report.Problems;
        if (silent)
            lines.push_back("The modem did not answer " + std::to_string(kSilentModemTimeOuts) +
                            " values in a row.");
        AppendList(lines, "Values sent:", report.Sent);
        AppendList(lines, "Values sent but not confirmed (the modem may have taken them):", report.Unconfirmed);
        AppendList(lines, "Values not sent:", report.NotSent);
        lines.push_back("Nothing was saved into the modem's Non-Volatile Memory (NVM).");
        ShowLines(progress, lines, "There were some problems with the operation: ");
        ShowErrorBox(std::string(kSyncFailed) + kCrLf + failure);
        if (reportOut)
            *reportOut = report;
        network->Changed();
        return;
    }

    if (report.KeySent) {
        const std::string inModem = comm.GetValue(address, kIdKeyChecksum);
        const std::string inNetwork = network->GetPrototype()->GetProperty(kIdKeyChecksum)->GetValue();
        if (inModem != inNetwork) {
            report.Problems.push_back("Encryption cheksum in modem (" + inModem + ") does not match the network's (" +
                                      inNetwork + ").");
        } else {
            modem->GetProperty(kIdRadioKey)->SetSyncNeeded(false);
            modem->GetProperty(kIdAuxKey)->SetSyncNeeded(false);
        }
    }
    if (!report.Problems.empty())
        ShowLines(progress, report.Problems, "There were some problems with the operation: ");
    if (!reread.empty()) {
        if (FixProblematicSettings(modem, address, reread, progress))
            report.Unsupported = true;
        progress.ShowInfo("Problematic settings were fixed by loading them from the modem");
    }
    // The save opens a session of its own.
    operations.reset();
    if (report.Unsupported)
        progress.ShowInfo(std::string("Not all settings are supported by the modem.") + kCrLf +
                          "This is not an error, but please" + kCrLf + "consider updating your modem firmware." +
                          kCrLf);
    try {
        const std::string saveFailure = SaveSettingsToNvm(modem, address, report.ValuesSent, progress, &report.Saved);
        if (!saveFailure.empty())
            progress.ShowInfo(saveFailure);
    } catch (const Exception& e) {
        ShowErrorBox(std::string(kSyncFailed) + kCrLf + e.what());
    }
    if (reportOut)
        *reportOut = report;
    network->Changed();
}

}  // namespace wyx
