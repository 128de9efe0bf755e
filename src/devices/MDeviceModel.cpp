/*
 * Turns a modem name into a model object that carries its features, ID lists, compatible models
 * and routing protocols. An alias table reduces each accepted name to a canonical one, and
 * SetModel fills the object from that during construction. GetModel hands out shared read-only
 * objects from a cache built on first use, while NewModel builds a separate one for the caller. An
 * unknown name leads to the default model on both paths.
 */
#include "devices/MDeviceModel.h"

#include <mutex>
#include <utility>

#include "foundation/WellKnownIds.h"

namespace wyx {

const std::string TMDeviceModel::kDefaultModelName = "ZORVALINK M4Q WYX";
const std::string TMDeviceModel::kRoutingProtocol = "WYX Source Routing";

namespace {

const std::string kVq = "ZORVAMAX VQ";
const std::string kVq10W = "ZORVAMAX VQ 10W";
const std::string kVqQam = "ZORVAMAX VQ QAM";

// The canonical names, in the order in which GetModelNames returns them.
const std::vector<std::string>& ModelList()
{
    static const std::vector<std::string> list = {TMDeviceModel::kDefaultModelName, kVq, kVq10W, kVqQam};
    return list;
}

// Accepted model names and the canonical name of each. Names looked up without an entry are
// not added: they simply map to nothing, which gives the default model.
const std::map<std::string, std::string>& ModelAliases()
{
    // Every canonical name must also be a key here, or SetModel and IsModel would not recognise
    // it. A target must be a name SetModel has a branch for, since its last branch renames
    // whatever is left to kVq.
    static const std::map<std::string, std::string> aliases = {
        {"ZORVALINK M4Q WYX", "ZORVALINK M4Q WYX"},
        {"M4Q WYX", "ZORVALINK M4Q WYX"},
        {"M4Qd WYX", "ZORVALINK M4Q WYX"},
        {"M4Q VHF", "ZORVALINK M4Q WYX"},
        {"M4Qd VHF", "ZORVALINK M4Q WYX"},
        {"M4Q ORVEL WYX", "ZORVALINK M4Q WYX"},
        {"M4Qd ORVEL WYX", "ZORVALINK M4Q WYX"},
        {"ZORVAMAX VQ", "ZORVAMAX VQ"},
        {"ZORVAMAX VQ 10W", "ZORVAMAX VQ 10W"},
        {"ZORVAMAX VQ 5W", "ZORVAMAX VQ"},
        {"ZORVAMAX VQ QAM", "ZORVAMAX VQ QAM"},
    };
    return aliases;
}

// The match is exact, including case and spaces; an empty result means the name is unknown.
std::string CanonicalName(const std::string& name)
{
    const auto& aliases = ModelAliases();
    const auto it = aliases.find(name);
    return it == aliases.end() ? std::string() : it->second;
}

// One ready model per accepted name, built once; read without a lock afterwards.
const std::map<std::string, TMDeviceModel>& ModelCache()
{
    // Aliases of one model get separate objects: "M4Q VHF" and "M4Q WYX" give different addresses
    // but the same Name, so compare contents, not pointers. The constructor must not call
    // GetModel, which would re-enter this initialiser.
    static const std::map<std::string, TMDeviceModel> cache = [] {
        std::map<std::string, TMDeviceModel> c;
        for (const auto& [name, target] : ModelAliases())
            c.emplace(name, TMDeviceModel(target));
        return c;
    }();
    return cache;
}

}  // namespace

TMDeviceModel::TMDeviceModel() : TMDeviceModel(kDefaultModelName) {}

TMDeviceModel::TMDeviceModel(std::string modelName) : Name(modelName)
{
    SetModel(modelName);
}

void TMDeviceModel::Add(TdWYXIDType type, std::initializer_list<uint16_t> ids)
{
    // Appends to the category and creates it on first use. The order of the IDs matters, because
    // GetFirstValue returns the first.
    TdWYXValues& list = Values[type];
    for (uint16_t id : ids)
        list.emplace_back(id, std::string());
}

void TMDeviceModel::SetModel(const std::string& modelName)
{
    // Meant to run once per object, from the constructor: the lists below are appended to and
    // never cleared, so a second call would double them.
    Name = CanonicalName(modelName);
    if (Name.empty())
        Name = kDefaultModelName;
    RoutingProtocols.push_back(kRoutingProtocol);

    if (Name == kDefaultModelName) {
        Features = {mfAnycastPolling, mfRadioSettingChange, mfTerminalAddressLength, mfReturnRoutes,
                    mfNetworkIdLevel};
        Add(idtRadioChange, {kIdFrequency, kIdSecondFrequency, 0x110E, kIdNetworkId, kIdNetworkIdLevel});
        // The idtRadioChange IDs plus the master address; the same relation holds for the VQ
        // models below, so a change to one list usually concerns the other.
        Add(idtNetworkCommon, {kIdFrequency, kIdSecondFrequency, 0x110E, kIdNetworkId, kIdNetworkIdLevel, kIdMasterAddress});
        Add(idtHardwareCompatibility,
            {0x9105, 0x5107, 0x5108, 0x5109, 0x510A, 0x9128, 0x9129, 0x912A, 0x912B, 0x912C, kIdModel});
        Add(idtMonitoring, {kIdRssi, 0x1050, 0x1053, 0x106F, kIdRadioStatus});
        Add(idtFrequency, {kIdFrequency});
        Add(idtSecondFrequency, {kIdSecondFrequency});
        Add(idtRadioParameter, {0x110E});
        Add(idtSerialNumber, {0x128C});
        Add(idtModel, {kIdModel});
        Add(idtFirmwareVersion, {kIdFirmware});
        Add(idtTxPower, {0x110B});
        Add(idtTxPowerMin, {0x1126});
        Add(idtTxPowerMax, {0x1127});
        return;
    }

    // From here on only the three VQ models remain. They share these lists and differ in the
    // transmit power IDs and the compatible models.
    Features = {mfAirEncryption};
    Add(idtRadioChange, {kIdFrequency, kIdSecondFrequency, kIdNetworkId, 0x1781, 0x11AC, 0x17CC, 0x17CD, 0x17D6});
    Add(idtNetworkCommon, {kIdFrequency, kIdSecondFrequency, kIdNetworkId, 0x1781, kIdMasterAddress, 0x11AC, 0x17CC, 0x17CD, 0x17D6});
    Add(idtHardwareCompatibility, {kIdModel});
    Add(idtMonitoring, {kIdRssi, 0x1050, 0x1053, 0x106F});
    Add(idtFrequency, {kIdFrequency});
    Add(idtSecondFrequency, {kIdSecondFrequency});
    Add(idtRadioParameter, {0x1781});
    Add(idtSerialNumber, {0x128C});
    Add(idtModel, {kIdModel});
    Add(idtFirmwareVersion, {kIdFirmware});
    if (Name == kVq10W) {
        Add(idtTxPower, {0x1164});
        Add(idtTxPowerMin, {0x9165});
        Add(idtTxPowerMax, {0x9166});
        // VQ and VQ 10W each list the other, which keeps compatibility the same in both
        // directions.
        CompatibleModels.insert(kVq);
    } else if (Name == kVqQam) {
        // The same power IDs as the default model, and no compatible models.
        Add(idtTxPower, {0x110B});
        Add(idtTxPowerMin, {0x1126});
        Add(idtTxPowerMax, {0x1127});
    } else {
        Name = kVq;
        Add(idtTxPower, {0x110B});
        Add(idtTxPowerMin, {0x9126});
        Add(idtTxPowerMax, {0x5120});
        CompatibleModels.insert(kVq10W);
    }
}

const TMDeviceModel* TMDeviceModel::GetModel(const std::string& modelName)
{
    const auto& cache = ModelCache();
    const auto it = cache.find(modelName);
    if (it != cache.end())
        return &it->second;
    // The reference is bound once. at() would throw if the default name were missing from the
    // alias table.
    static const TMDeviceModel& fallback = cache.at(kDefaultModelName);
    return &fallback;
}

std::unique_ptr<TMDeviceModel> TMDeviceModel::NewModel(const std::string& modelName)
{
    return std::make_unique<TMDeviceModel>(modelName);
}

std::vector<std::string> TMDeviceModel::GetModelNames(const std::string& filter)
{
    std::vector<std::string> names;
    // The candidate is asked about the filter. Filter "ZORVAMAX VQ" gives "ZORVAMAX VQ" by its own
    // name and "ZORVAMAX VQ 10W" through its compatible models.
    for (const std::string& name : ModelList())
        if (filter.empty() || GetModel(name)->IsCompatible(filter))
            names.push_back(name);
    return names;
}

std::vector<std::string> TMDeviceModel::GetAllRoutingProtocols()
{
    return {kRoutingProtocol};
}

bool TMDeviceModel::IsModel(const std::string& modelName) const
{
    // Aliases count: "M4Q VHF" is true for the default model. An unknown name becomes empty and so
    // is false even there, because SetModel never leaves Name empty.
    return CanonicalName(modelName) == Name;
}

bool TMDeviceModel::IsCompatible(const std::string& modelName) const
{
    const TMDeviceModel* other = GetModel(modelName);
    if (modelName == Name)
        return true;
    return CompatibleModels.count(other->Name) != 0;
}

TdWYXValues TMDeviceModel::GetValues(TdWYXIDType type) const
{
    // find is used rather than operator[], which would insert an empty category and cannot be
    // called on a const map. The caller gets a copy.
    const auto it = Values.find(type);
    return it == Values.end() ? TdWYXValues() : it->second;
}

uint16_t TMDeviceModel::GetFirstValue(TdWYXIDType type) const
{
    // For the default model idtHardwareCompatibility gives 0x9105, the first ID that SetModel
    // added.
    const auto it = Values.find(type);
    return it == Values.end() || it->second.empty() ? uint16_t{0xFFFF} : it->second.front().ID;
}

}  // namespace wyx
