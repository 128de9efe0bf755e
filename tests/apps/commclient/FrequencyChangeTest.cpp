// The network frequency change end to end: the network's comm module talks through the real
// wyxserial to a simulated radio network of a master (the attached modem) and two remote modems
// whose radios hear each other only while their active frequencies match.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ModemTimeouts.h"
#include "ProgressRecorder.h"
#include "SerialServerFixture.h"
#include "SimNetwork.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MNetwork.h"
#include "operations/SetupOperations.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXParameter.h"

namespace wyx {
namespace {

constexpr uint16_t kMasterSim = 1;
constexpr const char* kOldFrequency = "450000000";
constexpr const char* kNewFrequency = "458125000";
constexpr const char* kMasterAddress = "100";
constexpr const char* kMasterRouteCount = "2";
constexpr const char* kMasterRoute = "0002:00000005";

constexpr const char* kCompleted =
    "Operation completed. If the new frequency does not work, wait one minute and try\r\nthe old frequency "
    "again, by manually setting your master to the old frequency\r\n\r\nDepending on radio conditions, some "
    "modems may remain at the old frequency.\r\nIf this happens, manually change the master modem to the old "
    "frequency and try this\r\noperation again. In the worst case, go to the location and change the setting "
    "manually.";
constexpr const char* kMasterFailed =
    "Master failed to change to the new frequency. Operation will be aborted.\r\nOld frequency will be "
    "restored automatically by the modems in one minute.";
constexpr const char* kNotSupported = "Master does not support the new frequency, aborting operation";
constexpr const char* kProgrammingMode =
    "Master modem is in Programming mode, cannot proceed. Use the WYX port of the modem in normal mode";

// The bytes a value text travels as.
std::string Bytes(WyxId id, const std::string& text)
{
    TWYXParameter p;
    p.SetID(id);
    EXPECT_TRUE(p.SetValue(text)) << text;
    return p.GetValueBytes();
}

std::string Text(WyxId id, const std::string& bytes)
{
    TWYXParameter p;
    p.SetID(id);
    p.SetValueBytes(bytes);
    return p.GetValue();
}

// One request as "S FFFF 1100" (S set, G get, destination and ID in hexadecimal).
std::string Describe(const sim::TSimRequest& r)
{
    char text[32];
    std::snprintf(text, sizeof text, "%c %X %X", r.command == kWyxCmdSetVal ? 'S' : 'G', r.dAddr, r.id);
    return text;
}

// Nobody answers a broadcast: the server waits its whole time-out for each one, and a run sends up
// to fifteen. A run that broadcasts therefore gives the server a shorter wait than the tests whose
// modems answer (still several times what the master takes on a loaded machine); a run that ends
// before it broadcasts waits as long as those tests.
constexpr int kBroadcastingServerMs = 1000;

class FrequencyChange : public ::testing::Test {
protected:
    explicit FrequencyChange(int serverMs = sim::kModemAnswerMs)
        : serverMs_(serverMs),
          server_{{{"COM1", sim_.SlavePath(), "Description=Master\r\n"}},
                  "Timeout=" + std::to_string(serverMs) + "\r\nKeepOpen=0\r\n"}
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        ::setenv("XDG_CONFIG_HOME", server_.ConfigHome().c_str(), 1);

        sim::TSimProfile profile;
        ASSERT_TRUE(sim::SimProfileByName("m4q", profile));
        for (uint16_t address : {kMasterSim, uint16_t(2), uint16_t(3)})
            sim_.ApplyProfile(address, profile);
        sim_.SetRadioIds({kIdFrequency, kIdSecondFrequency});
        // Values set from here on are configured, saved and in use.
        for (uint16_t address : {kMasterSim, uint16_t(2), uint16_t(3)}) {
            sim_.SetValue(address, kIdFrequency, Bytes(kIdFrequency, kOldFrequency));
            sim_.SetValue(address, kIdSecondFrequency, Bytes(kIdSecondFrequency, kOldFrequency));
        }
        sim_.SetValue(kMasterSim, kIdModemAddress, Bytes(kIdModemAddress, kMasterAddress));
        sim_.SetValue(kMasterSim, kIdRouteCount, Bytes(kIdRouteCount, kMasterRouteCount));
        sim_.SetValue(kMasterSim, kIdRouteTableFirst, Bytes(kIdRouteTableFirst, kMasterRoute));

        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        // Longer than the server's wait, so that its time-out line is the answer read; a set
        // that fails reads one more line and waits this long for it.
        comm->Timeout = 2 * serverMs_;
        comm->CommandMode = ccmText;
        network_.SetFrequency(kOldFrequency);
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }

    // Yes to the question, OK to the notice, the new frequency in the input box.
    void Answer()
    {
        dialogs_.QueueResult(mrYes);
        dialogs_.QueueInput(kNewFrequency);
    }
    // The requests from the operation's first read of the master's frequency on.
    std::vector<std::string> Exchanges() const
    {
        std::vector<std::string> seen;
        for (const sim::TSimRequest& r : sim_.Requests()) {
            const std::string d = Describe(r);
            if (seen.empty() && d != "G 0 1100")
                continue;
            seen.push_back(d);
        }
        return seen;
    }
    size_t Count(const std::string& exchange) const
    {
        const auto all = Exchanges();
        return static_cast<size_t>(std::count(all.begin(), all.end(), exchange));
    }
    std::string Master(WyxId id) const { return Text(id, sim_.GetValue(kMasterSim, id).value_or("")); }
    std::string Active(uint16_t address) const { return Text(kIdFrequency, sim_.ActiveRadio(address).at(kIdFrequency)); }
    std::string Saved(uint16_t address, WyxId id) const
    {
        const auto nvm = sim_.GetModem(address).nvm;
        const auto it = nvm.find(id);
        return it == nvm.end() ? std::string() : Text(id, it->second);
    }
    void ExpectMasterRestored() const
    {
        EXPECT_EQ(Master(kIdModemAddress), kMasterAddress);
        EXPECT_EQ(Master(kIdRouteCount), kMasterRouteCount);
        EXPECT_EQ(Master(kIdRouteTableFirst), kMasterRoute);
        EXPECT_EQ(Saved(kMasterSim, kIdModemAddress), kMasterAddress);
        EXPECT_EQ(Saved(kMasterSim, kIdRouteCount), kMasterRouteCount);
        EXPECT_EQ(Saved(kMasterSim, kIdRouteTableFirst), kMasterRoute);
    }

    int serverMs_;
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_;
    TMNetwork network_;
    TScriptedDialogs dialogs_;
    test::ProgressRecorder progress_;
};

class FrequencyChangeRun : public FrequencyChange {
protected:
    FrequencyChangeRun() : FrequencyChange(kBroadcastingServerMs) {}
};

TEST_F(FrequencyChangeRun, EveryModemEndsOnTheNewFrequencyAndTheMasterGetsItsRoutesBack)
{
    Answer();
    ChangeNetworkFrequency(&network_);

    std::vector<std::string> expected = {"G 0 1100",    "G 0 130F",    "S 0 1100",    "S 0 1100",
                                         "G 0 1800",    "G 0 1190",    "G 0 118E",    "S 0 118E",
                                         "S 0 1190",    "S 0 1800"};
    for (int pass = 0; pass < 3; ++pass)
        expected.insert(expected.end(), {"S 0 1100", "S FFFF 1100", "S FFFF 1101", "S FFFF 1C11", "S 0 1100",
                                         "S 0 1101", "S 0 1C11", "G FFFF 1301", "S FFFF 1C00"});
    expected.insert(expected.end(), {"S 0 1190", "S 0 1800", "S 0 118E", "S 0 1C00"});
    EXPECT_EQ(Exchanges(), expected);

    const auto shown = dialogs_.Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown[0].buttons, TMsgDlgButtons::mbYesNo);
    EXPECT_EQ(shown[0].text,
              "This feature will change your ZORVALINK M4Q WYX or VHF or ORVEL radio modem\r\nnetwork's frequency. Any "
              "other settings are not affected. This feature will not work\r\nif your network contains any kind of "
              "repeaters!\r\n\r\nDo you wish to continue?");
    EXPECT_EQ(shown[1].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(shown[1].text,
              "A WYX Connection to your Master Modem is required. Programming mode cannot be used! \r\nPlease "
              "connect your master modem now.\r\n\r\nDo not disconnect your master modem while the operation is "
              "running!");
    EXPECT_EQ(shown[2].kind, TShownKind::InputQuery);
    EXPECT_EQ(shown[2].caption, "Please input the new frequency");
    EXPECT_EQ(shown[2].initialValue, kOldFrequency);

    EXPECT_EQ(progress_.starts, (std::vector<std::string>{"Starting..."}));
    EXPECT_EQ(progress_.max, 15);
    std::vector<std::string> steps;
    for (const char* n : {"1", "2", "3"})
        steps.insert(steps.end(), {std::string("Sending Change frequency msg #") + n,
                                   std::string("Sending Init remote radios msg #") + n, "Setting new freq to master",
                                   std::string("Sending Getval msg #") + n,
                                   std::string("Sending Save to remote EEPROM msg #") + n});
    steps.push_back("Saving master settings");
    EXPECT_EQ(progress_.steps, steps);
    EXPECT_EQ(progress_.infos, (std::vector<std::string>{kCompleted}));

    for (uint16_t address : {kMasterSim, uint16_t(2), uint16_t(3)}) {
        EXPECT_EQ(Active(address), kNewFrequency) << address;
        EXPECT_EQ(Saved(address, kIdFrequency), kNewFrequency) << address;
        EXPECT_EQ(Saved(address, kIdSecondFrequency), kNewFrequency) << address;
    }
    ExpectMasterRestored();
    EXPECT_EQ(network_.GetFrequency(), kOldFrequency);
}

// Runs that end early or fail: what the person is told and where the master ends.
struct TEndCase {
    const char* name;
    // Made when the test runs: value bytes need the ID definitions.
    std::function<std::optional<sim::TSimFaultRule>()> fault;
    bool programmingMode;
    std::vector<std::string> infos;  // details shown in the progress window
    std::string box;                 // the last message box, or its beginning
    bool inputShown;
    size_t frequencyBroadcasts;      // broadcasts of the new frequency
    size_t saveBroadcasts;
    bool routesChanged;              // the master was set up to broadcast (and must be restored)
    std::string masterFrequency;     // active at the end
};

sim::TSimFaultRule MasterEcho(WyxId id, int from, const std::string& bytes)
{
    sim::TSimFaultRule rule;
    rule.kind = sim::TSimFaultKind::AlteredEcho;
    rule.address = kMasterSim;
    rule.id = id;
    rule.command = kWyxCmdSetVal;
    rule.fromRequest = from;
    rule.times = 1;
    rule.bytes = bytes;
    return rule;
}

sim::TSimFaultRule Rule(sim::TSimFaultKind kind, std::optional<uint16_t> address, WyxId id, uint8_t command)
{
    sim::TSimFaultRule rule;
    rule.kind = kind;
    rule.address = address;
    rule.id = id;
    rule.command = command;
    return rule;
}

class FrequencyChangeEnds : public ::testing::WithParamInterface<TEndCase>, public FrequencyChange {
protected:
    FrequencyChangeEnds()
        : FrequencyChange(GetParam().frequencyBroadcasts > 0 ? kBroadcastingServerMs : sim::kModemAnswerMs)
    {
    }
};

TEST_P(FrequencyChangeEnds, TellsWhatHappenedAndLeavesTheMasterAsItWas)
{
    const TEndCase& c = GetParam();
    if (const auto fault = c.fault())
        sim_.AddFaultRule(*fault);
    if (c.programmingMode)
        sim_.SetValue(kMasterSim, kIdProgrammingMode, sim::SimUInt8(1));
    Answer();
    ChangeNetworkFrequency(&network_);

    EXPECT_EQ(progress_.infos, c.infos);
    if (!c.box.empty()) {
        EXPECT_EQ(dialogs_.Last().text.substr(0, c.box.size()), c.box);
    }
    bool input = false;
    for (const TShownDialog& d : dialogs_.Shown())
        input = input || d.kind == TShownKind::InputQuery;
    EXPECT_EQ(input, c.inputShown);
    EXPECT_EQ(Count("S FFFF 1100"), c.frequencyBroadcasts);
    EXPECT_EQ(Count("S FFFF 1C00"), c.saveBroadcasts);
    EXPECT_EQ(Count("S 0 1800") > 0, c.routesChanged);
    EXPECT_EQ(Active(kMasterSim), c.masterFrequency);
    EXPECT_EQ(Master(kIdFrequency), c.masterFrequency);
    ExpectMasterRestored();
    if (c.routesChanged) {
        EXPECT_EQ(Exchanges().back(), "S 0 1C00");  // saved last
    }
    EXPECT_EQ(progress_.starts.size(), 1u);
    EXPECT_EQ(network_.GetFrequency(), kOldFrequency);
}

std::optional<sim::TSimFaultRule> NoFault() { return std::nullopt; }

std::vector<TEndCase> Ends()
{
    return {
        {"ProgrammingMode", NoFault, true, {kProgrammingMode}, "", false, 0, 0, false, kOldFrequency},
        // The trial: the master keeps its frequency and says so.
        {"TrialRefused", [] { return MasterEcho(kIdFrequency, 1, Bytes(kIdFrequency, kOldFrequency)); }, false,
         {kNotSupported}, "", true, 0, 0, false, kOldFrequency},
        // The 6th write of the master's frequency is its switch in pass 2: one full pass went out.
        {"RefusedInPassTwo", [] { return MasterEcho(kIdFrequency, 6, Bytes(kIdFrequency, kOldFrequency)); }, false,
         {}, kMasterFailed, true, 2, 1, true, kOldFrequency},
        {"RouteCountRefused", [] { return MasterEcho(kIdRouteCount, 1, sim::SimUInt8(7)); }, false, {},
         "Cannot set master route count", true, 0, 0, true, kOldFrequency},
        {"ErrorAnswerInPassOne",
         [] { return Rule(sim::TSimFaultKind::Error, kMasterSim, kIdSecondFrequency, kWyxCmdSetVal); }, false, {},
         "Error Response Received error Modem returned WYX Error: ", true, 1, 0, true, kOldFrequency},
        // Nobody answers the poll: every pass goes on.
        {"PollUnanswered", [] { return Rule(sim::TSimFaultKind::NoReply, std::nullopt, kIdModemName, kWyxCmdGetVal); },
         false, {kCompleted}, "", true, 3, 3, true, kNewFrequency},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, FrequencyChangeEnds, ::testing::ValuesIn(Ends()),
                         [](const ::testing::TestParamInfo<TEndCase>& info) { return info.param.name; });

TEST_F(FrequencyChange, DeclinedOrCancelledRunsTouchNothing)
{
    ChangeNetworkFrequency(nullptr);
    EXPECT_EQ(dialogs_.Count(), 0u);

    dialogs_.QueueResult(mrNo);
    ChangeNetworkFrequency(&network_);
    EXPECT_EQ(dialogs_.Count(), 1u);

    dialogs_.QueueResult(mrYes);
    dialogs_.QueueInputCancel();
    ChangeNetworkFrequency(&network_);
    EXPECT_EQ(Count("S 0 1100"), 0u);
    EXPECT_TRUE(progress_.infos.empty());
    EXPECT_EQ(Active(kMasterSim), kOldFrequency);
}

}  // namespace
}  // namespace wyx
