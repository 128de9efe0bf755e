// deps: wyx_files wyx_model wyx_devices wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as the text of an older XML system file, as the open command does after
// unpacking: the line XML, then its top-level nodes (a system, a network or a modem).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDefinitions.h"
#include "files/OlderSystemFiles.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/XMLFile.h"
#include "model/MSystem.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

const bool kConfigFolder = setenv("XDG_CONFIG_HOME", "/tmp/wyx-fuzz-older-forms", 1) == 0;
const bool kDefinitions = InstallFuzzDefinitions();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty())
        return 0;
    TScriptedDialogs dialogs;
    // The person agrees to import a network, so that its reader runs as well.
    dialogs.QueueResult(mrYes);
    TXMLFile file;
    file.LoadFromText(text);
    TMSystem system;
    try {
        OlderSystemFiles::ImportNodes(system, file, "fuzz.wqx");
    } catch (const Exception&) {
        // refused input: a clear error is all we ask for
    }
    return 0;
}
