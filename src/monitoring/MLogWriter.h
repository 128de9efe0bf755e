#pragma once
// Appends lines to the monitoring log files of the day. The file is chosen by the clock for
// every line, so the first line after midnight starts the new day's file.

#include <string>
#include <string_view>

namespace wyx {

class IMClock;
class TMMLogEntry;
class TMMonitoringSettings;

class TMLogWriter {
public:
    TMLogWriter(const TMMonitoringSettings& settings, IMClock& clock) : settings_(settings), clock_(clock) {}

    // The entry's line in today's main log; returns the line. File errors reach the caller.
    std::string WriteResult(const TMMLogEntry& entry);
    // A composed line (alarm, trigger, action) in today's file of the kind.
    void WriteLine(int kind, std::string_view line);
    // Today's file of the kind.
    std::string FileName(int kind);

private:
    const TMMonitoringSettings& settings_;
    IMClock& clock_;
};

}  // namespace wyx
