// deps: wyx_model wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as a line of a monitoring log, as reading a log back does: a line is
// either taken whole or leaves the entry as it was but for its time; a line that was taken and is
// written again reads back to the same entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDefinitions.h"
#include "model/MLogEntry.h"

using namespace wyx;

namespace {

const bool kInstalled = InstallFuzzDefinitions();

bool SameRecord(const TMMLogEntry& a, const TMMLogEntry& b)
{
    return a.Connection == b.Connection && a.Target.NetworkName == b.Target.NetworkName &&
           a.Target.Address == b.Target.Address && a.Target.Name == b.Target.Name &&
           a.CommandType == b.CommandType && a.WYXID == b.WYXID && a.Value == b.Value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)kInstalled;
    const std::string line(reinterpret_cast<const char*>(data), size);
    TMMLogEntry entry;
    entry.Value = "untouched";
    const TMMLogEntry before = entry;
    if (!entry.FromLogLine(line)) {
        if (entry.Time != 0 || !SameRecord(entry, before))
            std::abort();
        return 0;
    }
    // Line breaks inside fields do not survive a write (CR LF becomes a blank), nor do names of
    // commands the writer does not know; what does survive must come back unchanged.
    if (line.find_first_of("\r\n") != std::string::npos || entry.CommandType == 0)
        return 0;
    TMMLogEntry again;
    if (!again.FromLogLine(entry.ToLogLine()) || !SameRecord(entry, again))
        std::abort();
    (void)GetTextField(line, '\t', static_cast<int>(size % 12) - 1);
    return 0;
}
