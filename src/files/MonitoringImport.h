#pragma once
// Triggers and actions taken over from a system file of the older format into the current
// system's monitoring settings: reading them, the list a person confirms, and adding them.

#include <memory>
#include <string>
#include <vector>

#include "model/MAction.h"
#include "model/MTrigger.h"

namespace wyx {

class TMMonitoringSettings;
class TWYXProgressTracker;

// What one file holds, in file order. The file's trigger-to-action pairs are not read.
struct TMMonitoringImport {
    std::vector<TMTrigger> Triggers;
    std::vector<std::unique_ptr<TMAction>> Actions;

    bool Empty() const { return Triggers.empty() && Actions.empty(); }
};

// The children of "TriggerList" and "ActionList" under the first top-level "System" element's
// "MonitoringSettings" of a line-oriented XML text; an action node of no known kind is skipped,
// a text without that tree (the current format's) yields nothing. A trigger whose WYX ID is
// malformed raises EConvertError.
TMMonitoringImport ReadMonitoringImportText(const std::string& text);

// The same from a file read as system files are: the container with the system files' key and
// tag, its text inflated (or taken as it is when it is not a zlib stream). A container with
// another tag yields nothing. Steps the progress after preparing, reading and decoding. Raises
// the container's "Loading from file failed." failure.
TMMonitoringImport ReadMonitoringImportFile(const std::string& fileName, TWYXProgressTracker* progress);

// The list shown before anything is added: "Trigger <name>" per trigger, then per action
// "Action <name>" with its kind and what it would run or write (a shell action's command and
// parameters, a file action's file, an e-mail action's recipient), each line ended by CR LF.
// Control characters of the file's texts are shown as blanks, so no text can add lines.
std::string MonitoringImportListText(const TMMonitoringImport& import);

// Appends every trigger and every action, each with a new object ID: an import never brings an
// ID that the system (or an earlier import of the same file) already holds. No trigger gets
// actions.
void AddMonitoringImport(TMMonitoringSettings& settings, const TMMonitoringImport& import);

}  // namespace wyx
