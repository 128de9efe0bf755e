#pragma once
// The catalogue of supported radio-modem models: features, the WYX IDs of each ID category,
// compatible models, routing protocols, accepted model names and a cache of ready models.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/WYXValue.h"

namespace wyx {

enum TdModemFeature : int {
    mfAirEncryption = 0,
    mfAnycastPolling = 1,
    mfRadioSettingChange = 2,
    mfTerminalAddressLength = 3,
    mfReturnRoutes = 4,
    mfNetworkIdLevel = 5,
};

enum TdWYXIDType : int {
    idtRadioChange = 0,
    idtNetworkCommon = 1,
    idtHardwareCompatibility = 2,
    idtMonitoring = 3,
    idtFrequency = 4,
    idtSecondFrequency = 5,
    idtRadioParameter = 6,
    idtSerialNumber = 7,
    idtModel = 8,
    idtFirmwareVersion = 9,
    idtTxPower = 10,
    idtTxPowerMin = 11,
    idtTxPowerMax = 12,
};

class TMDeviceModel {
public:
    static const std::string kDefaultModelName;  // "ZORVALINK M4Q WYX"
    static const std::string kRoutingProtocol;   // "WYX Source Routing"

    TMDeviceModel();
    explicit TMDeviceModel(std::string modelName);

    // The cached model of the name (an unknown name gives the default model); owned by the
    // catalogue and valid until program end.
    static const TMDeviceModel* GetModel(const std::string& modelName);
    // A new model that the caller owns.
    static std::unique_ptr<TMDeviceModel> NewModel(const std::string& modelName);
    // The canonical names, those compatible with the filter when it is not empty.
    static std::vector<std::string> GetModelNames(const std::string& filter);
    static std::vector<std::string> GetAllRoutingProtocols();

    bool IsModel(const std::string& modelName) const;
    bool IsCompatible(const std::string& modelName) const;
    std::vector<std::string> GetRoutingProtocols() const { return RoutingProtocols; }
    TdWYXValues GetValues(TdWYXIDType type) const;
    // The first ID of the category; 0xFFFF when the category holds none.
    uint16_t GetFirstValue(TdWYXIDType type) const;
    bool HasFeature(TdModemFeature feature) const { return Features.count(feature) != 0; }

    bool operator==(const TMDeviceModel&) const = default;

    std::map<TdWYXIDType, TdWYXValues> Values;
    std::set<TdModemFeature> Features;
    std::set<std::string> CompatibleModels;
    std::vector<std::string> RoutingProtocols;
    std::string Name;

private:
    void SetModel(const std::string& modelName);
    void Add(TdWYXIDType type, std::initializer_list<uint16_t> ids);
};

}  // namespace wyx
