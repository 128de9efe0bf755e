// The names of the monitoring log files: one file per kind and calendar day.
#include <cstdio>

#include "model/MMonitoringSettings.h"

namespace wyx {

namespace {

// Builds the path of a monitoring log file from the log's kind, its configured prefix and a
// calendar day. KindWord and the prefix choice in GetLogFileName both branch on the kind and both
// fall back to the main log, so a new kind has to be added to each.
const char* KindWord(int kind)
{
    switch (kind) {
    case lkAlarm: return kLogWordAlarm;
    case lkTrigger: return kLogWordTrigger;
    case lkAction: return kLogWordAction;
    default: return kLogWordMain;
    }
}

}  // namespace

std::string TMMonitoringSettings::GetLogFileName(int kind, TDateTime day) const
{
    const std::string& prefix = kind == lkAlarm     ? AlarmPrefix
                                : kind == lkTrigger ? TriggerPrefix
                                : kind == lkAction  ? ActionPrefix
                                                    : CommPrefix;
    std::string name = prefix + "_" + KindWord(kind) + "_";
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, dayOfMonth);
    // The prefix is searched too: the date goes before the first ".log" found, and no second
    // extension is added.
    const size_t log = name.find(".log");
    if (log != std::string::npos)
        name.insert(log, date);
    else
        name += std::string(date) + ".log";
    // Joined without a separator, so LogDir has to bring its own.
    return LogDir + name;
}

}  // namespace wyx
