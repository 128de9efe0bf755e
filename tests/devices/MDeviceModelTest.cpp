// The device model catalogue: models, aliases, features, ID categories, compatibility and cache.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/MDeviceModel.h"

namespace wyx {
namespace {

using Names = std::vector<std::string>;

// Checks how the catalogue turns a name into a model and what that model then reports. Names go in
// through the constructor, GetModel or NewModel, and the resulting features, ID lists and
// compatible names are compared with fixed values. The helper flattens one category to its IDs in
// list order, so comparing with a vector also catches reordering. GetModel shares one object
// between calls for the same name, so the tests just read through its pointers.
std::vector<uint16_t> Ids(const TdWYXValues& values)
{
    std::vector<uint16_t> ids;
    for (const TWYXValue& v : values) {
        EXPECT_EQ(v.Value, "");
        ids.push_back(v.ID);
    }
    return ids;
}

TEST(DeviceModel, DefaultModelHoldsTheM4QColumn)
{
    const TMDeviceModel m;
    EXPECT_EQ(m.Name, "ZORVALINK M4Q WYX");
    EXPECT_EQ(m.Features, (std::set<TdModemFeature>{mfAnycastPolling, mfRadioSettingChange,
                                                     mfTerminalAddressLength, mfReturnRoutes, mfNetworkIdLevel}));
    EXPECT_TRUE(m.CompatibleModels.empty());
    EXPECT_EQ(m.GetRoutingProtocols(), Names{"WYX Source Routing"});
    EXPECT_EQ(Ids(m.GetValues(idtRadioChange)), (std::vector<uint16_t>{0x1100, 0x1101, 0x110E, 0x118B, 0x119A}));
    const auto hw = Ids(m.GetValues(idtHardwareCompatibility));
    ASSERT_EQ(hw.size(), 11u);
    EXPECT_EQ(hw.front(), 0x9105);
    EXPECT_EQ(hw.back(), 0x1304);
    size_t total = 0;
    for (int t = 0; t <= 12; ++t) {
        EXPECT_FALSE(m.GetValues(static_cast<TdWYXIDType>(t)).empty()) << t;
        total += m.GetValues(static_cast<TdWYXIDType>(t)).size();
    }
    EXPECT_EQ(total, 36u);
    // Type 13 lies just past the filled categories, and asking for it must give an empty list
    // instead of failing.
    EXPECT_TRUE(m.GetValues(static_cast<TdWYXIDType>(13)).empty());
}

TEST(DeviceModel, NamesResolveToTheirModels)
{
    const TMDeviceModel def;
    // Matching is exact: lower case or a trailing space is enough to miss ZORVAMAX VQ, and the
    // name then falls back to the default model.
    for (const char* name : {"M4Qd ORVEL WYX", "", "zorvamax vq", "ZORVAMAX VQ ", "M4Q VHF"})
        EXPECT_EQ(TMDeviceModel(name), def) << name;

    const TMDeviceModel vq5("ZORVAMAX VQ 5W");
    EXPECT_EQ(vq5.Name, "ZORVAMAX VQ");
    EXPECT_EQ(vq5.Features, std::set<TdModemFeature>{mfAirEncryption});
    EXPECT_EQ(vq5.CompatibleModels, std::set<std::string>{"ZORVAMAX VQ 10W"});
    EXPECT_EQ(vq5.GetFirstValue(idtTxPower), 0x110B);
    EXPECT_EQ(vq5.GetFirstValue(idtTxPowerMin), 0x9126);
    EXPECT_EQ(vq5.GetFirstValue(idtTxPowerMax), 0x5120);
    EXPECT_TRUE(vq5.IsModel("ZORVAMAX VQ"));
    EXPECT_TRUE(vq5.IsModel("ZORVAMAX VQ 5W"));
    // An unknown name builds a default model, but IsModel must not accept it as an alias of that
    // model.
    EXPECT_FALSE(def.IsModel("NO SUCH MODEL"));
}

TEST(DeviceModel, CategoriesAndFeaturesPerModel)
{
    // Outside hardware compatibility the first row has 36 - 11 = 25 IDs and the others 31 - 1 =
    // 30, so adding a hardware ID changes both hwCount and total.
    struct Case {
        const char* name;
        uint16_t txPower;
        size_t hwCount;
        size_t total;
        bool airEncryption;
    } cases[] = {
        {"ZORVALINK M4Q WYX", 0x110B, 11, 36, false},
        {"ZORVAMAX VQ", 0x110B, 1, 31, true},
        {"ZORVAMAX VQ 10W", 0x1164, 1, 31, true},
        {"ZORVAMAX VQ QAM", 0x110B, 1, 31, true},
    };
    for (const Case& k : cases) {
        const TMDeviceModel* m = TMDeviceModel::GetModel(k.name);
        EXPECT_EQ(m->Name, k.name);
        EXPECT_EQ(m->GetFirstValue(idtSerialNumber), 0x128C);
        EXPECT_EQ(m->GetFirstValue(idtModel), 0x1304);
        EXPECT_EQ(m->GetFirstValue(idtTxPower), k.txPower);
        EXPECT_EQ(m->GetValues(idtHardwareCompatibility).size(), k.hwCount);
        size_t total = 0;
        // Sums the map itself instead of asking for types 0 to 12, so an ID filed under another
        // type would also change the total.
        for (const auto& [type, list] : m->Values)
            total += list.size();
        EXPECT_EQ(total, k.total) << k.name;
        EXPECT_EQ(m->HasFeature(mfAirEncryption), k.airEncryption) << k.name;
        EXPECT_EQ(m->HasFeature(mfRadioSettingChange), !k.airEncryption) << k.name;
        // A model accepts its own name even when its compatible set is empty, as the default
        // model's is.
        EXPECT_TRUE(m->IsCompatible(k.name)) << k.name;
        EXPECT_EQ(m->GetRoutingProtocols(), TMDeviceModel::GetAllRoutingProtocols());
    }
}

TEST(DeviceModel, CacheAndCompatibility)
{
    EXPECT_EQ(TMDeviceModel::GetModel("M4Q VHF")->Name, "ZORVALINK M4Q WYX");
    EXPECT_EQ(*TMDeviceModel::GetModel("not a model"), TMDeviceModel());
    // Compares addresses: the second call must return the cached object, not an equal copy.
    EXPECT_EQ(TMDeviceModel::GetModel("ZORVAMAX VQ 10W"), TMDeviceModel::GetModel("ZORVAMAX VQ 10W"));
    EXPECT_EQ(*TMDeviceModel::NewModel("ZORVAMAX VQ QAM"), *TMDeviceModel::GetModel("ZORVAMAX VQ QAM"));

    const auto* vq = TMDeviceModel::GetModel("ZORVAMAX VQ");
    const auto* vq10 = TMDeviceModel::GetModel("ZORVAMAX VQ 10W");
    EXPECT_TRUE(vq->IsCompatible("ZORVAMAX VQ 10W"));
    EXPECT_TRUE(vq10->IsCompatible("ZORVAMAX VQ"));
    // The 5W alias leads to ZORVAMAX VQ when a model is built, but IsCompatible takes the name as
    // given and refuses it.
    EXPECT_FALSE(vq->IsCompatible("ZORVAMAX VQ 5W"));
    EXPECT_FALSE(TMDeviceModel::GetModel("ZORVAMAX VQ QAM")->IsCompatible("ZORVAMAX VQ"));
    EXPECT_FALSE(TMDeviceModel().IsCompatible("M4Q WYX"));

    // The filter is not resolved as an alias either: ZORVAMAX VQ 5W selects ZORVAMAX VQ 10W and
    // not ZORVAMAX VQ, which refused that name above.
    struct Case {
        const char* filter;
        Names names;
    } cases[] = {
        {"", {"ZORVALINK M4Q WYX", "ZORVAMAX VQ", "ZORVAMAX VQ 10W", "ZORVAMAX VQ QAM"}},
        {"ZORVAMAX VQ", {"ZORVAMAX VQ", "ZORVAMAX VQ 10W"}},
        {"ZORVAMAX VQ 10W", {"ZORVAMAX VQ", "ZORVAMAX VQ 10W"}},
        {"ZORVALINK M4Q WYX", {"ZORVALINK M4Q WYX"}},
        {"ZORVAMAX VQ QAM", {"ZORVAMAX VQ QAM"}},
        {"ZORVAMAX VQ 5W", {"ZORVAMAX VQ 10W"}},
        {"M4Q WYX", {}},
        {"unknown", {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TMDeviceModel::GetModelNames(k.filter), k.names) << k.filter;
}

}  // namespace
}  // namespace wyx
