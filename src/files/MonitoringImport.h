#pragma once
// Triggers and actions taken over from a system file into the current system's monitoring
// settings: reading them from the current format (packed or plain) or the older layout, the list
// a person confirms, and adding them.

#include <memory>
#include <string>
#include <vector>

#include "model/MAction.h"
#include "model/MTrigger.h"

namespace wyx {

class TMMonitoringSettings;
class TWYXProgressTracker;

// What one file holds, in file order, each trigger with the object ID the file gives it. The
// file's trigger-to-action pairs are not read.
struct TMMonitoringImport {
    std::vector<TMTrigger> Triggers;
    std::vector<std::unique_ptr<TMAction>> Actions;

    bool Empty() const { return Triggers.empty() && Actions.empty(); }
};

// The triggers and actions of a system file's text: the current format's "triggerList" and
// "actionList" of the document's "system"/"monitoringSettings", or the older layout's
// "TriggerList" and "ActionList" under the first top-level "System" element's
// "MonitoringSettings". An action of no known kind is skipped; a text with neither tree yields
// nothing. Raises Exception with the parser's message for a text that is neither a document of
// the current format nor an older tree, and EConvertError for an older trigger whose WYX ID is
// malformed.
TMMonitoringImport ReadMonitoringImportText(const std::string& text);

// The same from a file: the plain form (a file that begins as XML text) as it stands, any other
// file as a container with the system files' key and tag whose text is inflated (or taken as it
// is when it is not a zlib stream). A container with another tag yields nothing. Steps the
// progress after preparing, reading and decoding. Raises the container's "Loading from file
// failed." failure, or the plain file's failure to be read.
TMMonitoringImport ReadMonitoringImportFile(const std::string& fileName, TWYXProgressTracker* progress);

// For each imported trigger, in order, whether it keeps the file's object ID when added to the
// settings: when the file gives it one that no trigger of the settings, nor an earlier one of the
// import, holds. The others are added with a new ID, so no two triggers ever share
// one (their actions and their deletion go by it).
std::vector<bool> TriggersKeepingTheirIds(const TMMonitoringSettings& settings, const TMMonitoringImport& import);

// The list shown before anything is added: "Trigger <name>" per trigger (with a note when it
// gets a new ID, see TriggersKeepingTheirIds), then per action "Action <name>" with its kind and
// what it would run or write (a shell action's command and parameters, a file action's file, an
// e-mail action's recipient), each line ended by CR LF. Control characters of the file's texts
// are shown as blanks, so no text can add lines.
std::string MonitoringImportListText(const TMMonitoringImport& import, const TMMonitoringSettings& settings);

// Appends every trigger, with the file's object ID where TriggersKeepingTheirIds allows it and a
// new one otherwise, and every action with a new object ID. No trigger gets actions from the
// file; pairs that the settings already hold for a kept ID stay.
void AddMonitoringImport(TMMonitoringSettings& settings, const TMMonitoringImport& import);

}  // namespace wyx
