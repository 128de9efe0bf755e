// deps: wyx_model wyx_devices wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as a version-1.0 file held in an INI document and reads its network
// section ("NETWORK" or the first section named by a network object ID) and its modem section
// ("MODEM" or the first named by a modem object ID) into fresh objects; whatever was read is
// written as an older XML element and read again until its text settles (OlderFormsRoundTrip.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDefinitions.h"
#include "OlderFormsRoundTrip.h"
#include "foundation/ObjectId.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

using namespace wyx;

namespace {

const bool kConfigFolder = setenv("XDG_CONFIG_HOME", "/tmp/wyx-fuzz-older-forms", 1) == 0;
const bool kDefinitions = InstallFuzzDefinitions();

std::string SectionOf(const TIniFile& ini, const char* fixed, int type)
{
    if (ini.SectionExists(fixed))
        return fixed;
    for (const std::string& section : ini.ReadSections())
        if (IsObjectIdOfType(section, type))
            return section;
    return fixed;
}

template <typename Object>
void ReadAndCheck(const TIniFile& ini, const std::string& section, const char* name)
{
    auto object = std::make_unique<Object>();
    try {
        object->LoadFromIni(ini, section);
    } catch (const Exception&) {
        return;  // refused input: a clear error is all we ask for
    }
    CheckSettles(*object, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TIniFile ini;
    ini.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    ReadAndCheck<TMNetwork>(ini, SectionOf(ini, "NETWORK", otNetwork), "Network");
    ReadAndCheck<TMModem>(ini, SectionOf(ini, "MODEM", otModem), "Modem");
    return 0;
}
