#pragma once
// Picking, by name, one of the WYX IDs that the monitoring set-up offers beyond its basic
// choices: the trigger and poll item dialogs' "Select..." buttons.

#include <array>
#include <string>
#include <vector>

#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"

namespace wyx {

// The selection dialog as the set-up operations drive it (the Qt one in the set-up tool, a
// scripted one in tests): a caption, an advanced list of texts, a basic face of common names.
class ISelectStringDialog {
public:
    virtual ~ISelectStringDialog() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // One entry per line of the text; the first one is selected.
    virtual void SetStringList(const std::string& lines) = 0;
    // The advanced face (the whole list) or the basic one (the common names the list holds).
    virtual void SetAdvanced(bool advanced) = 0;
    // Modal; true on OK.
    virtual bool Execute() = 0;
    // The text taken by the last OK; kept between uses.
    virtual std::string GetSelectedText() const = 0;
};

// The offered IDs in the order their names are collected: link RSSI, input voltage, temperature,
// RSSI, the link measurement request and noise level.
extern const std::array<WyxId, 6> kSelectableMonitoredIds;

// The definition names of the offered IDs, sorted (byte order, as the shown list is).
std::vector<std::string> SelectableMonitoredIdNames();

// Shows the dialog captioned "Select WYX ID" in its advanced face with the sorted names and
// returns the chosen name; empty when it was cancelled. The dialog is left in its advanced face.
std::string SelectWyxID(ISelectStringDialog& dialog);

}  // namespace wyx
