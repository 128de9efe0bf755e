#pragma once
// The over-the-air radio settings change of a whole network: every included modem is checked,
// gets an automatic reset time that fits the network's depth, takes the new values farthest
// first and the master last, switches to them and saves them; a modem that does not take the
// new values resets every modem, so nothing half-changed is saved. The model changes only after
// success.

#include <functional>
#include <string>

#include "foundation/WellKnownIds.h"
#include "operations/RadioChangeRows.h"
#include "model/MLink.h"

namespace wyx {

// The run's failures are DeviceUnreachableError and IncompatibleDeviceError of the model.

constexpr const char* kRadioChangeMinimumFirmware = "4.0.13.29f";

// The automatic reset time the rows need (3000 ms per distance number, at least 10000 ms),
// written into autoreset; true when every row already reported exactly that value.
bool RequiredAutoresetTime(TRadioChangeRows& rows, TWYXValue& autoreset);
// True when every included row reported a firmware of at least the minimum.
bool CheckFirmwareVersions(TRadioChangeRows& rows);

class TRadioChangeRun {
public:
    // context names the rows, the window, the current operation's progress and the network;
    // its comm module is the network's.
    TRadioChangeRun(TMNetwork& network, TRadioRequestContext context, TWYXProgressTracker& total);

    // One run with the chosen changes. Shows the outcome in a message box; on success applies
    // what the modems answered to the model and refreshes current (the offered settings).
    bool Run(const TdWYXValues& chosen, TdWYXValues& current);
    // The network test: every included row's modem is asked for its signal level once, with the
    // loop's retries; on success the replies go into the model as after a change.
    bool RunTest(TdWYXValues& current);

    // After success: what the master answered goes into the prototype and each row's answers
    // into its modem; commands and the master's own identity are left out.
    void ApplyResults(TdWYXValues& current);

    // The automatic-reset value of the last run: "30" until step 4 computes it.
    const TWYXValue& Autoreset() const { return autoreset_; }

private:
    void Steps(const TdWYXValues& chosen);
    void TestSteps();
    // The run's frame: rows prepared, failures shown, progress reset at the end.
    bool RunSteps(const std::function<void()>& steps, const std::string& successText, TdWYXValues& current);

    TMNetwork& network_;
    TRadioRequestContext context_;
    TWYXProgressTracker& total_;
    TWYXValue autoreset_{kIdAutoResetTime, "30"};
};

}  // namespace wyx
