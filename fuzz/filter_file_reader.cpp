// deps: wyx_filter wyx_foundation wyx_platform pugixml::pugixml
// Filter file reader: arbitrary bytes as a filter file, and as the set text of a system file.
// Whatever loads must write a text that reads back to itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "filter/WYXFilterFile.h"
#include "filter/WYXFilterSet.h"
#include "platform/Exception.h"

using namespace wyx;

namespace {

// One pass of writing and reading settles what the XML parser normalises (line ends,
// white-space-only text); from then on the text must be a fixed point.
void CheckStableText(const std::string& written)
{
    TWYXFilterFile once;
    if (!once.LoadFromXML(written))
        __builtin_trap();
    const std::string settled = once.ToXMLText();
    TWYXFilterFile twice;
    if (!twice.LoadFromXML(settled) || twice.ToXMLText() != settled || twice.SavedText != settled)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    TWYXFilterFile file;
    std::string reason;
    if (file.LoadFromFileBytes(bytes, reason)) {
        if (file.SavedText != file.ToXMLText())
            __builtin_trap();
        CheckStableText(file.ToXMLText());
    } else if (reason.empty()) {
        __builtin_trap();
    }

    TWYXFilterSet set;
    try {
        set.LoadFromXML(bytes);
    } catch (const Exception&) {
        // Not well-formed or a bad value: the set must be as it was.
        if (set.GetCount() != 0 || set.Name != "Protocol")
            __builtin_trap();
    }
    const std::string written = set.ToXMLText();
    TWYXFilterSet settled;
    TWYXFilterSet again;
    try {
        settled.LoadFromXML(written);
        again.LoadFromXML(settled.ToXMLText());
    } catch (const Exception&) {
        __builtin_trap();
    }
    if (again.ToXMLText() != settled.ToXMLText())
        __builtin_trap();
    return 0;
}
