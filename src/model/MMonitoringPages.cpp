// The monitoring configuration pages' parameters, estimates, anycast check and grid texts.

#include "model/MMonitoringPages.h"

#include <cmath>
#include <cstdio>

#include "devices/MDeviceModel.h"
#include "foundation/ObjectId.h"
#include "foundation/VersionInfo.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MMonitoringSettings.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {

// Turns the monitoring settings into the texts of the configuration pages and checks the numbers
// typed there. The settings are only read: an accepted number goes back through an output argument
// and a refusal is worded separately, so storing is left to the caller. Grid cells are built per
// row and column, and target names are looked up in the system on each call, so a renamed modem
// shows its new name. A row, column or target that does not exist gives an empty cell.
const char* const kInvalidDataCacheSizeText = "Invalid Data Cache Size";
// Used both for the comparison in NetworksWithoutAnycastFirmware and in the warning text, so the
// two cannot drift apart.
const char* const kAnycastMinimumFirmware = "4.0.13.13";

// The order must match the case numbers in PollItemCellText: "WYXID" at index 4 heads what case 4
// returns. The trigger and action headers below are tied to their cell functions in the same way.
const std::array<const char*, 9> kPollListHeaders = {
    "Network", "Comm Port", "Target", "WYX Command", "WYXID", "SetVal Value", "Mode", "Timeout", "Retry Count"};
const std::array<const char*, 6> kTriggerHeaders = {"Name", "WYXID", "Target", "Condition", "Threshold", "Actions"};
const std::array<const char*, 3> kActionHeaders = {"Name", "Type", "Description"};

// Both ends of a range are allowed values; ReadTypedNumber refuses only what lies beyond them.
const TMNumberRange kCycleDelayRange = {1, 10000};
const TMNumberRange kMsgDelayRange = {1, 1000};
const TMNumberRange kRetryCountRange = {1, 1000};
const TMNumberRange kDataCacheSizeRange = {0, INT32_MAX};
const TMNumberRange kPollTimeoutRange = {0, INT32_MAX};
const TMNumberRange kPollRetryCountRange = {0, UINT16_MAX};

namespace {

constexpr double kBytesPerGraphPoint = 16.0;
constexpr double kBytesPerMegabyte = 1048576.0;
constexpr int32_t kSecondsPerDay = 86400;
// The model family whose older firmware cannot answer anycast polls.
constexpr const char* kAnycastCheckedModel = "M4Q";

std::string Decimal(uint64_t value)
{
    // Room for the 20 digits of the largest 64-bit number and the terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    return buffer;
}

// A property's value without creating the property.
std::string StoredValue(TMModem& modem, WyxId id)
{
    // Contains is asked first because GetProperty creates what is missing.
    return modem.Properties.Contains(id) ? modem.GetProperty(id)->GetValue() : std::string();
}

// The type of the ID decides the text. Only a modem is looked up, and one that is no longer in the
// system gives empty text; network and system targets have fixed wording.
std::string TargetOfPollItem(TMSystem& system, const std::string& targetId)
{
    if (IsObjectIdOfType(targetId, otModem)) {
        TMModem* modem = system.FindModem(targetId);
        return modem ? modem->GetName() : std::string();
    }
    if (IsObjectIdOfType(targetId, otNetwork))
        return "All modems in network";
    if (IsObjectIdOfType(targetId, otSystem))
        return "All modems in system";
    return {};
}

std::string TargetOfTrigger(TMSystem& system, const std::string& targetId)
{
    if (IsObjectIdOfType(targetId, otModem)) {
        TMNetwork* network = nullptr;
        TMModem* modem = system.FindModem(targetId, &network);
        if (!modem || !network)
            return {};
        // A modem "Pump" in a network whose NetID is "12" reads "Pump in 12".
        return modem->GetName() + " in " + network->GetNetID();
    }
    if (IsObjectIdOfType(targetId, otNetwork)) {
        TMNetwork* network = system.FindNetwork(targetId);
        return network ? network->GetNetID() : std::string();
    }
    return {};
}

}  // namespace

// ---- polled parameters ----

std::vector<std::string> DiagnosticParameterNames(TMSystem& system)
{
    std::vector<std::string> names;
    // Only the first network's device model supplies the names; without a network, topology or
    // model the list is empty.
    TMNetwork* first = system.GetNetworkCount() > 0 ? system.GetNetwork(0) : nullptr;
    TMNetworkTopology* topology = first ? first->GetTopology() : nullptr;
    TMDeviceModel* model = topology ? topology->GetDeviceModel() : nullptr;
    if (!model)
        return names;
    for (const TWYXValue& value : model->GetValues(idtMonitoring))
        names.push_back(TWYXIdentifiers::GetName(value.ID));
    return names;
}

std::vector<WyxId> PolledIdsOfNames(const std::vector<std::string>& names)
{
    std::vector<WyxId> ids;
    ids.reserve(names.size());
    // Gives one ID per name in the same order, duplicates included, so an index is valid in both
    // lists.
    for (const std::string& name : names)
        ids.push_back(TWYXIdentifiers::FindDefinitionByName(name).id);
    return ids;
}

bool IsNameOfPolledId(const std::string& name, const std::vector<WyxId>& polled)
{
    for (const WyxId id : polled)
        if (SameText(name, TWYXIdentifiers::GetName(id)))
            return true;
    return false;
}

// ---- estimates ----

std::string FormatOptionalDecimal(double value)
{
    // Rounding to whole tenths before splitting lets a carry reach the whole part: 1.96 becomes 20
    // tenths and reads "2". A zero whole part is left out, so 0.26 reads ".3".
    const double tenths = std::round(std::fabs(value) * 10.0);
    // Also keeps the conversion to uint64_t in range, since converting a NaN, an infinity or a too
    // large double is undefined.
    if (!std::isfinite(tenths) || tenths >= 1e18)
        return "0";
    const auto whole = static_cast<uint64_t>(tenths) / 10;
    const auto decimal = static_cast<unsigned>(static_cast<uint64_t>(tenths) % 10);
    std::string text = whole > 0 ? Decimal(whole) : std::string();
    if (decimal > 0)
        text += "." + std::to_string(decimal);
    // Returned before the sign is added, so -0.04 reads "0" and not "-0".
    if (text.empty())
        return "0";
    return value < 0 ? "-" + text : text;
}

TMMonitoringEstimates EstimateMonitoring(const TMMonitoringSettings& settings, uint32_t networkCount)
{
    TMMonitoringEstimates result;
    // A delay of 0 counts as one second, which also avoids a division by zero.
    const int32_t delay = settings.MsgDelay == 0 ? 1 : settings.MsgDelay;
    // Whole polls only: a delay of 7 gives 12342. A delay above 86400 gives 0 and is refused
    // below, so the days are never divided by zero.
    const int32_t pollsPerDay = delay > 0 ? kSecondsPerDay / delay : 0;
    if (settings.DataCacheSize < 0 || pollsPerDay <= 0) {
        result.MemoryUse = kInvalidDataCacheSizeText;
        return result;
    }
    // The conversion to double comes before the multiplication, so large lists and caches cannot
    // overflow an integer. Ten items with a cache of 65536 give 655360 points, at 16 bytes each 10
    // MBytes.
    const double points = static_cast<double>(settings.PollList.size()) * settings.DataCacheSize;
    result.MemoryUse = "Estimated total graphs RAM memory use: " +
                       FormatOptionalDecimal(points * kBytesPerGraphPoint / kBytesPerMegabyte) + " MBytes";
    if (networkCount > 0) {
        // With 864000 points, two networks and 86400 polls a day, this gives 5 days. Without
        // networks GraphAge stays empty.
        const double days = points / networkCount / pollsPerDay;
        result.GraphAge = "Estimated typical length of graphs: " + FormatOptionalDecimal(days) + " days";
    }
    return result;
}

// ---- typed numbers ----

bool ReadTypedNumber(const std::string& text, const TMNumberRange& range, int64_t& value)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(" \t");
    size_t at = first;
    const bool negative = text[at] == '-';
    if (negative || text[at] == '+')
        ++at;
    // A sign with no digits after it is no number.
    if (at > last)
        return false;
    // More digits than any range holds are refused before they could overflow.
    constexpr size_t kMaxDigits = 18;
    // The sign is not counted but leading zeros are; 18 digits always fit in int64_t.
    if (last - at + 1 > kMaxDigits)
        return false;
    int64_t number = 0;
    for (; at <= last; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        number = number * 10 + (text[at] - '0');
    }
    if (negative)
        number = -number;
    if (number < range.Min || number > range.Max)
        return false;
    // Written only on success, so after a refusal the caller still has its old number to show
    // through RefusedNumberText.
    value = number;
    return true;
}

std::string RefusedNumberText(const std::string& caption, const std::string& text, const TMNumberRange& range,
                              int64_t stored)
{
    return caption + ": \"" + text + "\" is not a whole number from " + std::to_string(range.Min) + " to " +
           std::to_string(range.Max) + ". It stays " + std::to_string(stored) + ".";
}

// ---- anycast ----

std::string AnycastFirmwareWarningText()
{
    return std::string("Detected firmware version in one or more of the networks that dont support the Anycast "
                       "option. Monitoring might not work as expected. The used firmware for the master modem "
                       "should be at least version ") +
           kAnycastMinimumFirmware + " or later.";
}

std::vector<std::string> NetworksWithoutAnycastFirmware(TMSystem& system)
{
    std::vector<std::string> names;
    for (const auto& network : system.Networks) {
        TMModem* master = network->GetMaster();
        if (!master)
            continue;
        // A master with no stored model yields empty text, so its network is passed over like that
        // of another model.
        if (StoredValue(*master, kIdModel).find(kAnycastCheckedModel) == std::string::npos)
            continue;
        // The required version is the first argument and the master's own the second; swapped, the
        // check would report the wrong networks.
        if (!IsVersionAtLeast(kAnycastMinimumFirmware, StoredValue(*master, kIdFirmware)))
            names.push_back(network->GetName());
    }
    return names;
}

// ---- grids ----

std::string PollItemCellText(TMSystem& system, const TMMonitoringSettings& settings, uint32_t index, int column)
{
    if (index >= settings.PollList.size())
        return {};
    const TMPollItem& item = settings.PollList[index];
    switch (column) {
    case 0:
        return item.NetworkName;
    case 1:
        return item.MasterPort;
    case 2:
        return TargetOfPollItem(system, item.TargetID);
    case 3:
        return TWYXIdentifiers::CommandToText(static_cast<char>(item.CommandType));
    case 4:
        return TWYXIdentifiers::GetName(item.WYXID);
    case 5:
        return item.Value;
    case 6:
        // The mode belongs to the settings as a whole, so it is the same in every row.
        return settings.Online ? "Online" : "Offline";
    case 7:
        return Decimal(item.Timeout);
    case 8:
        return Decimal(item.RetryCount);
    default:
        return {};
    }
}

std::string TriggerCellText(TMSystem& system, const TMMonitoringSettings& settings, uint32_t index, int column)
{
    if (index >= settings.TriggerList.size())
        return {};
    const TMTrigger& trigger = settings.TriggerList[index];
    switch (column) {
    case 0:
        return trigger.Name;
    case 1:
        // The "no ID" value is caught before the name lookup and shown as a word.
        return trigger.WYXID == kWyxNoId ? std::string("none") : TWYXIdentifiers::GetName(trigger.WYXID);
    case 2:
        return TargetOfTrigger(system, trigger.TargetID);
    case 3:
        return TriggerConditionToText(trigger.Condition);
    case 4:
        return trigger.Threshold;
    case 5:
        // Actions are found by the trigger's object ID, not by its row, so reordering the list
        // does not mix them up.
        return settings.GetActionNamesOfTrigger(trigger.ObjectId);
    default:
        return {};
    }
}

std::string ActionCellText(const TMMonitoringSettings& settings, uint32_t index, int column)
{
    // No index check is made here; a row without an action is recognised by the null pointer.
    const TMAction* action = settings.GetAction(index);
    if (!action)
        return {};
    switch (column) {
    case 0:
        return action->GetName();
    case 1:
        return ActionTypeToText(action->GetType());
    case 2:
        return action->GetDescription();
    default:
        return {};
    }
}

}  // namespace wyx
