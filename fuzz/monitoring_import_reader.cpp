// deps: wyx_files wyx_model wyx_devices wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as a system file's text (a document of the current format or the older
// line-oriented layout), takes its triggers and actions as the monitoring view's import does,
// builds the confirmation list and adds them twice to fresh settings: every added object has an
// object ID of its own and the list holds exactly one line per trigger and action.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzDefinitions.h"
#include "files/MonitoringImport.h"
#include "model/MMonitoringSettings.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

const bool kDefinitions = InstallFuzzDefinitions();

size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    return lines;
}

size_t CountChar(const std::string& text, char c)
{
    size_t n = 0;
    for (char x : text)
        n += x == c ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TMMonitoringImport import;
    try {
        import = ReadMonitoringImportText(text);
    } catch (const Exception&) {
        return 0;  // refused input: a clear error is all we ask for
    }
    TMMonitoringSettings settings;
    const std::string list = MonitoringImportListText(import, settings);
    const size_t count = import.Triggers.size() + import.Actions.size();
    // No text of the file may start a line of its own: every CR and LF ends one entry.
    if (CountLines(list) != count || CountChar(list, '\n') != count || CountChar(list, '\r') != count)
        std::abort();

    AddMonitoringImport(settings, import);
    AddMonitoringImport(settings, import);
    std::set<std::string> ids;
    for (const TMTrigger& trigger : settings.TriggerList)
        ids.insert(trigger.ObjectId);
    for (const auto& action : settings.ActionList)
        ids.insert(action->ObjectId);
    if (ids.size() != 2 * count)
        std::abort();
    return 0;
}
