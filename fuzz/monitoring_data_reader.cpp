// deps: wyx_monitoring wyx_files wyx_operations wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as the XML text of a system file, as the monitoring program does: either
// the whole monitoring view comes back, its four per-network lists of one length, or the reader
// raises one of its exceptions.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "monitoring/MMonitoringData.h"
#include "platform/Exception.h"

using namespace wyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto result =
            WYXMonitoring::parseMonitoringData(std::string_view(reinterpret_cast<const char*>(data), size));
        const size_t n = result->NetworkIDs.size();
        if (!result->Settings || result->NetworkNames.size() != n || result->MasterIDs.size() != n ||
            result->MapBackgrounds.size() != n)
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
