// deps: wyx_monitoring wyx_files wyx_operations wyx_model wyx_protocol wyx_foundation wyx_platform
// Reads arbitrary bytes as the combined diagnostics value a modem answers with, as the monitoring
// program does before it processes the single values: at most six values in their fixed order,
// each a copy of the answer but for ID and value, and a voltage that is a whole number of tenths.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/WellKnownIds.h"
#include "monitoring/MLogFiles.h"
#include "monitoring/MMonitor.h"
#include "platform/Convert.h"
#include "protocol/WYXPacket.h"

using namespace wyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMMLogEntry combined;
    combined.CommandType = kWyxCmdValue;
    combined.WYXID = kIdRadioStatus;
    combined.Value.assign(reinterpret_cast<const char*>(data), size);
    combined.Target.ID = "M";
    const std::vector<TMMLogEntry> parts = SplitDiagnostics(combined);
    if (parts.size() > 6 || (parts.size() > 3 && parts.size() != 6))
        std::abort();
    const WyxId ids[] = {kIdLocalRssi, kIdLocalNoise, kIdLocalSnr, kIdVoltage, kIdTemperature, kIdTxPower};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].WYXID != ids[i] || parts[i].Target.ID != "M" || parts[i].CommandType != kWyxCmdValue)
            std::abort();
        int32_t tenths = 0;
        if (ids[i] == kIdVoltage && !TryStrToInt(parts[i].Value, tenths))
            std::abort();
    }
    // Whatever the value holds, a log line of it is one line.
    if (OneLine(combined.Value).find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
