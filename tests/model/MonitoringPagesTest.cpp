// What the monitoring configuration pages show, worked out without a display: the offered
// diagnostic parameters, the estimates, the anycast firmware check and the grid cells.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetworkFixture.h"
#include "foundation/GuiThread.h"
#include "foundation/ObjectId.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MMonitoringPages.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "operations/MSelectWyxID.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

using namespace wyx;

namespace {

// Works out the texts of the monitoring pages by calling the page functions directly on a real
// system. The fixture keeps the system and a pointer to its monitoring settings. A test changes
// the settings through that pointer, then hands system and settings to the function that builds a
// cell, an estimate or a list. Networks and modems are added through the two helpers, and
// triggers, actions and poll items refer to them by ObjectId alone. The tests of number reading
// and decimal formatting need no system and do without the fixture.
class MonitoringPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseShippedIds();
        settings = system.GetMonitoringSettings();
    }

    TMNetwork* AddNetwork(const std::string& name)
    {
        TMNetwork* network = system.AddNetwork(false);
        network->SetName(name);
        return network;
    }

    // The modem is built for its network and then handed over to it, so the tests hold just the
    // plain pointer that the network gives back.
    TMModem* AddModem(TMNetwork* network, const std::string& name, uint16_t address)
    {
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName(name);
        modem->SetAddress(address);
        return modem;
    }

    // Members are destroyed in reverse order, so the system goes first, while the GUI thread
    // object and its scope still exist. Keep the system declared after these two.
    TManualGuiThread gui;
    TScopedGuiThread guiScope{&gui};
    TMSystem system;
    TMMonitoringSettings* settings = nullptr;
};

}  // namespace

TEST(TypedNumber, OnlyAWholeDecimalNumberOfTheRangeIsRead)
{
    struct Case {
        const char* text;
        TMNumberRange range;
        bool read;
        int64_t value;
    };
    // The pairs at the limits fix the ranges: 1000 is read and 1001 refused for the message delay,
    // while 0 is refused there but read for the cache size. Blanks around the number and a leading
    // plus are accepted. Hexadecimal forms, a decimal point and a blank between digits are not.
    // The 23-digit text does not fit 64 bits, so it must be refused and not wrapped into the
    // range.
    const Case cases[] = {
        {"5", kMsgDelayRange, true, 5},
        {" 1000 ", kMsgDelayRange, true, 1000},
        {"+7", kMsgDelayRange, true, 7},
        {"1001", kMsgDelayRange, false, 0},
        {"0", kMsgDelayRange, false, 0},
        {"0", kDataCacheSizeRange, true, 0},
        {"-5", kMsgDelayRange, false, 0},
        {"-", kMsgDelayRange, false, 0},
        {"", kMsgDelayRange, false, 0},
        {"  ", kMsgDelayRange, false, 0},
        {"1 2", kMsgDelayRange, false, 0},
        {"3.5", kMsgDelayRange, false, 0},
        {"0x10", kMsgDelayRange, false, 0},
        {"$10", kMsgDelayRange, false, 0},
        {"2147483647", kDataCacheSizeRange, true, 2147483647},
        {"2147483648", kDataCacheSizeRange, false, 0},
        {"99999999999", kDataCacheSizeRange, false, 0},
        {"99999999999999999999999", kDataCacheSizeRange, false, 0},
        {"65535", kPollRetryCountRange, true, 65535},
        {"65536", kPollRetryCountRange, false, 0},
    };
    for (const Case& c : cases) {
        // The value starts at -1, which no accepted case yields. Finding -1 afterwards proves that
        // a refused text leaves the caller's variable untouched.
        int64_t value = -1;
        EXPECT_EQ(ReadTypedNumber(c.text, c.range, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : -1) << c.text;
    }
    // The message names the field, repeats the typed text, gives both limits of the range and ends
    // with the value that stays in force, here 5.
    EXPECT_EQ(RefusedNumberText("Retry Count", "-5", kRetryCountRange, 5),
              "Retry Count: \"-5\" is not a whole number from 1 to 1000. It stays 5.");
}

TEST(OptionalDecimal, FormatsAsTheHashDotHashPattern)
{
    // A zero before the point is dropped, so 0.208 gives ".2", but a result of zero still shows
    // "0", as 0.04 does. Halves round away from zero: -1.25 gives "-1.3" and 0.95 gives "1". Usual
    // printf rounding to one place would give -1.2 and 0.9, because -1.25 is an exact tie and 0.95
    // is stored slightly below its decimal value.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"}, {0.0916, ".1"}, {0.04, "0"}, {0.208, ".2"}, {2.04, "2"},
        {2.06, "2.1"}, {12345.67, "12345.7"}, {-1.25, "-1.3"}, {0.95, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatOptionalDecimal(c.value), c.text) << c.value;
}

TEST_F(MonitoringPagesTest, TheFirstNetworksDeviceModelOffersItsDiagnosticValues)
{
    // Without a network there is no device model to ask, so the list is empty.
    EXPECT_TRUE(DiagnosticParameterNames(system).empty());

    AddNetwork("North");
    const std::vector<std::string> names = DiagnosticParameterNames(system);
    std::vector<std::string> expected;
    // The vectors are compared element by element, so this sequence is also the order in which the
    // names must be offered.
    for (const WyxId id : {kIdRssi, kIdInputVoltage, kIdTemperature, kIdLocalRssi, kIdRadioStatus})
        expected.push_back(TWYXIdentifiers::GetName(id));
    EXPECT_EQ(names, expected);

    // Names come back as IDs whatever their letter case; a name matches its ID in any case too.
    std::vector<std::string> upper = {"LINK RSSI", "input voltage"};
    EXPECT_EQ(PolledIdsOfNames(upper), (std::vector<WyxId>{kIdRssi, kIdInputVoltage}));
    // The whole name has to match. "rssi" fits the local value, whereas the other one is called
    // "Link RSSI" and is not found by a part of its name.
    EXPECT_TRUE(IsNameOfPolledId("rssi", {kIdLocalRssi}));
    EXPECT_FALSE(IsNameOfPolledId("RSSI", {kIdRssi}));
}

TEST_F(MonitoringPagesTest, Estimates)
{
    // Points are items times cache size, and a day of 86400 seconds holds 86400 / delay of them.
    // Second row: 100 * 100000 = 10000000 points of 16 bytes are 152.6 MBytes. At one point a
    // second they last 115.7 days, and two networks halve that to 57.9. The memory figure does not
    // depend on the networks, so it is given even for none, where the age text stays empty.
    const struct {
        const char* name;
        size_t items;
        int32_t cache, delay;
        int networks;
        const char* memory;
        const char* age;
    } cases[] = {
        // 6000 points of 16 bytes; 6000 / 28800 days.
        {"ten items", 10, 600, 3, 1, "Estimated total graphs RAM memory use: .1 MBytes",
         "Estimated typical length of graphs: .2 days"},
        {"a delay of 0 counts as one second", 100, 100000, 0, 2, "Estimated total graphs RAM memory use: 152.6 MBytes",
         "Estimated typical length of graphs: 57.9 days"},
        {"no network keeps the age", 10, 600, 3, 0, "Estimated total graphs RAM memory use: .1 MBytes", ""},
        {"a delay longer than a day", 10, 600, 86401, 1, "Invalid Data Cache Size", ""},
        {"a negative delay", 10, 600, -5, 1, "Invalid Data Cache Size", ""},
        {"a negative cache size", 10, -1, 3, 1, "Invalid Data Cache Size", ""},
    };
    for (const auto& c : cases) {
        // Just the number of poll items enters the estimate, so default items are enough.
        settings->PollList.assign(c.items, TMPollItem());
        settings->DataCacheSize = c.cache;
        settings->MsgDelay = c.delay;
        const TMMonitoringEstimates estimates = EstimateMonitoring(*settings, c.networks);
        EXPECT_EQ(estimates.MemoryUse, c.memory) << c.name;
        EXPECT_EQ(estimates.GraphAge, c.age) << c.name;
    }
}

TEST_F(MonitoringPagesTest, AnycastNeedsNewerFirmwareInM4QMasters)
{
    struct Master {
        const char* network;
        const char* model;
        const char* firmware;
    };
    const Master masters[] = {
        {"Old", "ZORVALINK M4Q WYX", "4.0.13.12"},
        {"New", "ZORVALINK M4Q WYX", "4.0.13.13"},
        {"Other model", "ZORVAMAX VQ", "1.0.0.0"},
        {"Unread", "ZORVALINK M4Q WYX", ""},
    };
    for (const Master& m : masters) {
        TMNetwork* network = AddNetwork(m.network);
        TMModem* master = AddModem(network, "M", 1);
        network->SetMasterQuiet(master);
        master->GetProperty(kIdModel)->LoadValue(m.model);
        master->GetProperty(kIdFirmware)->LoadValue(m.firmware);
    }
    // A network without a master has no firmware to judge and must be left out of the list.
    AddNetwork("No master");
    EXPECT_EQ(NetworksWithoutAnycastFirmware(system), (std::vector<std::string>{"Old", "Unread"}));
    EXPECT_NE(AnycastFirmwareWarningText().find("at least version 4.0.13.13 or later."), std::string::npos);
}

TEST_F(MonitoringPagesTest, PollListCells)
{
    TMNetwork* north = AddNetwork("North");
    TMModem* a = AddModem(north, "A", 2);
    TMPollItem item;
    item.NetworkName = "North";
    item.MasterPort = "localhost:55555:COM1,9600,8N1";
    item.CommandType = kWyxCmdAnycast;
    item.WYXID = kIdInputVoltage;
    item.Value = "7";
    item.Timeout = 3500;
    item.RetryCount = 65535;
    // The target column resolves the ID in the system: a modem gives its name, a network or the
    // system a fixed phrase. A modem ID that belongs to no modem gives an empty cell, as an empty
    // ID does.
    const struct {
        std::string target;
        const char* text;
    } targets[] = {
        {a->ObjectId, "A"},
        {MakeObjectId(otModem), ""},
        {north->ObjectId, "All modems in network"},
        {system.ObjectId, "All modems in system"},
        {"", ""},
    };
    for (const auto& t : targets) {
        item.TargetID = t.target;
        // The list holds a copy of the item, so it has to be filled again after each change of the
        // target.
        settings->PollList = {item};
        EXPECT_EQ(PollItemCellText(system, *settings, 0, 2), t.text) << t.target;
    }
    std::vector<std::string> row;
    for (int column = 0; column < 9; ++column)
        row.push_back(PollItemCellText(system, *settings, 0, column));
    // The third cell is empty because the loop above left the item with an empty target. The
    // "Offline" cell comes from the settings and not from the item, which is why SetOnline alone
    // changes it below.
    EXPECT_EQ(row, (std::vector<std::string>{"North", "localhost:55555:COM1,9600,8N1", "", "ANYCAST",
                                             TWYXIdentifiers::GetName(kIdInputVoltage), "7", "Offline", "3500",
                                             "65535"}));
    settings->SetOnline(true);
    EXPECT_EQ(PollItemCellText(system, *settings, 0, 6), "Online");
    // A row past the end gives an empty text instead of reading outside the list.
    EXPECT_EQ(PollItemCellText(system, *settings, 1, 0), "");
}

TEST_F(MonitoringPagesTest, TriggerAndActionCells)
{
    TMNetwork* north = AddNetwork("North");
    // The target column shows this ID, not the name "North": "A in 77" for a modem and "77" for
    // the network itself.
    north->SetNetID("77");
    TMModem* a = AddModem(north, "A", 2);
    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Page");
    shell->SetCommand("/usr/bin/logger");
    shell->SetParameters("$ModemName$");
    // The settings take over the action, so the returned pointer is kept to reach its ObjectId for
    // the map.
    TMAction* page = settings->AddAction(std::move(shell));
    auto file = std::make_unique<TMWriteToFileAction>();
    file->SetName("Note");
    TMAction* note = settings->AddAction(std::move(file));

    TMTrigger onModem;
    onModem.Name = "Low";
    onModem.TargetID = a->ObjectId;
    onModem.WYXID = kIdInputVoltage;
    onModem.Threshold = "11.5";
    TMTrigger onNetwork;
    onNetwork.TargetID = north->ObjectId;
    onNetwork.Condition = tcNotResponding;
    TMTrigger onGone;
    onGone.TargetID = MakeObjectId(otModem);
    // AddTrigger stores copies, so every field must be set before this loop. The copies keep their
    // ObjectIds, so the local triggers can still serve as map keys afterwards.
    for (const TMTrigger* t : {&onModem, &onNetwork, &onGone})
        settings->AddTrigger(*t);
    settings->AddMapItem(onModem.ObjectId, page->ObjectId);
    settings->AddMapItem(onModem.ObjectId, note->ObjectId);

    std::vector<std::string> row;
    for (int column = 0; column < 6; ++column)
        row.push_back(TriggerCellText(system, *settings, 0, column));
    // The last cell lists the mapped actions in the order they were added, each name followed by a
    // colon. The condition was never set on this trigger, so "is less than" is the text of the
    // default.
    EXPECT_EQ(row, (std::vector<std::string>{"Low", TWYXIdentifiers::GetName(kIdInputVoltage), "A in 77",
                                             "is less than", "11.5", "Page:Note:"}));
    // This trigger has no WYXID set, which shows as "none" and not as an empty cell.
    EXPECT_EQ(TriggerCellText(system, *settings, 1, 1), "none");
    EXPECT_EQ(TriggerCellText(system, *settings, 1, 2), "77");
    EXPECT_EQ(TriggerCellText(system, *settings, 1, 3), "not responding");
    EXPECT_EQ(TriggerCellText(system, *settings, 2, 2), "");
    EXPECT_EQ(TriggerCellText(system, *settings, 3, 0), "");

    EXPECT_EQ(ActionCellText(*settings, 0, 0), "Page");
    EXPECT_EQ(ActionCellText(*settings, 0, 1), "Shell");
    // Command and parameters are joined by a blank. The placeholder stays as typed, since no log
    // entry is there to fill it.
    EXPECT_EQ(ActionCellText(*settings, 0, 2), "/usr/bin/logger $ModemName$");
    EXPECT_EQ(ActionCellText(*settings, 1, 1), "WriteToFile");
    EXPECT_EQ(ActionCellText(*settings, 2, 0), "");
}
