// The network frequency change: the master attached to the PC broadcasts the new frequency and
// the radio restart to every modem and follows, three times over, and gets its own address and
// routes back at the end.

#include <chrono>
#include <string>
#include <thread>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "operations/SetupOperations.h"
#include "operations/WYXOperations.h"
#include "platform/Exception.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXPacket.h"

namespace wyx {

namespace {

constexpr uint16_t kMaster = 0;
constexpr int kPasses = 3;
constexpr int kProgressMax = 15;
// The pause after each broadcast: nothing answers them, so this is all that paces the radio.
constexpr auto kBroadcastPause = std::chrono::milliseconds(50);

constexpr const char* kYes = "Yes";
constexpr const char* kBroadcastRoute = "FFFF:000000FF";

constexpr const char* kAskContinue =
    "This feature will change your ZORVALINK M4Q WYX or VHF or ORVEL radio modem\r\nnetwork's frequency. Any "
    "other settings are not affected. This feature will not work\r\nif your network contains any kind of "
    "repeaters!\r\n\r\nDo you wish to continue?";
constexpr const char* kConnectMaster =
    "A WYX Connection to your Master Modem is required. Programming mode cannot be used! \r\nPlease connect "
    "your master modem now.\r\n\r\nDo not disconnect your master modem while the operation is running!";
constexpr const char* kProgrammingMode =
    "Master modem is in Programming mode, cannot proceed. Use the WYX port of the modem in normal mode";
constexpr const char* kInputCaption = "Please input the new frequency";
constexpr const char* kNotSupported = "Master does not support the new frequency, aborting operation";
constexpr const char* kMasterFailed =
    "Master failed to change to the new frequency. Operation will be aborted.\r\nOld frequency will be "
    "restored automatically by the modems in one minute.";
constexpr const char* kCompleted =
    "Operation completed. If the new frequency does not work, wait one minute and try\r\nthe old frequency "
    "again, by manually setting your master to the old frequency\r\n\r\nDepending on radio conditions, some "
    "modems may remain at the old frequency.\r\nIf this happens, manually change the master modem to the old "
    "frequency and try this\r\noperation again. In the worst case, go to the location and change the setting "
    "manually.";

// What the master had before it was set up to broadcast.
struct TMasterSettings {
    std::string Address;
    std::string RouteCount;
    std::string Route;
};

class TFrequencyChange {
public:
    TFrequencyChange(TWYXCommModule* comm, TMProgress& progress) : comm_(comm), progress_(progress) {}

    // Steps 5 to 13; the master's settings are put back by the caller's handler when an
    // exception leaves after they were changed.
    void Run();
    // Best effort after a failure: the master back on the old frequency when the passes had
    // begun, its address and routes as they were, and saved. Nothing here raises.
    void RestoreMaster() noexcept;
    bool MasterChanged() const { return masterChanged_; }

private:
    void Broadcast(uint16_t id, const std::string& value);
    void PrepareMaster();
    // True when every pass was broadcast and the master followed each time.
    bool RunPasses();
    void TrySet(uint16_t id, const std::string& value) noexcept;

    TWYXCommModule* comm_;
    TMProgress& progress_;
    std::string oldFrequency_;
    std::string newFrequency_;
    TMasterSettings kept_;
    bool masterChanged_ = false;    // from the first write of the preparation on
    bool frequencyTouched_ = false; // from the first pass on
};

void TFrequencyChange::Run()
{
    oldFrequency_ = comm_->GetValue(kMaster, kIdFrequency);
    if (comm_->GetValue(kMaster, kIdProgrammingMode) == "ON") {
        progress_.ShowInfo(kProgrammingMode);
        return;
    }
    newFrequency_ = oldFrequency_;
    if (!InputText(kInputCaption, newFrequency_))
        return;
    // The trial: the master must take the new frequency before anything is broadcast.
    if (!comm_->SetValueAndVerify(kMaster, kIdFrequency, newFrequency_)) {
        comm_->SetValueAndVerify(kMaster, kIdFrequency, oldFrequency_);
        progress_.ShowInfo(kNotSupported);
        return;
    }
    comm_->SetValueAndVerify(kMaster, kIdFrequency, oldFrequency_);
    kept_.Route = comm_->GetValue(kMaster, kIdRouteTableFirst);
    kept_.RouteCount = comm_->GetValue(kMaster, kIdRouteCount);
    kept_.Address = comm_->GetValue(kMaster, kIdModemAddress);

    PrepareMaster();
    if (!RunPasses()) {
        ShowInfoBox(kMasterFailed);
        RestoreMaster();
        return;
    }
    // The master stays on the new frequency from here on, whatever follows.
    frequencyTouched_ = false;
    progress_.Step("Saving master settings");
    comm_->SetValueAndVerify(kMaster, kIdRouteCount, kept_.RouteCount);
    comm_->SetValueAndVerify(kMaster, kIdRouteTableFirst, kept_.Route);
    comm_->SetValueAndVerify(kMaster, kIdModemAddress, kept_.Address);
    comm_->SetValueAndVerify(kMaster, kIdSaveSettings, kYes);
    masterChanged_ = false;
    progress_.ShowInfo(kCompleted);
}

void TFrequencyChange::PrepareMaster()
{
    masterChanged_ = true;
    if (!comm_->SetValueAndVerify(kMaster, kIdModemAddress, "1"))
        throw Exception("Cannot set master address to 1");
    if (!comm_->SetValueAndVerify(kMaster, kIdRouteCount, "1"))
        throw Exception("Cannot set master route count");
    if (!comm_->SetValueAndVerify(kMaster, kIdRouteTableFirst, kBroadcastRoute))
        throw Exception("Cannot set master route to BC route");
}

void TFrequencyChange::Broadcast(uint16_t id, const std::string& value)
{
    comm_->SendValue(kWyxBroadcastAddress, id, value);
    std::this_thread::sleep_for(kBroadcastPause);
}

bool TFrequencyChange::RunPasses()
{
    frequencyTouched_ = true;
    for (int n = 1; n <= kPasses; ++n) {
        const std::string pass = std::to_string(n);
        // The master talks on the frequency the remote modems still use.
        comm_->SetValueAndVerify(kMaster, kIdFrequency, oldFrequency_);

        progress_.Step("Sending Change frequency msg #" + pass);
        Broadcast(kIdFrequency, newFrequency_);
        Broadcast(kIdSecondFrequency, newFrequency_);

        progress_.Step("Sending Init remote radios msg #" + pass);
        Broadcast(kIdInitRadio, kYes);

        progress_.Step("Setting new freq to master");
        if (!comm_->SetValueAndVerify(kMaster, kIdFrequency, newFrequency_) ||
            !comm_->SetValueAndVerify(kMaster, kIdSecondFrequency, newFrequency_) ||
            !comm_->SetValueAndVerify(kMaster, kIdInitRadio, kYes))
            return false;

        progress_.Step("Sending Getval msg #" + pass);
        try {
            comm_->GetValue(kWyxBroadcastAddress, kIdModemName);
        } catch (...) {
            // The poll only wakes the network; whoever does not answer is no failure.
            DebugLog("ChangeNetworkFrequency poll: " + CurrentExceptionText());
        }

        progress_.Step("Sending Save to remote EEPROM msg #" + pass);
        Broadcast(kIdSaveSettings, kYes);
    }
    return true;
}

void TFrequencyChange::TrySet(uint16_t id, const std::string& value) noexcept
{
    try {
        comm_->SetValueAndVerify(kMaster, id, value);
    } catch (...) {
        DebugLog("ChangeNetworkFrequency restore of " + WyxIdToString(id) + ": " + CurrentExceptionText());
    }
}

void TFrequencyChange::RestoreMaster() noexcept
{
    if (frequencyTouched_) {
        TrySet(kIdFrequency, oldFrequency_);
        TrySet(kIdSecondFrequency, oldFrequency_);
        TrySet(kIdInitRadio, kYes);
    }
    TrySet(kIdRouteCount, kept_.RouteCount);
    TrySet(kIdRouteTableFirst, kept_.Route);
    TrySet(kIdModemAddress, kept_.Address);
    TrySet(kIdSaveSettings, kYes);
    masterChanged_ = false;
}

}  // namespace

void ChangeNetworkFrequency(TMNetwork* network)
{
    if (!network)
        return;
    try {
        if (!ConfirmYesNo(kAskContinue))
            return;
        ShowInfoBox(kConnectMaster);
        if (!CheckNetworkConnection(network))
            return;
        TWYXCommModule* comm = network->GetComm();
        if (!comm)
            return;
        TWYXOperations operations(comm);
        TMProgress progress(kProgressMax, "Starting...");
        TFrequencyChange change(comm, progress);
        try {
            change.Run();
        } catch (...) {
            if (change.MasterChanged())
                change.RestoreMaster();
            throw;
        }
    } catch (const Exception& e) {
        ShowInfoBox(e.what());
    }
}

}  // namespace wyx
