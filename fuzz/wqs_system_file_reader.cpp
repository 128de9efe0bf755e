// deps: wyx_files wyx_model wyx_devices wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as a version-1.0 system file: the loader's size checks and decoding,
// then, as the open command does, the decoded text (or the bytes themselves when the file is not
// valid) as the INI text of a system with its networks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDefinitions.h"
#include "files/OlderSystemFiles.h"
#include "files/WQSFileLoader.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

using namespace wyx;

namespace {

const bool kConfigFolder = setenv("XDG_CONFIG_HOME", "/tmp/wyx-fuzz-older-forms", 1) == 0;
const bool kDefinitions = InstallFuzzDefinitions();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TMWQSFileLoader loader;
    loader.LoadFromBytes(bytes);
    if (!loader.Valid && !loader.Text.empty())
        std::abort();
    if (loader.Valid && bytes.size() != 2 * loader.Text.size() + 50)
        std::abort();
    TIniFile ini;
    ini.SetText(loader.Valid ? OlderSystemFiles::PrepareSystemText(loader.Text) : bytes);
    TMSystem system;
    try {
        system.LoadFromIni(ini);
    } catch (const Exception&) {
        // refused input: a clear error is all we ask for
    }
    return 0;
}
