#pragma once
// What the monitoring configuration pages of the set-up tool show and store, worked out without a
// display: the diagnostic parameters offered for polling, the polled IDs of the checked names,
// the memory and graph-length estimates, the ranges of the number fields and the reading of a
// typed number, the firmware check of the anycast send mode, and the cell texts of the poll
// list, trigger and action grids.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WYXIds.h"

namespace wyx {

class TMMonitoringSettings;
class TMSystem;

// ---- polled parameters ----

// The names of the diagnostic IDs of the first network's device model, in the model's order;
// empty without a network or a device model.
std::vector<std::string> DiagnosticParameterNames(TMSystem& system);
// The WYX ID of each name, looked up in any letter case, in the order of the names (a name that
// no definition has gives the unknown-name record's ID).
std::vector<WyxId> PolledIdsOfNames(const std::vector<std::string>& names);
// Whether the name, in any letter case, is the name of one of the IDs.
bool IsNameOfPolledId(const std::string& name, const std::vector<WyxId>& polled);

// ---- estimates ----

extern const char* const kInvalidDataCacheSizeText;  // "Invalid Data Cache Size"

struct TMMonitoringEstimates {
    // "Estimated total graphs RAM memory use: <MB> MBytes", or kInvalidDataCacheSizeText.
    std::string MemoryUse;
    // "Estimated typical length of graphs: <days> days"; empty when the label keeps its text
    // (no network, or estimates that cannot be computed).
    std::string GraphAge;
};

// Graph points: poll items times the points kept per graph, 16 bytes each; a graph's length in
// days from the points per network and the polls a day at one poll per message delay (0 counts
// as 1 second). A delay longer than a day, or a delay or cache size below 0, cannot be
// estimated.
TMMonitoringEstimates EstimateMonitoring(const TMMonitoringSettings& settings, uint32_t networkCount);
// A number as the pattern "#.#" shows it: one decimal at most, no zero before the point and no
// point without a decimal (0.09 gives ".1", 2.04 gives "2"); zero gives "0".
std::string FormatOptionalDecimal(double value);

// ---- typed numbers ----

// The values a number field takes; a typed value outside is refused, never cut to fit.
struct TMNumberRange {
    int64_t Min;
    int64_t Max;
};
extern const TMNumberRange kCycleDelayRange;      // seconds, 1 to 10000
extern const TMNumberRange kMsgDelayRange;        // seconds, 1 to 1000
extern const TMNumberRange kRetryCountRange;      // 1 to 1000
extern const TMNumberRange kDataCacheSizeRange;   // graph points, 0 to 2147483647
// A poll item's reply time-out in milliseconds (the connection's time-out is a signed 32-bit
// number) and its retry count (16 bits).
extern const TMNumberRange kPollTimeoutRange;     // 0 to 2147483647
extern const TMNumberRange kPollRetryCountRange;  // 0 to 65535

// The whole text, blanks around it aside, as a decimal whole number within the range. False,
// with value unchanged, for anything else: "", "-", "1.5", "0x10", "-5" for a range from 1.
bool ReadTypedNumber(const std::string& text, const TMNumberRange& range, int64_t& value);
// Why a typed text was not stored, and the value that stays: "<caption>: \"<text>\" is not a
// whole number from <min> to <max>. It stays <stored>."
std::string RefusedNumberText(const std::string& caption, const std::string& text, const TMNumberRange& range,
                              int64_t stored);

// ---- anycast ----

extern const char* const kAnycastMinimumFirmware;  // "4.0.13.13"
// The box shown for a network whose master cannot answer anycast polls.
std::string AnycastFirmwareWarningText();
// The names of the networks whose master's model name contains "M4Q" and whose firmware is older
// than the minimum, in system order. Networks without a master are skipped.
std::vector<std::string> NetworksWithoutAnycastFirmware(TMSystem& system);

// ---- grids ----

extern const std::array<const char*, 9> kPollListHeaders;
extern const std::array<const char*, 6> kTriggerHeaders;
extern const std::array<const char*, 3> kActionHeaders;

// The cell of an element's row; empty past the end of the list or for an unknown column.
std::string PollItemCellText(TMSystem& system, const TMMonitoringSettings& settings, uint32_t index, int column);
std::string TriggerCellText(TMSystem& system, const TMMonitoringSettings& settings, uint32_t index, int column);
std::string ActionCellText(const TMMonitoringSettings& settings, uint32_t index, int column);

}  // namespace wyx
