// The topology's settings text, device model, compatibility and applicable settings.

#include <gtest/gtest.h>

#include "NetworkFixture.h"
#include "devices/MDeviceModel.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"
#include "platform/Convert.h"

using namespace wyx;
using namespace wyx::test;

namespace {

// Settings travel as comma-separated name=value pairs, written in name order whatever order they
// were read in. Writing skips an entry whose value is empty, so ReturnRoutes with "" leaves no
// trace in the text.
TEST(TopologySettings, TextForms)
{
    TMTopologySettings settings{{"DeviceModel", "ZORVAMAX VQ"}, {"ReturnRoutes", ""}};
    EXPECT_EQ(TopologySettingsToText(settings), "DeviceModel=ZORVAMAX VQ");

    TMTopologySettings read;
    TopologySettingsFromText(read, "b=2,a=1");
    EXPECT_EQ(TopologySettingsToText(read), "a=1,b=2");

    // Reading merges into the map: DeviceModel is not in this text and keeps its value, while the
    // empty ReturnRoutes is overwritten with "true".
    TopologySettingsFromText(settings, "ReturnRoutes=true");
    EXPECT_EQ(settings["DeviceModel"], "ZORVAMAX VQ");
    EXPECT_EQ(settings["ReturnRoutes"], "true");

    TMTopologySettings odd;
    // Pieces are split at commas without trimming, and each piece at its first "=". So "plain"
    // lands under the empty name, and " x" keeps its leading space and gets "a=b".
    TopologySettingsFromText(odd, "plain, x=a=b");
    EXPECT_EQ(odd[""], "plain");
    EXPECT_EQ(odd[" x"], "a=b");
    EXPECT_EQ(TopologySettingsToText(odd), " x=a=b");
    TopologySettingsFromText(odd, "");
    EXPECT_EQ(odd.size(), 2u);
}

class TopologyTest : public NetworkTest {
protected:
    TMNetworkTopology& Topology() { return *network->GetTopology(); }
};

TEST_F(TopologyTest, NewTopologyAndItsDeviceModel)
{
    EXPECT_EQ(Topology().GetRoutingProtocol(), "WYX Source Routing");
    EXPECT_EQ(Topology().DeviceModel->Name, TMDeviceModel::kDefaultModelName);
    // This must come before GetDeviceModel, which stores the default name in Settings as it
    // resolves the model. It uses count because operator[] would itself insert an entry.
    EXPECT_EQ(Topology().Settings.count("DeviceModel"), 0u);
    EXPECT_EQ(Topology().GetDeviceModel()->Name, TMDeviceModel::kDefaultModelName);
    EXPECT_EQ(Topology().Settings["DeviceModel"], TMDeviceModel::kDefaultModelName);

    const std::string other = TMDeviceModel::GetModelNames("").back();
    // GetDeviceModel follows the name that stands in Settings at the time of the call, so a
    // changed setting takes effect without a further step.
    Topology().Settings["DeviceModel"] = other;
    EXPECT_EQ(Topology().GetDeviceModel()->Name, other);
    EXPECT_FALSE(Topology().GetCommonIds().empty());
}

TEST_F(TopologyTest, ModemCompatibility)
{
    TMModem* modem = AddModem("A", 2);
    EXPECT_TRUE(Topology().IsModemCompatible(nullptr));
    EXPECT_TRUE(Topology().IsModemCompatible(modem));  // no model yet
    // The topology still has its default model here, so a modem given the same model name fits.
    modem->SetModel(TMDeviceModel::kDefaultModelName);
    EXPECT_TRUE(Topology().IsModemCompatible(modem));
}

TEST_F(TopologyTest, ApplicableSettings)
{
    TMModem* master = AddModem("M", 1);
    TMModem* other = AddModem("A", 2);
    network->SetMaster(master);
    master->GetProperty(kIdRouteCount)->LoadValue("3");
    // The other modem gets the same route count as the master, so the refusal of its route entry
    // comes from its not being the master.
    other->GetProperty(kIdRouteCount)->LoadValue("3");
    // kIdRouteTableFirst is the first route entry. With a count of 3 the offsets 0 to 2 apply, so
    // + 2 is accepted and + 3 refused.
    const struct {
        const char* what;
        TMModem* modem;
        WyxId id;
        bool applicable;
    } cases[] = {
        {"third route entry on the master", master, kIdRouteTableFirst + 2, true},
        {"fourth route entry on the master", master, kIdRouteTableFirst + 3, false},
        {"route entry on another modem", other, kIdRouteTableFirst + 2, false},
        {"a writable setting", other, kIdFrequency, true},
        {"group 9", other, kIdSerialNumber, false},
        {"not writable", other, StringToWyxId("1.650"), false},
        {"number 0xC00", other, MakeWyxId(1, 0xC00), false},
        {"number 0xC80", other, MakeWyxId(1, 0xC80), false},
    };
    for (const auto& c : cases) {
        TMProperty* property = c.modem->GetProperty(c.id);
        EXPECT_EQ(Topology().IsSettingApplicable(property, c.modem), c.applicable) << c.what;
    }
    EXPECT_FALSE(Topology().IsSettingApplicable(nullptr, master));
    // The route count is read at each call: lowered from 3 to 2, it rules out the third entry that
    // was accepted above.
    master->GetProperty(kIdRouteCount)->LoadValue("2");
    EXPECT_FALSE(Topology().IsSettingApplicable(master->GetProperty(kIdRouteTableFirst + 2), master));
}

// GetValuesForModem returns the wanted values that the modem does not meet. Under a minimum ID the
// modem's 5 against a wanted 10 is a conflict and 12 is not; under a maximum ID 12 is one and 10
// is not; for other IDs a difference is enough, as with 868 and 869.
TEST_F(TopologyTest, ValuesThatDoNotFitTheModem)
{
    TMModem* modem = AddModem("A", 2);
    const WyxId minimum = kIdsCompatibilityMinimum[0];
    const WyxId maximum = kIdsCompatibilityMaximum[0];
    const struct {
        const char* modemValue;
        const char* wanted;
        WyxId id;
        bool conflict;
    } cases[] = {
        {"5", "10", minimum, true},
        {"10", "10", minimum, false},
        {"12", "10", minimum, false},
        {"12", "10", maximum, true},
        {"10", "10", maximum, false},
        // A limit that is not a number is no fit, and no conversion error either.
        {"", "10", minimum, true},
        {"10", "[unsupported]", maximum, true},
        {"", "", minimum, false},
        {"869", "869", kIdFrequency, false},
        {"868", "869", kIdFrequency, true},
    };
    for (const auto& c : cases) {
        modem->GetProperty(c.id)->LoadValue(c.modemValue);
        // One wanted value goes in at a time, so the size of the result is the verdict: 1 for a
        // conflict, 0 for a fit.
        const TdWYXValues result = Topology().GetValuesForModem(modem, {{c.id, c.wanted}});
        EXPECT_EQ(result.size(), c.conflict ? 1u : 0u) << WyxIdToString(c.id) << " " << c.modemValue;
    }
    EXPECT_EQ(Topology().GetValuesForModem(modem, {{StringToWyxId("1.5"), "1"}}).size(), 1u);  // absent
}

}  // namespace
