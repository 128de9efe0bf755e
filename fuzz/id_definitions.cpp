// deps: wyx_foundation wyx_platform
// The document of the ID definition file as the definition database reads it after unpacking.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/ZorvaWyxBase.h"

using namespace wyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TZorvaWyxBase base;
    const bool ok = base.LoadFromText(text);
    // A successful load holds complete definitions only.
    for (size_t i = 0; i < base.ValueCount(); ++i) {
        const TZorvaWyxValue* value = base.GetValue(i);
        if (!value || value->StaticChoices.Count() > text.size())
            std::abort();
    }
    if (ok && !base.GetLastError().empty())
        std::abort();
    return 0;
}
