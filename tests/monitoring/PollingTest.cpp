// The polling engine end to end: the poll handler, its strategies and threads polling simulated
// networks through the real wyxserial, on a clock whose pauses are recorded instead of waited.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ModemTimeouts.h"
#include "MonitorFixtures.h"
#include "MonitorSystem.h"
#include "foundation/WellKnownIds.h"
#include "monitoring/MMonitor.h"
#include "monitoring/MPollHandler.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

const std::string kServer = std::string(WYX_PROGRAM_DIR) + "/wyxserial";

// One poll as the results show it: the request entry and the answer or error that followed.
struct TPoll {
    TMMLogEntry request;
    TMMLogEntry result;
};

std::vector<TPoll> Polls(const std::vector<TMMLogEntry>& entries, const std::string& connection)
{
    std::vector<TPoll> polls;
    const TMMLogEntry* request = nullptr;
    for (const TMMLogEntry& e : entries) {
        if (e.Connection != connection)
            continue;
        const bool isResult = e.CommandType == kWyxCmdValue || e.CommandType == kWyxCmdError;
        if (!isResult)
            request = &e;
        else if (request) {
            polls.push_back({*request, e});
            request = nullptr;
        }
    }
    return polls;
}

size_t CountPolls(const std::vector<TMMLogEntry>& entries, const std::string& connection)
{
    return Polls(entries, connection).size();
}

bool HasValue(const std::vector<TMMLogEntry>& entries, const std::string& value)
{
    return std::any_of(entries.begin(), entries.end(), [&](const TMMLogEntry& e) { return e.Value == value; });
}

// How long the server waits for a modem. A test of a silent modem waits briefly, so that it stays
// quick; the others wait as long as a loaded machine needs for an answer. An item waits twice as
// long as the server, so that the server's time-out line is the answer it reads.
constexpr int kMissServerMs = 800;

class Polling : public ::testing::Test {
protected:
    explicit Polling(int serverMs = sim::kModemAnswerMs) : serverMs_(serverMs) {}
    void SetUp() override
    {
        if (!std::filesystem::exists(kServer))
            GTEST_SKIP() << "wyxserial is not built (a build without Qt)";
        for (uint16_t address : {5, 7, 12}) {
            north_.SetValue(address, kIdModemName, "North " + std::to_string(address));
            south_.SetValue(address, kIdModemName, "South " + std::to_string(address));
        }
        server_ = std::make_unique<sim::TSimServer>(
            kServer, std::vector<sim::TSimServedPort>{{"COM1", north_.SlavePath(), false}, {"COM2", south_.SlavePath(), true}},
            "Timeout=" + std::to_string(serverMs_) + "\r\n");
        northPort_ = "127.0.0.1:" + std::to_string(server_->CommandPort()) + ":COM1";
        southPort_ = "127.0.0.1:" + std::to_string(server_->RawPort("COM2"));
        owner_.Settings.MsgDelay = 3;
        owner_.Settings.CycleDelay = 10;
    }
    void TearDown() override { handler_.Reset(); }

    // An item of the north network, sent through the command port.
    TMPollItem North(uint16_t address, int command = kWyxCmdGetVal, WyxId id = kIdModemName,
                     const std::string& value = {})
    {
        TMPollItem item = MakeItem(Modem("N", "North", address), northPort_, command, id, value, ItemMs());
        item.DirectIP = 0;
        return item;
    }
    // An item of the south network, sent through COM2's raw TCP port.
    TMPollItem South(uint16_t address)
    {
        return MakeItem(Modem("S", "South", address), southPort_, kWyxCmdGetVal, kIdModemName, {}, ItemMs());
    }
    uint32_t ItemMs() const { return static_cast<uint32_t>(2 * serverMs_); }
    TMMTinyModem Modem(const std::string& net, const std::string& netName, uint16_t address)
    {
        const std::string name = net + std::to_string(address);
        const auto it = owner_.Modems.find("TYPE0-" + name);
        return it != owner_.Modems.end() ? it->second : owner_.AddModem(net, netName, address, name);
    }
    void Poll(const std::vector<TMPollItem>& items)
    {
        owner_.Settings.GetPollList() = items;
        ASSERT_TRUE(handler_.Prepare());
        handler_.Start();
        ASSERT_EQ(handler_.GetState(), MPollHandler::Running);
    }

    int serverMs_;
    TFakeClock clock_{EncodeDateTime(2026, 6, 1, 12, 0, 0, 0)};
    TTestOwner owner_{clock_};
    sim::TSimNetwork north_, south_;
    std::unique_ptr<sim::TSimServer> server_;
    std::string northPort_, southPort_;
    MPollHandler handler_{&owner_};
};

class PollingSilence : public Polling {
protected:
    PollingSilence() : Polling(kMissServerMs) {}
};

TEST_F(PollingSilence, GroupsPollInTurnWithTheirPausesAndRepeatFailingItems)
{
    struct Case {
        const char* what;
        std::vector<uint16_t> addresses;  // items of the group, in list order
        uint16_t silent;                  // a modem that never answers (0: none)
        uint16_t retryLimit;
        std::vector<uint16_t> order;      // the first requests, by address
        std::vector<long long> pauses;    // ms from the end of each poll to the next request
    };
    const Case cases[] = {
        {"A, B, C", {5, 7, 12}, 0, 5, {5, 7, 12, 5, 7, 12, 5}, {3000, 3000, 10000, 3000, 3000, 10000}},
        {"one item", {7}, 0, 5, {7, 7, 7}, {10000, 10000}},
        {"failing B retried", {5, 7, 12}, 7, 5, {5, 7, 7, 7, 7, 7, 12, 5}, {3000, 3000, 3000, 3000, 3000, 3000, 10000}},
        {"failing last item", {5, 12}, 12, 3, {5, 12, 12, 12, 5}, {3000, 3000, 3000, 10000}},
        {"retry limit 1: no repetition", {5, 7}, 7, 1, {5, 7, 5, 7}, {3000, 10000, 3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        north_.ClearRequests();
        sim::TSimModemConfig config;
        config.silent = true;
        north_.Configure(c.silent ? c.silent : 99, config);
        std::vector<TMPollItem> items;
        for (uint16_t address : c.addresses) {
            items.push_back(North(address));
            items.back().RetryCount = c.retryLimit;
        }
        owner_.Results();
        const size_t before = owner_.Results().size();
        Poll(items);
        ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
            return CountPolls({all.begin() + static_cast<long>(before), all.end()}, northPort_) >= c.order.size();
        }));
        handler_.Stop();
        const std::vector<TMMLogEntry> all = owner_.Results();
        const std::vector<TPoll> polls = Polls({all.begin() + static_cast<long>(before), all.end()}, northPort_);
        std::vector<uint16_t> order;
        for (const sim::TSimRequest& r : north_.Requests())
            order.push_back(r.dAddr);
        order.resize(std::min(order.size(), c.order.size()));
        EXPECT_EQ(order, c.order);
        std::vector<long long> pauses;
        for (size_t i = 0; i + 1 < polls.size() && pauses.size() < c.pauses.size(); ++i)
            pauses.push_back(MsBetween(polls[i].result.Time, polls[i + 1].request.Time));
        EXPECT_EQ(pauses, c.pauses);
        for (const TPoll& p : polls) {
            EXPECT_EQ(p.request.CommandType, kWyxCmdGetVal);
            EXPECT_EQ(p.request.Target.Address, p.result.Target.Address);
            const bool failing = p.request.Target.Address == c.silent;
            EXPECT_EQ(p.result.CommandType, failing ? kWyxCmdError : kWyxCmdValue);
            EXPECT_EQ(p.result.Value, failing ? "Timeout" : "North " + std::to_string(p.request.Target.Address));
        }
        north_.Configure(c.silent ? c.silent : 99, sim::TSimModemConfig());
    }
}

TEST_F(PollingSilence, SwitchesToTheRedundantNetworkAfterThreeErrorsAndBack)
{
    owner_.Redundant[southPort_] = northPort_;
    north_.SetSilent(true);
    Poll({North(5), South(5)});
    const std::string toSecondary = "Error count reached: starting to poll secondary network";
    const std::string toPrimary = "Error count reached: starting to poll primary network";

    // The south network is not polled before the north one has failed three times in a row.
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        handler_.TimerStep();
        return HasValue(all, toSecondary);
    }));
    std::vector<TMMLogEntry> all = owner_.Results();
    const auto line = std::find_if(all.begin(), all.end(), [&](const TMMLogEntry& e) { return e.Value == toSecondary; });
    EXPECT_EQ(line->Connection, northPort_);
    EXPECT_EQ(line->CommandType, kWyxCmdError);
    EXPECT_EQ(line->WYXID, 0);
    EXPECT_EQ(line->Target, TMMTinyModem());
    EXPECT_EQ(CountPolls({all.begin(), line}, northPort_), 3u);
    EXPECT_EQ(CountPolls({all.begin(), line}, southPort_), 0u);
    EXPECT_EQ(handler_.GetRunningGroups(), (std::vector<std::pair<std::string, std::string>>{{northPort_, southPort_}}));

    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        const auto polls = Polls(all, southPort_);
        return !polls.empty() && polls.back().result.Value == "South 5";
    }));

    // Now the south network fails and the north one answers again.
    south_.SetSilent(true);
    north_.SetSilent(false);
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        handler_.TimerStep();
        return HasValue(all, toPrimary);
    }));
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        const auto polls = Polls(all, northPort_);
        return !polls.empty() && polls.back().result.Value == "North 5";
    }));
    EXPECT_EQ(handler_.GetRunningGroups(), (std::vector<std::pair<std::string, std::string>>{{northPort_, northPort_}}));
    handler_.Stop();
    EXPECT_EQ(handler_.GetState(), MPollHandler::Idle);
    EXPECT_TRUE(handler_.GetRunningGroups().empty());
}

TEST_F(Polling, PartnersThatCannotBeFollowedArePolledWithAWarning)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> redundant;
        std::vector<std::pair<std::string, std::string>> running;
        size_t warnings;
    };
    const Case cases[] = {
        {"no partner", {}, {{"N", "N"}, {"S", "S"}}, 0},
        {"partner missing from the system", {{"N", ""}}, {{"N", "N"}, {"S", "S"}}, 1},
        {"names itself", {{"N", "N"}}, {{"N", "N"}, {"S", "S"}}, 0},
        {"partners naming each other", {{"N", "S"}, {"S", "N"}}, {{"lower", "lower"}}, 1},
        {"south backs up north", {{"S", "N"}}, {{"N", "N"}}, 0},
    };
    const std::string lower = std::min(northPort_, southPort_);
    auto port = [&](const std::string& k) { return k == "N" ? northPort_ : k == "S" ? southPort_ : k == "lower" ? lower : k; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner_.Redundant.clear();
        for (const auto& [from, to] : c.redundant)
            owner_.Redundant[port(from)] = port(to);
        Poll({North(5), South(5)});
        std::vector<std::pair<std::string, std::string>> expected;
        for (const auto& [key, polled] : c.running)
            expected.emplace_back(port(key), port(polled));
        std::sort(expected.begin(), expected.end());  // the groups run in the order of their keys
        EXPECT_EQ(handler_.GetRunningGroups(), expected);
        EXPECT_EQ(handler_.GetWarnings().size(), c.warnings);
        handler_.Stop();
    }
}

TEST_F(Polling, EqualConnectionsFormOneGroupInListOrder)
{
    TMPollItem other = North(7);
    other.NetworkID = "N2";  // another network behind the same connection
    Poll({North(5), other, North(12)});
    EXPECT_EQ(handler_.GetRunningGroups().size(), 1u);
    ASSERT_TRUE(north_.WaitForRequests(4, std::chrono::seconds(120)));
    handler_.Stop();
    const auto requests = north_.Requests();
    EXPECT_EQ(requests[0].dAddr, 5);
    EXPECT_EQ(requests[1].dAddr, 7);
    EXPECT_EQ(requests[2].dAddr, 12);
    EXPECT_EQ(requests[3].dAddr, 5);
    // The source address and the retry limit come from the group's first item.
    for (const sim::TSimRequest& r : requests)
        EXPECT_EQ(r.sAddr, 1);
}

TEST_F(Polling, PrepareAndStartFollowTheState)
{
    owner_.Settings.GetPollList() = {North(5)};
    EXPECT_TRUE(handler_.Prepare());
    owner_.Settings.GetPollList() = {North(5), North(7)};
    EXPECT_TRUE(handler_.Prepare());  // not rebuilt
    handler_.Start();
    EXPECT_EQ(handler_.GetState(), MPollHandler::Running);
    EXPECT_FALSE(handler_.Prepare());
    handler_.Start();  // running already: nothing
    ASSERT_TRUE(north_.WaitForRequests(3, std::chrono::seconds(120)));
    handler_.Stop();
    for (const sim::TSimRequest& r : north_.Requests())
        EXPECT_EQ(r.dAddr, 5);  // the first list: one item
    handler_.Stop();  // idle: nothing
    EXPECT_EQ(handler_.GetState(), MPollHandler::Idle);
    owner_.Settings.GetPollList().clear();
    EXPECT_TRUE(handler_.Prepare());
    handler_.Start();
    EXPECT_TRUE(handler_.GetRunningGroups().empty());
    handler_.Stop();
}

TEST_F(Polling, AnycastAndLinkMeasurementResults)
{
    north_.SetAnycastResponder(12);
    north_.SetLink(5, 12, -81);
    south_.SetAnycastResponder(99);  // no modem of the system has this address
    south_.SetValue(99, kIdModemName, "South 99");
    Modem("N", "North", 12);
    TMPollItem southAnycast = South(5);
    southAnycast.CommandType = kWyxCmdAnycast;
    Poll({North(5, kWyxCmdAnycast), North(5, kWyxCmdSetVal, kIdSetAnswer, "12"), southAnycast});
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        return CountPolls(all, northPort_) >= 2 && CountPolls(all, southPort_) >= 1;
    }));
    handler_.Stop();
    const std::vector<TMMLogEntry> all = owner_.Results();
    const std::vector<TPoll> north = Polls(all, northPort_);
    const std::vector<TPoll> south = Polls(all, southPort_);

    EXPECT_EQ(north[0].request.CommandType, kWyxCmdGetVal);
    EXPECT_EQ(north[0].request.Target.Name, "Anycast");
    EXPECT_EQ(north[0].request.Target.Address, kWyxAnycastAddress);
    EXPECT_EQ(north[0].result.CommandType, kWyxCmdValue);
    EXPECT_EQ(north[0].result.Target, owner_.Modems.at("TYPE0-N12"));
    EXPECT_EQ(north[0].result.Value, "North 12");

    EXPECT_EQ(north[1].request.CommandType, kWyxCmdSetVal);
    EXPECT_EQ(north[1].request.WYXID, kIdSetAnswer);
    EXPECT_EQ(north[1].request.Value, "12");
    EXPECT_EQ(north[1].result.CommandType, kWyxCmdValue);
    EXPECT_EQ(north[1].result.WYXID, kIdRssi);
    EXPECT_EQ(north[1].result.LinkAddress, "12");
    EXPECT_EQ(north[1].result.Partner, owner_.Modems.at("TYPE0-N12"));
    EXPECT_EQ(north[1].result.Target, owner_.Modems.at("TYPE0-N5"));
    EXPECT_EQ(north[1].result.Value, "-81 dBm, From 12");

    EXPECT_EQ(south[0].result.CommandType, kWyxCmdError);
    EXPECT_EQ(south[0].result.Target, TMMTinyModem());
    EXPECT_EQ(south[0].result.Value, "FATAL ERROR: Reply from unknown modem! ID :NET-S address : 99 value: South 99");
}

TEST_F(Polling, AThreadSurvivesEveryExceptionAndReportsIt)
{
    owner_.FailText = "";  // something that is not even an exception class
    owner_.FailNext = 1;
    Poll({North(5)});
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) { return HasValue(all, "Unknown error"); }));
    owner_.FailText = "intake failed";
    owner_.FailNext = 1;
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) { return HasValue(all, "intake failed"); }));
    const size_t before = owner_.Results().size();
    ASSERT_TRUE(owner_.WaitFor([&](const std::vector<TMMLogEntry>& all) {
        return all.size() > before + 2 && all.back().Value == "North 5";
    }));
    handler_.Stop();
}

TEST_F(PollingSilence, StoppingEndsLongPausesAndRefusesCallsWhileItWaits)
{
    // The real clock and an hour's pause: a stop that waited for it would never end this test.
    TTestOwner owner(SystemClock());
    owner.Settings.CycleDelay = 3600;
    owner.Settings.MsgDelay = 3600;
    const TMMTinyModem quiet = owner.AddModem("N", "North", 7, "N7");
    owner.AddModem("N", "North", 5, "N5");
    TMPollItem answering =
        MakeItem(owner.Modems.at("TYPE0-N5"), northPort_, kWyxCmdGetVal, kIdModemName, {}, ItemMs());
    answering.DirectIP = 0;
    owner.Settings.GetPollList() = {answering};
    MPollHandler handler(&owner);
    ASSERT_TRUE(handler.Prepare());
    handler.Start();
    ASSERT_TRUE(owner.WaitFor([](const std::vector<TMMLogEntry>& all) { return all.size() >= 2; }));
    handler.Stop();
    EXPECT_EQ(handler.GetState(), MPollHandler::Idle);

    // A stop while a request is in flight waits for it, keeping the program alive meanwhile;
    // what the program calls from there is refused.
    TMPollItem silent = MakeItem(quiet, northPort_, kWyxCmdGetVal, kIdModemName, {}, ItemMs());
    silent.DirectIP = 0;
    sim::TSimModemConfig config;
    config.silent = true;
    north_.Configure(7, config);
    owner.Settings.GetPollList() = {silent};
    int hookCalls = 0;
    handler.SetWaitHook([&] {
        ++hookCalls;
        handler.TimerStep();
        handler.Start();
        EXPECT_FALSE(handler.Prepare());
        handler.Stop();
    });
    ASSERT_TRUE(handler.Prepare());
    handler.Start();
    north_.ClearRequests();
    ASSERT_TRUE(north_.WaitForRequests(1, std::chrono::seconds(120)));
    handler.Stop();
    EXPECT_GT(hookCalls, 0);
    EXPECT_EQ(handler.GetState(), MPollHandler::Idle);
    EXPECT_TRUE(handler.GetRunningGroups().empty());
    // The request in flight was finished and reported before the thread ended.
    const std::vector<TMMLogEntry> all = owner.Results();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().CommandType, kWyxCmdError);
}

// A link measurement's partner is the record the loaded system keeps for the target's network and
// the address sent: of two modems with that address in the network, the one loaded last; never a
// modem of a network whose ID and address run together the same way (network N12 with address 3
// beside network N1 with address 23). The status rows seeded at the load name the same partners.
TEST(LinkPartner, IsTheModemTheSystemKeepsForTheNetworkAndAddress)
{
    if (!std::filesystem::exists(kServer))
        GTEST_SKIP() << "wyxserial is not built (a build without Qt)";
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    std::string pattern = (std::filesystem::temp_directory_path() / "wyxpartner-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path temp = pattern;
    sim::TSimNetwork north;
    north.SetValue(5, kIdModemName, "North 5");
    north.SetLink(5, 12, -81);
    north.SetLink(5, 9, -70);
    north.SetLink(5, 23, -75);
    sim::TSimServer server(kServer, {{"COM1", north.SlavePath(), true}},
                           "Timeout=" + std::to_string(sim::kModemAnswerMs) + "\r\n");
    const std::string port = "127.0.0.1:" + std::to_string(server.RawPort("COM1"));

    TMMonitoringSettings settings;
    settings.LogDir = (temp / "logs").string() + "/";
    TMMTinyModem alpha;
    alpha.ID = "A";
    alpha.NetworkID = "N1";
    const std::vector<std::string> partners = {"12", "9", "23"};
    for (const std::string& partner : partners) {
        TMPollItem item = MakeItem(alpha, port, kWyxCmdSetVal, kIdSetAnswer, partner, sim::kServerAnswerMs);
        item.DirectIP = 1;
        settings.AddPollItem(item);
    }
    // "B" and "Z" share address 12 in the north network; address 9 is a modem of the south only;
    // "T" at 23 in N1 and "U" at 3 in N12 would both be N123 if ID and address ran together.
    std::vector<TMonNetwork> networks(3);
    networks[0] = {"N1", "North", "11", "A", "", port, 1, {{"A", "Alpha", 5, 0, 0}, {"B", "Bravo", 12, 0, 0},
                                                            {"Z", "Zulu", 12, 0, 0}, {"T", "Tango", 23, 0, 0}}, {}};
    networks[1] = {"N2", "South", "12", "S", "", "", 1, {{"S", "Sierra", 9, 0, 0}}, {}};
    networks[2] = {"N12", "East", "13", "U", "", "", 1, {{"U", "Uniform", 3, 0, 0}}, {}};
    TFakeClock clock(EncodeDateTime(2026, 6, 1, 12, 0, 0, 0));
    TMMonitor monitor(clock);
    monitor.LoadSystemFile(WriteMonitoringSystem((temp / "plant.wqxd").string(), settings, networks));
    const std::map<std::string, std::string> partnerOf = {{"12", "Z"}, {"9", ""}, {"23", "T"}};
    for (const auto& [address, id] : partnerOf) {
        TMMLogEntry row;
        row.Target = monitor.GetModem("A");
        row.WYXID = kIdRssi;
        row.LinkAddress = address;
        EXPECT_EQ(monitor.LatestValues[row.GetKey()].Partner.ID, id) << "seeded row of partner " << address;
    }
    EXPECT_EQ(monitor.ModemByNetworkAddress("N12", 3).ID, "U");
    EXPECT_EQ(monitor.ModemByNetworkAddress("N1", 3), TMMTinyModem());
    EXPECT_EQ(monitor.ModemByNetworkAddress("N12", 23), TMMTinyModem());

    ASSERT_TRUE(monitor.SetMonitoring(true));
    std::map<std::string, TMMLogEntry> answers;  // by partner address
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (answers.size() < partners.size() && std::chrono::steady_clock::now() < deadline) {
        monitor.PendingResults.WaitForCount(1, std::chrono::seconds(1));
        for (const TMMLogEntry& e : monitor.PendingResults.TakeAll())
            if (e.CommandType == kWyxCmdValue)
                answers.emplace(e.LinkAddress, e);
    }
    monitor.SetMonitoring(false);
    ASSERT_EQ(answers.size(), partners.size());
    EXPECT_EQ(answers["12"].WYXID, kIdRssi);
    EXPECT_EQ(answers["12"].Target.ID, "A");
    EXPECT_EQ(answers["12"].Partner.ID, "Z");
    EXPECT_EQ(answers["12"].Partner.NetworkID, "N1");
    EXPECT_EQ(answers["9"].Partner, TMMTinyModem()) << "no modem of the north has address 9";
    EXPECT_EQ(answers["23"].Partner.ID, "T");
    EXPECT_EQ(answers["23"].Partner.NetworkID, "N1");
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
}

}  // namespace
}  // namespace wyx::test
