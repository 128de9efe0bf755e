// deps: wyx_model wyx_devices wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as the line-oriented XML of the older system file, as a file load does,
// and reads the first "Network" and the first "Modem" element into fresh objects; whatever was
// read is written and read again until its text settles (OlderFormsRoundTrip.h).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDefinitions.h"
#include "OlderFormsRoundTrip.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// A password read from the input is stored protected: its key file goes to a folder of ours.
const bool kConfigFolder = setenv("XDG_CONFIG_HOME", "/tmp/wyx-fuzz-older-forms", 1) == 0;
const bool kDefinitions = InstallFuzzDefinitions();

template <typename Object>
void ReadAndCheck(const std::string& text, const char* name)
{
    std::unique_ptr<Object> object;
    try {
        object = ReadElement<Object>(text, name);
    } catch (const Exception&) {
        return;  // refused input: a clear error is all we ask for
    }
    CheckSettles(*object, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.empty())
        return 0;
    ReadAndCheck<TMNetwork>(text, "Network");
    ReadAndCheck<TMModem>(text, "Modem");
    return 0;
}
