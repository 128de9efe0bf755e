/*
 * Changes the radio settings of a whole network in phases, so that the modems can fall back to
 * their old settings until the new links are proven. Run and RunTest both go through RunSteps,
 * which clears the rows, runs the given steps and turns their exceptions into message boxes. The
 * steps talk to the modems through GetFromRows and SetOnRows, and the answers collect in the
 * shared rows. After success ApplyResults carries those answers into the default modem, the
 * offered settings and the network's modems.
 */
#include "operations/RadioChange.h"

#include <functional>
#include <set>

#include "foundation/Dialogs.h"
#include "foundation/VersionInfo.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "operations/WYXOperations.h"
#include "platform/Convert.h"
#include "protocol/WYXCommModule.h"

namespace wyx {

namespace {

const TWYXValue kSave{kIdSaveSettings, "Yes"};
const TWYXValue kReset{kIdResetModem, "Yes"};
const TWYXValue kInitRadio{kIdInitRadio, "Yes"};

// Commands of the run: never values of a modem.
bool IsCommand(uint16_t id)
{
    // The rows can hold these IDs beside real settings because the run sends them the same way;
    // ApplyResults uses this test to keep them out of the stored values.
    return id == kIdSaveSettings || id == kIdInitRadio || id == kIdResetModem;
}

// The time of day of a span, as "h hours, m minutes, s seconds".
std::string ElapsedText(TDateTime span)
{
    int hour = 0, min = 0, sec = 0, msec = 0;
    // A clock set back during the run gives a negative span, so the sign is dropped before
    // decoding.
    DecodeTime(span < 0 ? -span : span, hour, min, sec, msec);
    return std::to_string(hour) + " hours, " + std::to_string(min) + " minutes, " + std::to_string(sec) +
           " seconds.";
}

}  // namespace

// Adds 3000 for each unit of distance over all rows, with 10000 as the lower limit. Distances 1, 2
// and 3 give 18000; distances 1 and 1 give 6000, raised to 10000. Only the value of autoreset is
// written, so the caller must have set its ID. True means that no row needs the new time.
bool RequiredAutoresetTime(TRadioChangeRows& rows, TWYXValue& autoreset)
{
    int32_t sum = 0;
    for (const TRadioChangeGridData& row : rows)
        sum += 3000 * row.Distance;
    if (sum < 10000)
        sum = 10000;
    autoreset.Value = std::to_string(sum);
    bool all = true;
    for (TRadioChangeGridData& row : rows) {
        // Compared as text, so the same number written differently counts as different and leads
        // to a new send.
        if (row.Value(kIdAutoResetTime).Value != autoreset.Value)
            all = false;
    }
    return all;
}

bool CheckFirmwareVersions(TRadioChangeRows& rows)
{
    for (TRadioChangeGridData& row : rows) {
        // An excluded row cannot block the run, whatever its firmware.
        if (!row.Included)
            continue;
        if (!IsVersionAtLeast(kRadioChangeMinimumFirmware, row.Value(kIdFirmware).Value))
            return false;
    }
    return true;
}

TRadioChangeRun::TRadioChangeRun(TMNetwork& network, TRadioRequestContext context, TWYXProgressTracker& total)
    : network_(network), context_(std::move(context)), total_(total)
{
    // The run's own network and its module replace whatever the caller put in the context. Rows,
    // Progress and Clock are used as passed in and must be set by the caller.
    context_.Network = &network_;
    context_.Comm = network_.GetComm();
}

// Each step throws when a modem does not answer, which ends the sequence. The order matters: reads
// come before any change, the reset time is in place before the radio settings change, and those
// settings are saved only after the modems have answered with them.
void TRadioChangeRun::Steps(const TdWYXValues& chosen)
{
    TWYXProgressTracker& current = *context_.Progress;
    TRadioChangeRows& rows = *context_.Rows;
    // Kept for its lifetime only: it spans the session for all steps, and leaving by an exception
    // ends it before RunSteps shows the error box.
    TWYXOperations operations(network_.GetComm());
    network_.GetComm()->SetCommandMode(ccmRaw);

    total_.SetMax(5);
    current.SetMax(static_cast<int>(rows.size()));
    current.SetPosition(0, "Starting");
    total_.SetPosition(1, "Phase 1 - Checking radio links");

    std::string info;
    if (!GetFromRows(context_, kIdLocalRssi, &info))
        throw DeviceUnreachableError("One or more modems did not respond when checking radio links. \r\nERROR INFO: \r\n" +
                                     info);

    total_.Step("Phase 1 - Checking Firmware versions");
    info.clear();
    if (!GetFromRows(context_, kIdFirmware, &info))
        throw DeviceUnreachableError(
            "One or more modems did not respond when checking firmware version.\r\nERROR INFO: \r\n" + info);
    // Relies on the read just above: RunSteps emptied the rows, so the versions judged here belong
    // to this run.
    if (!CheckFirmwareVersions(rows))
        throw IncompatibleDeviceError("One or more modems have Firmware versions which do not support the Remote "
                                      "Radio Settings Change operation.");

    total_.Step("Phase 1 - Checking autoreset timeout values");
    info.clear();
    if (!GetFromRows(context_, kIdAutoResetTime, &info))
        throw DeviceUnreachableError(
            "One or more modems did not respond when getting current autoreset timeout values.\r\nERROR INFO: \r\n" +
            info);

    // Also stores the computed time in autoreset_, even when nothing has to be sent; the waiting
    // time named after a failed InitRadio is taken from it.
    if (RequiredAutoresetTime(rows, autoreset_)) {
        total_.Step("Phase 1 - Autoreset time values are already correct.");
    } else {
        total_.Step("Phase 1 - Sending adjusted autoreset timeout values");
        info.clear();
        // Save stands before reset in the list because a reset drops values that have not been
        // saved.
        if (!SetOnRows(context_, {autoreset_, kSave, kReset}, true, &info))
            throw DeviceUnreachableError(
                "One or more modems did not respond when sending adjusted autoreset timeout values.\r\nERROR INFO: "
                "\r\n" +
                info);
    }

    total_.Step("Phase 2 - Sending new radio settings");
    info.clear();
    if (!SetOnRows(context_, chosen, true, &info)) {
        // The new values are not saved yet: a reset of every modem drops them.
        total_.Step("Phase 2 - Stopping process, rolling back changes.");
        std::string message = "One or more modems did not respond when sending new radio settings.";
        if (SetOnRows(context_, {kReset}, false, &info))
            message += "\r\nThe original settings were restored succesfully.";
        else
            message += "\r\nFurthermore, one or more modems did not respond to the reset command used while rolling "
                       "back changes.";
        message += "\r\nERROR INFO:\r\n " + info;
        throw DeviceUnreachableError(message);
    }

    total_.Step("Phase 3 - Start using new settings");
    info.clear();
    // No rollback is sent when this fails: some modems may already use the new settings while
    // others still use the old ones, so a reset might not reach them all. The message asks for a
    // wait instead.
    if (!SetOnRows(context_, {kInitRadio}, true, &info)) {
        // The reset time is in milliseconds and the message in seconds: "18000" gives 18. A text
        // that is no number gives 60.
        const int32_t wait = StrToIntDef(autoreset_.Value, 60000) / 1000;
        throw DeviceUnreachableError("One or more modems did not respond when sending InitRadio command\r\nPlease wait " +
                                     std::to_string(wait) + " seconds and then test connections.\r\nERROR INFO:\r\n" +
                                     info);
    }

    total_.Step("Phase 3 - Confirming radio links using new settings");
    info.clear();
    // Any answer will do here; the read proves that each link works with the new settings. Saving
    // before this point would make settings permanent that might cut a modem off.
    if (!GetFromRows(context_, kIdSerialNumber, &info))
        throw DeviceUnreachableError("One or more modems failed to respond using the new settings.\r\nERROR INFO\r\n" +
                                     info);

    total_.Step("Phase 4 - Saving new settings to devices");
    info.clear();
    if (!SetOnRows(context_, {kSave}, false, &info))
        throw DeviceUnreachableError(
            "One or more modems failed to respond when saving the new settings. It is possible the Save User "
            "Settings command reached the modems, but the response did not reach the master. Therefore, the "
            "modem(s) are currently using the new settings, but if they reset, they might revert to old settings "
            "and become unreachable. It is suggested you try sending the save user settings command to these "
            "modems using the Advanced tab of WYX PC Setup, Modem view.\r\nERROR INFO\r\n" +
            info);

    // The answer is ignored on purpose: the settings are already saved, and a modem that resets
    // may not reply.
    SetOnRows(context_, {kReset}, false, nullptr);
}

// Only reads the signal level, so a test changes nothing on the modems.
void TRadioChangeRun::TestSteps()
{
    TWYXOperations operations(network_.GetComm());
    network_.GetComm()->SetCommandMode(ccmRaw);
    total_.SetMax(2);
    context_.Progress->SetMax(static_cast<int>(context_.Rows->size()));
    context_.Progress->SetPosition(0, "Starting");
    total_.SetPosition(1, "Phase 1 - Checking radio links");
    std::string info;
    if (!GetFromRows(context_, kIdLocalRssi, &info))
        throw DeviceUnreachableError("One or more modems did not respond when checking radio links. \r\nERROR INFO: \r\n" +
                                     info);
}

bool TRadioChangeRun::Run(const TdWYXValues& chosen, TdWYXValues& current)
{
    // The lambda is called before RunSteps returns, so its reference to chosen need not outlast
    // this call.
    return RunSteps([&] { Steps(chosen); },
                    "The operation was completely succesful. Your network is now using the new settings.\r\n", current);
}

bool TRadioChangeRun::RunTest(TdWYXValues& current)
{
    // With the empty text the success box shows only the elapsed time. A successful test goes
    // through ApplyResults as well.
    return RunSteps([&] { TestSteps(); }, "", current);
}

bool TRadioChangeRun::RunSteps(const std::function<void()>& steps, const std::string& successText,
                               TdWYXValues& current)
{
    const TDateTime start = context_.Clock();
    autoreset_ = TWYXValue(kIdAutoResetTime, "30");
    // Without this, answers of an earlier run could pass for answers of this one in the version
    // and reset time checks.
    for (TRadioChangeGridData& row : *context_.Rows) {
        row.ValueMap.clear();
        row.Status = "Starting";
        row.State = rrsNone;
    }
    bool success = false;
    try {
        steps();
        success = true;
    } catch (const DeviceUnreachableError& e) {
        ShowErrorBox(std::string("A modem is not responding to WYX messages. \r\n") +
                     "The process cannot be completed unless all modems are working properly. If the modem is not a "
                     "master or repeater modem, it can be excluded from the radio setting change process. " +
                     "\r\n\r\n" + e.what());
    } catch (const IncompatibleDeviceError& e) {
        ShowErrorBox(std::string("Incompatible firmware versions detected in the network. \r\n") +
                     "The process cannot be completed unless all modems have firmware versions which support\r\nthe "
                     "remote radio settings change operation." +
                     "\r\n\r\n" + e.what());
    } catch (const Exception& e) {
        ShowErrorBox(std::string("An unrecoverable error has occurred during the process. \r\n") + "Please wait " +
                     autoreset_.Value +
                     " seconds, then test connections to all modems (using for example Tools->WYX Radio connections "
                     "test) to find out the current state of the network" +
                     "\r\n\r\n" + e.what());
    }
    // After a failure the stored settings and current stay as they were, because ApplyResults is
    // skipped.
    if (success) {
        ShowInfoBox(successText + "Total elapsed time was " + ElapsedText(context_.Clock() - start));
        ApplyResults(current);
    }
    context_.Progress->SetPosition(0, "");
    total_.SetPosition(0, "Finished");
    return success;
}

void TRadioChangeRun::ApplyResults(TdWYXValues& current)
{
    TRadioChangeRows& rows = *context_.Rows;
    if (rows.empty())
        return;
    // The master's answers to the radio settings and the reset time describe the network; its
    // serial number, firmware, signal level and the commands do not.
    TdWYXValues prototypeValues;
    // Takes the last row as the master's, so the rows must arrive with the master at the end.
    for (const TWYXValue& v : rows.back().GetValues()) {
        if (!IsCommand(v.ID) && v.ID != kIdSerialNumber && v.ID != kIdFirmware && v.ID != kIdLocalRssi)
            prototypeValues.push_back(v);
    }
    if (TMModem* prototype = network_.GetPrototype()) {
        prototype->Properties.SetValues(prototypeValues);
        // The offered settings keep their order, and those the default modem does not hold
        // keep their values: the window goes on offering them.
        for (TWYXValue& setting : current) {
            // Asked for one setting at a time, after the new values were stored, so current shows
            // what the default modem now holds.
            const TdWYXValues held = prototype->Properties.GetValuesOf({setting});
            if (!held.empty())
                setting.Value = held.front().Value;
        }
    }
    std::set<TMModem*> done;
    for (TRadioChangeGridData& row : rows) {
        // The null test must come first, as the later ones use the pointer. A modem listed in
        // several rows is updated once, from its first row, and one that belongs to another
        // network is left alone.
        if (!row.Modem || !done.insert(row.Modem).second || row.Modem->GetNetwork() != &network_)
            continue;
        TdWYXValues values;
        for (const TWYXValue& v : row.GetValues()) {
            // Unlike for the default modem, serial number, firmware and signal level are kept
            // here, since they describe this very modem.
            if (!IsCommand(v.ID))
                values.push_back(v);
        }
        row.Modem->SetValues(values, nullptr, nullptr);
    }
}

}  // namespace wyx
