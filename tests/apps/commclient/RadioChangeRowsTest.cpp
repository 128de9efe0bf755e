// The rows of a radio change from the master outward, their cell texts, and the request loop end
// to end: the network's comm module talks to the real wyxserial in raw mode, which serves the
// simulated modem network on a pseudo-terminal mapped to COM1. The connection test thread is
// tried over the same network.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "foundation/WYXIds.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MLink.h"
#include "model/MProperty.h"
#include "model/MNetwork.h"
#include "operations/MTestThread.h"
#include "operations/RadioChange.h"
#include "operations/RadioChangeRows.h"
#include "operations/WYXOperations.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {
namespace {

namespace fs = std::filesystem;

// Tests the radio change from its row list up to the full run, and the connection test thread. The
// fixtures build on each other: RadioRowsTest holds a bare network model, RadioRequests adds a
// simulated chain of three modems behind a server, RadioChange and RadioChangeOnTheAir add the
// values a whole change needs, and ConnectionTestThread polls the same chain. A request test works
// on rows_ through context_, then compares the row accounts with the requests the simulation
// logged. WithMisses gives a fixture short waits for tests in which answers get lost.
class RadioRowsTest : public ::testing::Test {
protected:
    // The definitions are loaded before a derived fixture's simulated network starts its thread,
    // which reads them.
    RadioRowsTest() { idsLoaded_ = TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"); }
    // The load result is checked here because the fatal assertions of GoogleTest return from the
    // function and so cannot be used in a constructor.
    void SetUp() override { ASSERT_TRUE(idsLoaded_); }

    bool idsLoaded_ = false;

    TMModem* Add(const std::string& name, uint16_t address)
    {
        TMModem* modem = network_.CreateModem(true);
        modem->SetName(name);
        modem->SetAddress(address);
        return modem;
    }
    // A link as a stored file may hold it, without the drawing rules.
    TMLink* Link(TMModem* from, TMModem* to)
    {
        // Both ends are set directly, which lets the tests build rings, doubled links and links
        // with an end missing.
        TMLink* link = network_.CreateLink();
        link->SetModem1(from);
        link->SetModem2(to);
        return link;
    }
    // Flattens the rows into one line such as "B(1) A(1) M(0)", so that order, names and distances
    // are compared at once.
    static std::string Walk(const TRadioChangeRows& rows)
    {
        std::string text;
        for (const TRadioChangeGridData& row : rows) {
            if (!text.empty())
                text += " ";
            text += (row.Modem ? row.Modem->GetName() : "<NULL>") + "(" + std::to_string(row.Distance) + ")";
        }
        return text;
    }

    TScriptedDialogs dialogs_;
    TMNetwork network_;
};

TEST_F(RadioRowsTest, RowsRunFromTheFarthestModemsToTheMaster)
{
    EXPECT_TRUE(BuildRadioChangeRows(network_).empty());  // no master, no rows

    TMModem* m = Add("M", 1);
    network_.SetMaster(m);
    EXPECT_EQ(Walk(BuildRadioChangeRows(network_)), "M(0)");

    TMModem* a = Add("A", 2);
    TMModem* b = Add("B", 3);
    TMModem* c = Add("C", 4);
    Add("Alone", 5);  // no link: no row
    Link(m, a);
    Link(m, b);
    Link(b, c);
    const TRadioChangeRows rows = BuildRadioChangeRows(network_);
    // Distance is more than a count of links: C lies two links from M and gets 3, while A and B,
    // one link away, get 1. The master's row comes last.
    EXPECT_EQ(Walk(rows), "C(3) B(1) A(1) M(0)");
    for (const TRadioChangeGridData& row : rows) {
        EXPECT_EQ(row.Status, "Initialized");
        EXPECT_TRUE(row.Included);
        EXPECT_EQ(row.State, rrsNone);
    }
}

TEST_F(RadioRowsTest, RingsAndSecondWaysInEndTheWalkWithEveryModemOnce)
{
    TMModem* m = Add("M", 1);
    network_.SetMaster(m);
    TMModem* a = Add("A", 2);
    TMModem* b = Add("B", 3);
    Link(m, a);
    Link(a, b);
    Link(b, a);  // a ring
    Link(b, m);  // back to the master
    Link(m, b);  // a second way into B
    // B can be reached through A and directly from M. It gets one row with distance 1, and neither
    // the ring nor the link back to the master adds another.
    EXPECT_EQ(Walk(BuildRadioChangeRows(network_)), "B(1) A(1) M(0)");
}

TEST_F(RadioRowsTest, ALinkToNoModemGivesARowWithoutModem)
{
    TMModem* m = Add("M", 1);
    network_.SetMaster(m);
    // The second end is left unset. The row for it has a null Modem, so code that reads a row must
    // test the pointer before using it.
    TMLink* link = network_.CreateLink();
    link->SetModem1(m);
    TRadioChangeRows rows = BuildRadioChangeRows(network_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].CellText(1, {}, 0), "<NULL>");
    EXPECT_EQ(rows[0].CellText(2, {}, 0), "<NULL>");
}

TEST_F(RadioRowsTest, CellTexts)
{
    TMModem* m = Add("Master", 1);
    network_.SetMaster(m);
    TRadioChangeGridData row = BuildRadioChangeRows(network_).at(0);
    // The offered values split the last two columns: column 6 shows the row's values whose IDs are
    // offered, column 7 the row's other values.
    const TdWYXValues offered{{kIdFrequency, "455000000"}};
    const TDateTime init = EncodeDateTime(2026, 12, 17, 10, 0, 0, 0);
    const TDateTime now = init + EncodeTime(0, 1, 12, 900);  // 72.9 s later

    EXPECT_EQ(row.CellText(1, offered, now), "Master");
    EXPECT_EQ(row.CellText(2, offered, now), "1");
    EXPECT_EQ(row.CellText(3, offered, now), "0");
    // Column 5 is the status, a line break and the state text. The state is still rrsNone, so the
    // second line is empty.
    EXPECT_EQ(row.CellText(5, offered, now), "Initialized\r\n");
    EXPECT_EQ(row.LineHeight(), 20);

    // The time-out column needs the InitRadio command on its way and the restore time.
    row.State = rrsInitSent;
    row.InitRadioTime = init;
    // The command is on its way, but the row holds no restore time yet, so there is nothing to
    // count against.
    EXPECT_EQ(row.CellText(4, offered, now), "");
    // Both parts are cut to whole seconds: 72.9 s elapsed shows as 72, and 30999 ms as 30.
    row.Value(kIdAutoResetTime).Value = "30999";
    EXPECT_EQ(row.CellText(4, offered, now), "72s/30s");
    // A restore time that is not a number counts as 0 and does not throw.
    row.Value(kIdAutoResetTime).Value = "soon";
    EXPECT_EQ(row.CellText(4, offered, now), "72s/0s");
    // Leaving rrsInitSent empties the time-out column, although the start time and the restore
    // time are still stored.
    row.State = rrsSaveSent;
    EXPECT_EQ(row.CellText(4, offered, now), "");
    EXPECT_EQ(row.CellText(5, offered, now), "Initialized\r\nSave command sent");

    TStatedValue& frequency = row.Value(kIdFrequency);
    frequency.Value = "455000000";
    frequency.State = svConfirmed;
    const std::string f = TWYXIdentifiers::GetName(kIdFrequency);
    const std::string t = TWYXIdentifiers::GetName(kIdAutoResetTime);
    EXPECT_EQ(row.CellText(6, offered, now), f + "=455000000 (Confirmed)");
    // The restore time's State was not set, so the text ends after the value, without a state in
    // brackets.
    EXPECT_EQ(row.CellText(7, offered, now), t + "=soon");
    EXPECT_EQ(row.LineHeight(), 80);
    EXPECT_EQ(row.GetValues(), (TdWYXValues{{kIdFrequency, "455000000"}, {kIdAutoResetTime, "soon"}}));

    // Exclusion replaces the whole cell, status and state alike.
    row.Included = false;
    EXPECT_EQ(row.CellText(5, offered, now), "Excluded from process");
}

TEST(StatedValue, StateTexts)
{
    const char* texts[] = {"Selected", "Sent", "Failed", "Confirmed", "Automatically restored by modem",
                           "Save sent", "Save confirmed", "Invalid state!"};
    // States 0 to 6 have a text. The last pass, 7, takes the fallback for a value outside that
    // range.
    for (uint32_t state = 0; state < 8; ++state)
        EXPECT_EQ(TStatedValue::StateText(state), texts[state]);
    TRadioChangeGridData row;
    row.State = 5;
    EXPECT_EQ(row.StateText(), "INVALID STATE");
}

// The request loop against the real server and the simulated network.
class RecordingView : public IRadioChangeView {
public:
    // Keeps the indexes in the order of the calls, so a test can see in which order the rows were
    // worked through.
    void SelectRow(size_t index) override { selected.push_back(index); }
    void RefreshGrid() override { ++refreshes; }
    std::vector<size_t> selected;
    int refreshes = 0;
};

class RecordingProgress : public TWYXProgressTracker {
public:
    int GetPosition() override { return position; }
    // Advances by one and keeps the text. The overload without a text advances only, so position
    // may run ahead of the number of texts.
    void Step(const std::string& text) override
    {
        ++position;
        texts.push_back(text);
    }
    void Step() override { ++position; }
    void SetPosition(int p, const std::string& text) override
    {
        position = p;
        texts.push_back(text);
    }
    void SetMax(int) override {}
    int position = 0;
    std::vector<std::string> texts;
};

// How long the server waits for a modem and the client for the server. The client waits longer, so
// a lost answer ends at the server first. A test of a modem that misses answers waits briefly, so
// that it stays quick; the others wait as long as a loaded machine needs for an answer.
struct TWaits {
    int server;
    int client;
};
constexpr TWaits kAnsweringWaits{sim::kModemAnswerMs, sim::kServerAnswerMs};
// A lost answer ends at the server after 0.4 s, which leaves the client 0.6 s to receive the
// server's error before its own wait runs out.
constexpr TWaits kMissWaits{400, 1000};

class RadioRequests : public RadioRowsTest {
protected:
    // server_ takes its path from sim_ and its time-out from the parameter, so sim_ has to stay
    // declared above it.
    explicit RadioRequests(TWaits waits = kAnsweringWaits)
        : waits_(waits),
          server_{{{"COM1", sim_.SlavePath()}},
                  "Timeout=" + std::to_string(waits.server) + "\r\nKeepOpen=0\r\n"}
    {
    }
    void SetUp() override
    {
        RadioRowsTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", server_.ConfigHome().c_str(), 1);
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";

        // The module is set up to match the server just started. The client's wait is the longer
        // of the two, as TWaits requires.
        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->Timeout = waits_.client;
        comm->CommandMode = ccmRaw;

        master_ = Add("M", 1);
        network_.SetMaster(master_);
        a_ = Add("A", 2);
        b_ = Add("B", 3);
        // The links form the chain M, A, B, which gives the distances 0, 1 and 2 that the restore
        // time is later worked out from.
        Link(master_, a_);
        Link(a_, b_);
        for (uint16_t address : {1, 2, 3}) {
            sim_.AddModem(address);
            sim_.SetValue(address, kIdModemName, "Old");
            sim_.SetValue(address, kIdModel, "ZORVAMAX VQ");
            // The commands and the restore time exist in every modem.
            for (uint16_t id : {kIdSaveSettings, kIdInitRadio, kIdResetModem, kIdAutoResetTime})
                sim_.SetValue(address, id, std::string(id == kIdAutoResetTime ? 4 : 1, '\0'));
        }
        rows_ = BuildRadioChangeRows(network_);  // B, A, M
        // The context keeps pointers to the fixture's members. A test may therefore refill or
        // extend rows_ in place, and the context sees the change.
        context_.Rows = &rows_;
        context_.View = &view_;
        context_.Progress = &progress_;
        context_.Comm = comm;
        context_.Network = &network_;
    }
    // Requests that reached the modem at an address.
    size_t RequestsTo(uint16_t address) const
    {
        // Counts what the simulation received, so repeated tries of the same request count as
        // well.
        size_t n = 0;
        for (const sim::TSimRequest& r : sim_.Requests())
            n += r.dAddr == address;
        return n;
    }
    // A VALUE answer to a request, from a source address, with value bytes.
    static std::string Answer(const sim::TSimRequest& request, uint16_t source, const std::string& value)
    {
        // The answer carries the request's number plus one and goes back to the sender. The source
        // is a parameter, so a test can choose who seems to answer.
        return sim::BuildRequest(
            {kWyxCmdValue, request.id, static_cast<uint16_t>(request.reqId + 1), request.sAddr, source, 0, value});
    }

    TWaits waits_;
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_;
    TMModem* master_ = nullptr;
    TMModem* a_ = nullptr;
    TMModem* b_ = nullptr;
    TRadioChangeRows rows_;
    RecordingView view_;
    RecordingProgress progress_;
    TRadioRequestContext context_;
};

// The plain case that the failure tests are measured against: one request per row and value, and a
// status emptied of its initial text.
TEST_F(RadioRequests, EveryRowAnsweredFirstTimeGivesEmptyAccountsAndConfirmedValues)
{
    TWYXOperations ops(network_.GetComm());
    std::string errors;
    EXPECT_TRUE(SetOnRows(context_, {{kIdModemName, "Renamed"}}, true, &errors));
    EXPECT_EQ(errors, "");
    for (const TRadioChangeGridData& row : rows_) {
        EXPECT_EQ(row.Status, "");
        EXPECT_EQ(row.ValueMap.at(kIdModemName).State, svConfirmed);
        EXPECT_EQ(row.ValueMap.at(kIdModemName).Value, "Renamed");
        // Read from the simulated modem itself, so the value was really stored there and not
        // merely echoed.
        EXPECT_EQ(sim_.GetValue(static_cast<uint16_t>(row.Modem->GetAddress()), kIdModemName), "Renamed");
    }
    EXPECT_EQ(view_.selected, (std::vector<size_t>{0, 1, 2}));
    // One step per row for the three rows.
    EXPECT_EQ(progress_.position, 3);

    // A read of one ID goes to every row as well.
    EXPECT_TRUE(GetFromRows(context_, kIdModemName, &errors));
    // One write and one read have reached the master by now.
    EXPECT_EQ(RequestsTo(1), 2u);
}

// A fixture with the short waits of a test whose modem misses answers.
template <class Fixture>
class WithMisses : public Fixture {
protected:
    // Passes the short waits up through the inherited constructors, so a fixture used here must
    // accept a TWaits argument.
    WithMisses() : Fixture(kMissWaits) {}
};

using RadioRequestMisses = WithMisses<RadioRequests>;

// A retry that succeeds makes the row succeed, yet the time-out stays readable in its status and
// in the collected errors.
TEST_F(RadioRequestMisses, ATimeOutIsTriedAgainAndStaysInTheAccount)
{
    TWYXOperations ops(network_.GetComm());
    sim::TSimFault drop;
    drop.drop = true;
    sim_.InjectFault(drop, 1);  // the first answer (B's) is lost
    std::string errors;
    // With two values per row the account has two parts. Here the first part holds a message and
    // the second is empty.
    EXPECT_TRUE(SetOnRows(context_, {{kIdModemName, "X"}, {kIdModel, "ZORVAMAX VQ"}}, true, &errors));
    const std::string name = TWYXIdentifiers::GetName(kIdModemName);
    // B's first value had a time-out, its second none: the message, then a line break.
    EXPECT_EQ(rows_[0].Status, "ERR: " + name + ": Timeout. Try 1\r\n");
    EXPECT_EQ(errors, rows_[0].Status + "\r\n");
    // Three requests for two values: the name, whose answer was dropped, the name again, and the
    // model.
    EXPECT_EQ(RequestsTo(3), 3u);
    EXPECT_EQ(rows_[1].Status, "");
}

TEST_F(RadioRequests, AWrongSourceIsTriedThreeTimesThenStopsTheRun)
{
    sim::TSimModemConfig wrong;
    // The modem still listens at address 3 but names 9 as the source, so an answer does arrive and
    // is rejected for its sender.
    wrong.sourceAddress = 9;
    sim_.Configure(3, wrong);  // B answers as 9
    TWYXOperations ops(network_.GetComm());
    std::string errors;
    EXPECT_FALSE(SetOnRows(context_, {{kIdModemName, "X"}}, true, &errors));
    const std::string name = TWYXIdentifiers::GetName(kIdModemName);
    // The account keeps the message of the last try, not one for each of the three.
    EXPECT_EQ(rows_[0].Status, "ERR: " + name + ": Wrong address in reply: 9. Try 3");
    EXPECT_EQ(rows_[0].ValueMap.at(kIdModemName).State, svFailed);
    EXPECT_EQ(RequestsTo(3), 3u);
    // The rows after it got nothing and keep their accounts.
    EXPECT_EQ(RequestsTo(2), 0u);
    EXPECT_EQ(rows_[1].Status, "Initialized");
    EXPECT_EQ(errors, rows_[0].Status + "\r\n");
}

// The modem answered, but with another value than the one sent. That is final for the row, while
// the rows after it are still served.
TEST_F(RadioRequests, AWrongEchoFailsAtOnceWithoutStoppingTheRun)
{
    sim_.SetRequestHandler([](const sim::TSimRequest& request, sim::TSimModem*, std::vector<sim::TSimReply>& replies) {
        // Returning false leaves the request to the simulated modem's normal handling. Only writes
        // to A get the made-up answer.
        if (request.command != kWyxCmdSetVal || request.dAddr != 2)
            return false;
        replies.push_back({Answer(request, 2, "Other"), 0});
        return true;
    });
    TWYXOperations ops(network_.GetComm());
    std::string errors;
    EXPECT_FALSE(SetOnRows(context_, {{kIdModemName, "X"}}, true, &errors));
    const std::string name = TWYXIdentifiers::GetName(kIdModemName);
    EXPECT_EQ(rows_[1].Status, "ERR: " + name + ": Wrong value in reply=Other");
    EXPECT_EQ(rows_[1].ValueMap.at(kIdModemName).State, svFailed);
    // The row keeps what the modem said and not what was sent, so the grid shows the value that
    // differs.
    EXPECT_EQ(rows_[1].ValueMap.at(kIdModemName).Value, "Other");
    EXPECT_EQ(RequestsTo(2), 1u);  // not tried again
    EXPECT_EQ(RequestsTo(1), 1u);  // the master still got its request
    EXPECT_EQ(rows_[2].Status, "");
}

// Covers three rows that get no retry, each for its own reason: an ERROR answer, an exclusion, and
// a modem of another network.
TEST_F(RadioRequests, AnErrorIsNotTriedAgainAndSkippedOrForeignRowsGetNothing)
{
    sim_.RemoveModem(3);
    sim_.SetNoRouteError(true);  // B is gone: the attached modem answers ERROR
    rows_[1].Included = false;   // A is skipped
    TMNetwork other;
    // Copying an element of the vector into the same vector is allowed: push_back copes with its
    // argument moving when the storage grows.
    rows_.push_back(rows_[2]);
    // The foreign modem gets the master's address 1, so the address cannot give it away. The row
    // has to be refused because the modem belongs to another network.
    rows_.back().Modem = other.CreateModem(true);  // a row left from another network
    rows_.back().Modem->SetAddress(1);
    TWYXOperations ops(network_.GetComm());
    std::string errors;
    EXPECT_FALSE(SetOnRows(context_, {{kIdModemName, "X"}}, false, &errors));
    EXPECT_EQ(rows_[0].Status.rfind("ERR: " + TWYXIdentifiers::GetName(kIdModemName) + ": ERROR from modem=", 0), 0u)
        << rows_[0].Status;
    EXPECT_NE(rows_[0].Status.find(". No retry"), std::string::npos);
    EXPECT_EQ(RequestsTo(3), 1u);
    EXPECT_EQ(rows_[1].Status, "Warning: Skipped");
    EXPECT_EQ(RequestsTo(2), 0u);
    EXPECT_EQ(rows_[3].Status, "ERR: Modem is not in this network");
    EXPECT_EQ(RequestsTo(1), 1u);  // the master only, once
    // Errors are joined in row order, each with a line break after it. The warning for the skipped
    // row is not an error and is left out.
    EXPECT_EQ(errors, rows_[0].Status + "\r\n" + rows_[3].Status + "\r\n");
}

TEST_F(RadioRequests, InitRadioAndSaveMoveTheRowState)
{
    TWYXOperations ops(network_.GetComm());
    // A fixed clock makes the stored InitRadio time comparable to the exact value.
    context_.Clock = [] { return EncodeDateTime(2026, 12, 17, 9, 0, 0, 0); };
    // The text for the errors may be null when the caller does not want it.
    EXPECT_TRUE(SetOnRows(context_, {{kIdInitRadio, "Yes"}}, true, nullptr));
    EXPECT_EQ(rows_[0].State, rrsInitConfirmed);
    // The time recorded here is what the time-out column counts from, so it is set along with the
    // state.
    EXPECT_EQ(rows_[0].InitRadioTime, EncodeDateTime(2026, 12, 17, 9, 0, 0, 0));
    EXPECT_TRUE(SetOnRows(context_, {{kIdSaveSettings, "Yes"}}, true, nullptr));
    EXPECT_EQ(rows_[2].State, rrsSaveConfirmed);
}

// The whole change against the simulated network.
class RadioChange : public RadioRequests {
protected:
    using RadioRequests::RadioRequests;
    // Adds what a full run reads before and after the switch: signal level, firmware version and a
    // serial number that differs per modem.
    void SetUp() override
    {
        RadioRequests::SetUp();
        for (uint16_t address : {1, 2, 3}) {
            // One signed byte holds the level: 0xC4 is 196, and 196 minus 256 gives -60.
            sim_.SetValue(address, kIdLocalRssi, std::string(1, '\xC4'));
            sim_.SetValue(address, kIdFirmware, "4.1.0.0");
            sim_.SetValue(address, kIdSerialNumber, "SN-" + std::to_string(address));
        }
    }
    // The requests of one modem as "command ID" texts, in order.
    std::vector<std::string> Trail(uint16_t address) const
    {
        // Reads and writes share one list, so a test can check their order against each other and
        // not just that they took place.
        std::vector<std::string> trail;
        for (const sim::TSimRequest& r : sim_.Requests()) {
            if (r.dAddr == address)
                trail.push_back(std::string(r.command == kWyxCmdSetVal ? "set " : "get ") + WyxIdToString(r.id));
        }
        return trail;
    }

    // Tracks the run as a whole, apart from progress_, which follows the request loop over the
    // rows.
    RecordingProgress total_;
};

TEST_F(RadioChange, ASuccessfulChangeSendsFarthestFirstAndSavesOnlyAfterTheSwitch)
{
    TMModem* prototype = network_.GetPrototype();
    // Returns a marker for a property that is not there, so a property created by the run would
    // show up as a change even if its value were empty.
    auto valueOf = [](TMModem* modem, uint16_t id) {
        TMProperty* p = modem->GetProperty(id);
        return p ? p->GetValue() : std::string("<none>");
    };
    // Taken before the run, because the check afterwards is that commands and serial numbers were
    // not copied into the model.
    const std::string prototypeSave = valueOf(prototype, kIdSaveSettings);
    const std::string prototypeSerial = valueOf(prototype, kIdSerialNumber);
    const std::string aInit = valueOf(a_, kIdInitRadio);
    TRadioChangeRun run(network_, context_, total_);
    // Passed by reference: Run replaces the old values with the new ones on success and leaves
    // them alone on failure.
    TdWYXValues current{{kIdModemName, "Old"}};
    ASSERT_TRUE(run.Run({{kIdModemName, "New"}}, current)) << dialogs_.Last().text;
    EXPECT_EQ(run.Autoreset().Value, "10000");  // distances 2, 1, 0: 9000 ms, raised to 10000
    // The expected path of one modem. It reads signal level, firmware and restore time, then
    // writes the restore time, saves and resets so that it holds. Then come the new value and
    // InitRadio, a serial number read that shows the modem is reachable after the switch, and at
    // last the save and the final reset.
    const std::vector<std::string> expected{
        "get 1.111", "get 1.650", "get 1.782", "set 1.782", "set 1.3072", "set 1.3090",
        "set 1.769", "set 1.3089", "get 9.652", "set 1.3072", "set 1.3090"};
    for (uint16_t address : {1, 2, 3}) {
        EXPECT_EQ(Trail(address), expected) << address;
        EXPECT_EQ(sim_.GetValue(address, kIdModemName), "New");
    }
    // Farthest first: B's new value went out before A's, and A's before the master's.
    std::vector<uint16_t> order;
    for (const sim::TSimRequest& r : sim_.Requests())
        if (r.command == kWyxCmdSetVal && r.id == kIdModemName)
            order.push_back(r.dAddr);
    // A modem must still be reachable through those nearer the master when its value is sent, so
    // the master comes last.
    EXPECT_EQ(order, (std::vector<uint16_t>{3, 2, 1}));
    // Only the start of the text is compared, since the seconds at its end depend on the machine.
    EXPECT_EQ(dialogs_.Last().text.rfind("The operation was completely succesful. Your network is now using the new "
                                         "settings.\r\nTotal elapsed time was 0 hours, 0 minutes, ",
                                         0),
              0u)
        << dialogs_.Last().text;

    // The model follows: the prototype and every modem take the new value; commands stay out.
    EXPECT_EQ(current, (TdWYXValues{{kIdModemName, "New"}}));
    EXPECT_EQ(network_.GetPrototype()->GetProperty(kIdModemName)->GetValue(), "New");
    EXPECT_EQ(valueOf(prototype, kIdSaveSettings), prototypeSave);
    EXPECT_EQ(valueOf(prototype, kIdSerialNumber), prototypeSerial);
    // The modem's name is itself the property that was changed, so the object in the model is
    // renamed too.
    EXPECT_EQ(a_->GetName(), "New");
    EXPECT_EQ(valueOf(a_, kIdInitRadio), aInit);
    EXPECT_EQ(total_.texts.back(), "Finished");
}

TEST_F(RadioChange, AModemRefusingTheNewValueResetsEveryModemAndChangesNothing)
{
    // A refuses by echoing its old name. As this is an answer and not a time-out, the run learns
    // of the refusal after a single request.
    sim_.SetRequestHandler([](const sim::TSimRequest& request, sim::TSimModem*, std::vector<sim::TSimReply>& replies) {
        if (request.command != kWyxCmdSetVal || request.dAddr != 2 || request.id != kIdModemName)
            return false;
        replies.push_back({Answer(request, 2, "Old"), 0});
        return true;
    });
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current{{kIdModemName, "Old"}};
    // The property may be missing from the prototype, so the pointer is tested before its value is
    // read, here and in the comparison at the end.
    const std::string prototypeBefore = network_.GetPrototype()->GetProperty(kIdModemName)
                                            ? network_.GetPrototype()->GetProperty(kIdModemName)->GetValue()
                                            : "";
    EXPECT_FALSE(run.Run({{kIdModemName, "New"}}, current));
    const std::string name = TWYXIdentifiers::GetName(kIdModemName);
    EXPECT_EQ(dialogs_.Last().text,
              "A modem is not responding to WYX messages. \r\nThe process cannot be completed unless all modems are "
              "working properly. If the modem is not a master or repeater modem, it can be excluded from the radio "
              "setting change process. \r\n\r\nOne or more modems did not respond when sending new radio settings."
              "\r\nThe original settings were restored succesfully.\r\nERROR INFO:\r\n ERR: " +
                  name + ": Wrong value in reply=Old\r\n");
    // Every modem got the reset after the new value; none got InitRadio or a second save.
    for (uint16_t address : {1, 2, 3}) {
        const std::vector<std::string> trail = Trail(address);
        // Fatal on purpose: the next check indexes the second element from the end, which a
        // shorter trail does not have.
        ASSERT_GE(trail.size(), 2u);
        EXPECT_EQ(trail[trail.size() - 2], "set 1.769") << address;
        EXPECT_EQ(trail.back(), "set 1.3090") << address;
        EXPECT_EQ(std::count(trail.begin(), trail.end(), "set 1.3089"), 0) << address;
    }
    // Both the offered values and the model keep the old settings, since no modem was told to
    // switch.
    EXPECT_EQ(current, (TdWYXValues{{kIdModemName, "Old"}}));
    EXPECT_EQ(network_.GetPrototype()->GetProperty(kIdModemName)
                  ? network_.GetPrototype()->GetProperty(kIdModemName)->GetValue()
                  : "",
              prototypeBefore);
    EXPECT_EQ(a_->GetName(), "A");
}

TEST_F(RadioChange, OldFirmwareStopsBeforeAnythingIsSent)
{
    sim_.SetValue(2, kIdFirmware, "4.0.13.28");
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current;
    EXPECT_FALSE(run.Run({{kIdModemName, "New"}}, current));
    EXPECT_NE(dialogs_.Last().text.find("Incompatible firmware versions detected in the network. \r\n"), std::string::npos);
    // The run may read to find out the versions, but not a single write may have gone out, not
    // even for the restore time.
    for (const sim::TSimRequest& r : sim_.Requests())
        EXPECT_EQ(r.command, kWyxCmdGetVal);
}

TEST_F(RadioChange, TheNetworkTestReadsTheSignalLevelOfEveryIncludedModem)
{
    // Assigning to rows_ keeps the vector object that context_ points to, so the run sees the rows
    // of the new kind.
    rows_ = BuildRadioChangeRows(network_, TdRadioRowKind::NetworkTest);
    rows_[1].Included = false;  // A
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current{{kIdRadioStatus, ""}, {kIdFirmware, ""}};
    ASSERT_TRUE(run.RunTest(current)) << dialogs_.Last().text;
    EXPECT_EQ(dialogs_.Last().text.rfind("Total elapsed time was 0 hours, 0 minutes, ", 0), 0u) << dialogs_.Last().text;
    // One read per included modem and no write at all. The excluded A, checked next, gets nothing.
    EXPECT_EQ(Trail(3), (std::vector<std::string>{"get 1.111"}));
    EXPECT_TRUE(Trail(2).empty());
    EXPECT_EQ(Trail(1), (std::vector<std::string>{"get 1.111"}));
    EXPECT_EQ(rows_[0].CellText(5, current, 0), "\r\nUnknown");
    // Neither offered ID was read by the test, so column 6 is empty. The signal level is not among
    // the offered IDs and appears in column 7.
    EXPECT_EQ(rows_[0].CellText(6, current, 0), "");
    EXPECT_EQ(rows_[0].CellText(7, current, 0).rfind(TWYXIdentifiers::GetName(kIdLocalRssi) + "=", 0), 0u);
    EXPECT_EQ(rows_[0].LineHeight(), 20);
    EXPECT_EQ(rows_[1].CellText(5, current, 0), "Excluded from process");
    EXPECT_EQ(total_.texts.back(), "Finished");
}

// The same change with the modems' radio state: new settings wait until InitRadio, a modem on
// other settings than the master's is out of reach, and an unsaved switch resets itself.
class RadioChangeOnTheAir : public RadioChange {
protected:
    using RadioChange::RadioChange;
    // The modems must exist before their network ID is set, so the base setup runs first. Only
    // then is that ID declared a radio setting, with OldNet as the starting value.
    void SetUp() override
    {
        RadioChange::SetUp();
        for (uint16_t address : {1, 2, 3})
            sim_.SetValue(address, kIdNetworkId, "OldNet");
        sim_.SetRadioIds({kIdNetworkId});
    }
    // "active/pending/saved" of a modem's network ID.
    std::string RadioState(uint16_t address) const
    {
        // Three copies are compared because a write changes the pending value, InitRadio makes it
        // active, and a save decides what a reset brings back.
        return sim_.ActiveRadio(address).at(kIdNetworkId) + "/" + sim_.PendingRadio(address).at(kIdNetworkId) + "/" +
               sim_.SavedRadio(address).at(kIdNetworkId);
    }
};

TEST_F(RadioChangeOnTheAir, ASuccessfulChangeLeavesEveryModemOnTheNewActiveAndSavedSettings)
{
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current{{kIdNetworkId, "OldNet"}};
    ASSERT_TRUE(run.Run({{kIdNetworkId, "NewNet"}}, current)) << dialogs_.Last().text;
    for (uint16_t address : {1, 2, 3}) {
        EXPECT_EQ(RadioState(address), "NewNet/NewNet/NewNet") << address;
        EXPECT_EQ(sim_.ResetCount(address), 2) << address;  // after the reset time, and at the end
    }
    // Nothing is left to reset itself later.
    sim_.AdvanceClock(std::chrono::minutes(10));
    for (uint16_t address : {1, 2, 3})
        EXPECT_EQ(RadioState(address), "NewNet/NewNet/NewNet") << address;
    EXPECT_EQ(current, (TdWYXValues{{kIdNetworkId, "NewNet"}}));
}

TEST_F(RadioChangeOnTheAir, ARefusedValueRollsEveryModemBackToItsSavedSettings)
{
    sim::TSimFaultRule refuse;
    // The altered echo is limited to writes of the network ID to A, so the steps before it run
    // normally and the refusal falls on the new value.
    refuse.kind = sim::TSimFaultKind::AlteredEcho;
    refuse.address = 2;
    refuse.id = kIdNetworkId;
    refuse.command = kWyxCmdSetVal;
    refuse.bytes = "Other";
    sim_.AddFaultRule(refuse);
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current{{kIdNetworkId, "OldNet"}};
    EXPECT_FALSE(run.Run({{kIdNetworkId, "NewNet"}}, current));
    EXPECT_NE(dialogs_.Last().text.find("The original settings were restored succesfully."), std::string::npos)
        << dialogs_.Last().text;
    // The pending value has to be back as well. If NewNet were left there, a later InitRadio would
    // still switch the modem.
    for (uint16_t address : {1, 2, 3})
        EXPECT_EQ(RadioState(address), "OldNet/OldNet/OldNet") << address;
    EXPECT_EQ(current, (TdWYXValues{{kIdNetworkId, "OldNet"}}));
}

using RadioChangeOnTheAirMisses = WithMisses<RadioChangeOnTheAir>;

TEST_F(RadioChangeOnTheAirMisses, ALostInitRadioEndsWithTheSwitchedModemsBackAfterTheResetTime)
{
    sim::TSimFaultRule lost;
    // No number of times is set, so the rule outlasts the retries and A cannot be reached with
    // InitRadio at all.
    lost.kind = sim::TSimFaultKind::NoReply;
    lost.address = 2;
    lost.id = kIdInitRadio;
    sim_.AddFaultRule(lost);
    TRadioChangeRun run(network_, context_, total_);
    TdWYXValues current{{kIdNetworkId, "OldNet"}};
    EXPECT_FALSE(run.Run({{kIdNetworkId, "NewNet"}}, current));
    // The 10 seconds are the restore time of 10000 ms that the run worked out for this chain.
    EXPECT_NE(dialogs_.Last().text.find("Please wait 10 seconds and then test connections."), std::string::npos)
        << dialogs_.Last().text;
    // B switched and is out of reach; A never heard the command; the master was not asked.
    EXPECT_EQ(RadioState(3), "NewNet/NewNet/OldNet");
    EXPECT_EQ(RadioState(2), "OldNet/NewNet/OldNet");
    EXPECT_EQ(RadioState(1), "OldNet/NewNet/OldNet");
    // B switched without saving. Once the restore time is over it resets itself to the saved
    // OldNet and can be reached again by the master.
    sim_.AdvanceClock(std::chrono::milliseconds(10000));
    EXPECT_EQ(RadioState(3), "OldNet/OldNet/OldNet");
}

// The connection test thread polls the same simulated network through the same server.
class RecordingTestReport : public ITestThreadReport {
public:
    // Called while the test thread runs, so the lines are guarded by the mutex and a waiting test
    // is woken at each new one.
    void ReportLine(const std::string& line) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(line);
        changed.notify_all();
    }
    void TestEnded(const std::string& why) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        failure = why;
        changed.notify_all();
    }
    bool WaitForLines(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        // The wait also ends when the test ends, so a run that stops early does not cost the full
        // 30 seconds. The second comparison then tells enough lines from an early end.
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return lines.size() >= n || ended; }) &&
               lines.size() >= n;
    }
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(60), [&] { return ended; });
    }
    std::vector<std::string> Lines()
    {
        // Returns a copy made under the lock, so the caller can go through it while further lines
        // arrive.
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool ended = false;
    std::string failure;
};

size_t ThreadsOfThisProcess()
{
    size_t n = 0;
    // Linux keeps one entry per thread of the process in this directory, so counting the entries
    // counts the threads.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

class ConnectionTestThread : public RadioRequests {
protected:
    using RadioRequests::RadioRequests;
    TdModemConnectionInfoVector PollList() const
    {
        TdModemConnectionInfoVector list;
        // Poll order is M, A, B, from the master outward and so the reverse of the row order. The
        // line numbers in the tests below depend on it.
        for (TMModem* modem : {master_, a_, b_})
            list.push_back({TWYXConnection(), static_cast<uint16_t>(modem->GetAddress()), modem->GetName()});
        return list;
    }
    RecordingTestReport report_;
};

using ConnectionTestMisses = WithMisses<ConnectionTestThread>;

TEST_F(ConnectionTestMisses, AModemAnsweringAtItsThirdReadGetsTwoFailureLinesAndDoesNotFail)
{
    sim::TSimFaultRule late;  // A answers its third read only
    late.kind = sim::TSimFaultKind::NoReply;
    late.address = 2;
    late.id = kIdModemName;
    // The first two reads are lost. With a retry count of 2 there are three reads in all, so the
    // last one succeeds.
    late.times = 2;
    sim_.AddFaultRule(late);
    TMTestThread thread(ttRadioConnection, network_.GetComm());
    thread.SetReport(&report_);
    thread.SetPollList(PollList());
    thread.SetCount(2);
    thread.SetPolledIDs({kIdModemName});
    thread.Start();
    ASSERT_TRUE(report_.WaitForEnd());
    thread.Stop();
    EXPECT_EQ(report_.failure, "");
    const std::vector<std::string> lines = report_.Lines();
    // One heading, two lines for M, four for A (poll, two failures, response), two for B and the
    // results make ten.
    ASSERT_EQ(lines.size(), 10u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Polling modems through radio");
    EXPECT_EQ(lines[1], "Polling modem M: ");
    EXPECT_EQ(lines[2], "Response from M: Old\r\n");
    EXPECT_EQ(lines[3], "Polling modem A: ");
    // The first failure has no retry mark. The numbering starts with the second read.
    EXPECT_EQ(lines[4].find("Retry"), std::string::npos) << lines[4];
    EXPECT_TRUE(lines[4].ends_with(" polling modem A\r\n")) << lines[4];
    EXPECT_TRUE(lines[5].starts_with("Retry n.1: ")) << lines[5];
    EXPECT_TRUE(lines[5].ends_with(" polling modem A\r\n")) << lines[5];
    EXPECT_EQ(lines[6], "Response from A: Old\r\n");
    EXPECT_EQ(lines[7], "Polling modem B: ");
    EXPECT_EQ(lines[9], "Radio Connection Test results: \r\nAll modems responded\r\n");
    EXPECT_EQ(thread.GetReportText(), lines[9]);
}

TEST_F(ConnectionTestMisses, AModemThatNeverAnswersIsListedAsFailed)
{
    sim::TSimFaultRule silent;
    silent.kind = sim::TSimFaultKind::NoReply;
    // With neither an ID nor a number of times, the rule silences B for every request.
    silent.address = 3;
    sim_.AddFaultRule(silent);
    TMTestThread thread(ttRadioConnection, network_.GetComm());
    thread.SetReport(&report_);
    thread.SetPollList(PollList());
    thread.SetPolledIDs({kIdModemName});  // retry count 0: one read each
    thread.Start();
    ASSERT_TRUE(report_.WaitForEnd());
    const std::vector<std::string> lines = report_.Lines();
    // One heading, two lines each for M and A, three for B (poll, failed read, verdict) and the
    // results make nine.
    ASSERT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[5], "Polling modem B: ");
    EXPECT_TRUE(lines[6].ends_with(" polling modem B\r\n")) << lines[6];
    EXPECT_EQ(lines[6].find("Retry"), std::string::npos) << lines[6];
    EXPECT_EQ(lines[7], "Modem B failed to respond.\r\n");
    EXPECT_EQ(lines[8], "Radio Connection Test results: \r\nOne or more modems failed to respond\r\nB(addr: 3) FAILED\r\n");
}

// A test ended by an exception says so at its end; a test that ran through ends without one.
TEST_F(ConnectionTestThread, AnExceptionThatEndsATestIsReportedAsTheEnd)
{
    struct Case {
        int32_t type;
        bool failed;
        std::string failurePart;
    };
    TWYXCommModule invalid;  // no server behind it
    invalid.ConnectionStyle = csRemoteServer;
    invalid.Address = "";
    invalid.IPPort = 0;
    // An unset type ends quietly, the unknown type 5 fails with its own message, and a ping on the
    // unusable module fails in the connection. An empty failurePart is found in any text, so it
    // checks nothing.
    for (const Case& c : {Case{ttNotSet, false, ""}, Case{5, true, "Test Type not set"}, Case{ttPing, true, ""}}) {
        RecordingTestReport report;
        TMTestThread thread(c.type, c.type == ttPing ? &invalid : network_.GetComm());
        thread.SetReport(&report);
        thread.SetCount(3);
        thread.Start();
        ASSERT_TRUE(report.WaitForEnd()) << c.type;
        thread.Stop();
        EXPECT_TRUE(report.Lines().empty()) << c.type;
        // Compares two truths: a reason is present exactly when the case expects a failure.
        EXPECT_EQ(!report.failure.empty(), c.failed) << c.type << ": " << report.failure;
        EXPECT_NE(report.failure.find(c.failurePart), std::string::npos) << report.failure;
        EXPECT_EQ(thread.GetFailure(), report.failure);
        EXPECT_TRUE(thread.Finished());
    }
    EXPECT_NE(TMTestThread::GetTestName(ttPing), "");
    EXPECT_EQ(TMTestThread::GetTestName(5), "");
}

// A stop ends the retries of a silent modem too: the thread does not keep the comm module for
// the remaining tries, and the results line still follows.
TEST_F(ConnectionTestMisses, AStopEndsTheRetriesOfTheModemBeingPolled)
{
    sim::TSimFaultRule silent;
    silent.kind = sim::TSimFaultKind::NoReply;
    silent.address = 2;
    sim_.AddFaultRule(silent);
    TMTestThread thread(ttRadioConnection, network_.GetComm());
    thread.SetReport(&report_);
    thread.SetPollList(PollList());
    // At 0.4 s for a lost answer, 100 retries would take some 40 seconds, so a stop that waited
    // for them would be plain to see.
    thread.SetCount(100);
    thread.SetPolledIDs({kIdModemName});
    thread.Start();
    // The heading, two lines for M, the poll line of A and its first failure make five, so the
    // stop falls among A's retries.
    ASSERT_TRUE(report_.WaitForLines(5));  // the first failed read of A
    thread.Stop();
    // Every try of A writes a line: a handful, not the 100 it was given.
    const std::vector<std::string> lines = report_.Lines();
    EXPECT_LT(lines.size(), 12u) << ::testing::PrintToString(lines);
    // A was interrupted and not given up, so it gets no verdict, and the results do not count it
    // as failed.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Modem A failed to respond.\r\n"), 0);
    EXPECT_EQ(lines.back(), "Radio Connection Test results: \r\nAll modems responded\r\n");
    EXPECT_FALSE(TMTestThread::CommInUse(network_.GetComm()));
}

TEST_F(ConnectionTestThread, PingsReportTheSignalAndTheTime)
{
    sim_.SetValue(2, kIdLocalRssi, std::string(1, static_cast<char>(-77)));
    TMTestThread thread(ttPing, network_.GetComm());
    thread.SetReport(&report_);
    // For a ping the count is the number of pings, hence two lines below. When polling it is the
    // number of retries after the first read.
    thread.SetCount(2);
    thread.SetAddress(2);
    thread.Start();
    ASSERT_TRUE(report_.WaitForEnd());
    EXPECT_EQ(report_.failure, "");
    const std::vector<std::string> lines = report_.Lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("Reply from 2: RSSI=")) << line;
        EXPECT_TRUE(line.ends_with("ms")) << line;
        EXPECT_NE(line.find(" time="), std::string::npos) << line;
    }
}

// One owner per comm module: a second test cannot start on a module in use, and a stopped test
// has let go of it, so starting and stopping many times leaves no thread and no holder behind.
TEST_F(ConnectionTestThread, StartingAndStoppingWhilePollingLeavesNoThreadBehind)
{
    TdModemConnectionInfoVector list;
    // Twenty rounds of three modems give 60 entries, enough that polling is still going on when
    // the stop comes after a few lines.
    for (int i = 0; i < 20; ++i)
        for (const TdModemConnectionInfo& entry : PollList())
            list.push_back(entry);
    TWYXCommModule* comm = network_.GetComm();
    const size_t threadsBefore = ThreadsOfThisProcess();
    for (int round = 0; round < 50; ++round) {
        // Declared before the thread, so it is destroyed after it and the report pointer stays
        // valid for the thread's whole life.
        RecordingTestReport report;
        auto thread = std::make_unique<TMTestThread>(ttRadioConnection, comm);
        thread->SetReport(&report);
        thread->SetPollList(list);
        thread->SetPolledIDs({kIdModemName});
        thread->Start();
        // Waits for one to four lines in turn, so that the stops fall at different points: after
        // the heading, during a poll or after an answer.
        ASSERT_TRUE(report.WaitForLines(static_cast<size_t>(1 + round % 4)))
            << round << ": " << report.failure << ::testing::PrintToString(report.Lines());
        if (round == 0) {
            TMTestThread second(ttRadioConnection, comm);
            // The refusal comes from Start and not from the constructor, so a second test object
            // may exist as long as it does not run.
            EXPECT_THROW(second.Start(), Exception);
        }
        EXPECT_TRUE(TMTestThread::CommInUse(comm));
        thread->Stop();
        EXPECT_TRUE(thread->Finished());
        // Stop returns only when the module is free and closed. The next round relies on this,
        // since it starts on the same module at once.
        EXPECT_FALSE(TMTestThread::CommInUse(comm));
        EXPECT_FALSE(comm->IsConnected());
        // Stopped early, the test still reports on the modems it polled.
        ASSERT_TRUE(report.ended);
        EXPECT_EQ(report.failure, "");
        EXPECT_TRUE(report.Lines().back().starts_with("Radio Connection Test results: ")) << round;
    }
    // Compared after all 50 rounds, so even one thread left behind in a single round would show.
    EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
}

TEST(RadioChangeRules, RequiredAutoresetTime)
{
    TRadioChangeRows rows(4);
    const int distances[] = {3, 1, 1, 0};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].Distance = distances[i];
    TWYXValue autoreset(kIdAutoResetTime, "30");
    EXPECT_FALSE(RequiredAutoresetTime(rows, autoreset));
    // The results fit 3000 ms per unit of summed distance: 3+1+1+0 is 5 and gives 15000. The value
    // passed in, 30, is overwritten, and false says that the rows do not hold the new time yet.
    EXPECT_EQ(autoreset.Value, "15000");
    for (TRadioChangeGridData& row : rows)
        row.Value(kIdAutoResetTime).Value = "15000";
    // True once every row already holds the required time, so nothing has to be written to the
    // modems.
    EXPECT_TRUE(RequiredAutoresetTime(rows, autoreset));

    TRadioChangeRows alone(1);
    alone[0].Distance = 0;
    RequiredAutoresetTime(alone, autoreset);
    // A lone master has distance 0, so the lower limit of 10000 applies. The earlier 15000 is
    // worked out afresh and not kept as a minimum.
    EXPECT_EQ(autoreset.Value, "10000");
}

TEST(RadioChangeRules, FirmwareCheckPassesExcludedRows)
{
    TRadioChangeRows rows(2);
    // A letter after the last number does not spoil the version. The check fails here because of
    // the 3.9 in the other row.
    rows[0].Value(kIdFirmware).Value = "4.0.13.29f";
    rows[1].Value(kIdFirmware).Value = "3.9";
    EXPECT_FALSE(CheckFirmwareVersions(rows));
    rows[1].Included = false;
    EXPECT_TRUE(CheckFirmwareVersions(rows));
    // A text that cannot be read as a version counts as too old, so an included modem with an odd
    // answer stops the change.
    rows[0].Value(kIdFirmware).Value = "not a version";
    EXPECT_FALSE(CheckFirmwareVersions(rows));
}

}  // namespace
}  // namespace wyx
