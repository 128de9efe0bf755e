// The topology's data and simple operations: device model, settings, the compatibility of a
// modem's values with the network, and the to-do list.

#include "model/MNetworkTopology.h"

#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/TextHelpers.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "platform/Convert.h"

namespace wyx {

namespace {

template <size_t N>
bool IsOneOf(WyxId id, const uint16_t (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Group 9 and 5 IDs and the numbers 0xC00 to 0xC7F are never written by the common settings.
constexpr int kNoSettingsNumberFirst = 0xC00;
constexpr int kNoSettingsNumberLast = 0xC7F;

}  // namespace

std::string TopologySettingsToText(const TMTopologySettings& settings)
{
    std::string text;
    for (const auto& [key, value] : settings) {
        if (key.empty() || value.empty())
            continue;
        if (!text.empty())
            text += ",";
        text += key + "=" + value;
    }
    return text;
}

void TopologySettingsFromText(TMTopologySettings& settings, const std::string& text)
{
    if (text.empty())
        return;
    for (const std::string& item : SplitTextToVector(text, ",")) {
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            settings[""] = item;
        else
            settings[item.substr(0, eq)] = item.substr(eq + 1);
    }
}

TMNetworkTopology::TMNetworkTopology(TMNetwork* network) : Network(network)
{
    DebugLog("TMNetworkTopology constructor");
    DeviceModel = std::make_unique<TMDeviceModel>(TMDeviceModel::kDefaultModelName);
    const std::vector<std::string> protocols = TMDeviceModel::GetAllRoutingProtocols();
    if (!protocols.empty())
        RoutingProtocol = protocols.front();
}

TMNetworkTopology::~TMNetworkTopology() { ClearTodoList(); }

TMDeviceModel* TMNetworkTopology::GetDeviceModel()
{
    const std::string& name = Settings[kDeviceModelKey];
    if (DeviceModel && name == DeviceModel->Name)
        return DeviceModel.get();
    SetDeviceModel(TMDeviceModel::NewModel(name));
    return DeviceModel.get();
}

void TMNetworkTopology::SetDeviceModel(std::unique_ptr<TMDeviceModel> model)
{
    DeviceModel = std::move(model);
    if (DeviceModel)
        Settings[kDeviceModelKey] = DeviceModel->Name;
}

bool TMNetworkTopology::IsModemCompatible(TMModem* modem)
{
    if (!modem || modem->GetModel().empty())
        return true;
    const TMDeviceModel* entry = TMDeviceModel::GetModel(modem->GetModel());
    return GetDeviceModel()->IsCompatible(entry->Name);
}

bool TMNetworkTopology::IsSettingApplicable(TMProperty* property, TMModem* modem)
{
    if (!property || !modem)
        return false;
    const _WyxParameterInfo info = property->GetDefinition();
    const WyxId id = info.id;
    const int group = WyxIdGroup(id);
    if (group == 9 || group == 5)
        return false;
    if (!info.writable)
        return false;
    if (id >= kIdRouteTableFirst && id <= kIdRouteTableLast) {
        const TMNetwork* network = modem->GetNetwork();
        if (!network || network->GetMaster() != modem)
            return false;
        // Asking creates no route count: a modem without one has no route entries.
        const double routeCount = modem->Properties.Contains(kIdRouteCount)
                                      ? modem->GetProperty(kIdRouteCount)->Parameter.GetNumericValue()
                                      : 0;
        if (id - kIdRouteTableFirst >= static_cast<int>(routeCount))
            return false;
    }
    const int number = WyxIdNumber(id);
    return number < kNoSettingsNumberFirst || number > kNoSettingsNumberLast;
}

TdWYXValues TMNetworkTopology::GetCommonIds() { return GetDeviceModel()->GetValues(idtNetworkCommon); }

TdWYXValues TMNetworkTopology::GetModemIds() { return GetDeviceModel()->GetValues(idtRadioChange); }

namespace {

// Whether the modem's limit and the received one conflict, below for a minimum, above for a
// maximum. A limit that is not a number on either side (an empty setting, an unsupported ID) is
// no proof of a fit: unless both texts are the same it counts as a conflict, for the person to
// judge.
bool LimitConflicts(const std::string& own, const std::string& received, bool minimum)
{
    int32_t ownNumber = 0;
    int32_t receivedNumber = 0;
    if (!TryStrToInt(own, ownNumber) || !TryStrToInt(received, receivedNumber))
        return own != received;
    return minimum ? ownNumber < receivedNumber : ownNumber > receivedNumber;
}

}  // namespace

TdWYXValues TMNetworkTopology::GetValuesForModem(TMModem* modem, const TdWYXValues& values)
{
    TdWYXValues conflicts;
    if (!modem)
        return conflicts;
    for (const TWYXValue& value : values) {
        bool conflict;
        if (!modem->Properties.Contains(value.ID)) {
            conflict = true;
        } else if (IsOneOf(value.ID, kIdsCompatibilityMinimum)) {
            conflict = LimitConflicts(modem->GetProperty(value.ID)->GetValue(), value.Value, true);
        } else if (IsOneOf(value.ID, kIdsCompatibilityMaximum)) {
            conflict = LimitConflicts(modem->GetProperty(value.ID)->GetValue(), value.Value, false);
        } else if (value.ID == kIdModel) {
            conflict = !GetDeviceModel()->IsCompatible(modem->GetModel());
        } else {
            conflict = modem->GetProperty(value.ID)->GetValue() != value.Value;
        }
        if (conflict)
            conflicts.push_back(value);
    }
    return conflicts;
}

void TMNetworkTopology::AddTodo(std::unique_ptr<TMTodoItem> item)
{
    if (item)
        TodoList.push_back(std::move(item));
}

void TMNetworkTopology::ClearTodoList()
{
    std::scoped_lock lock(TodoLock);
    while (!TodoList.empty())
        TodoList.pop_back();
}

std::vector<TMTodoItem*> TMNetworkTopology::GetTodoList() const
{
    std::vector<TMTodoItem*> items;
    for (auto& item : TodoList)
        items.push_back(item.get());
    return items;
}

}  // namespace wyx
