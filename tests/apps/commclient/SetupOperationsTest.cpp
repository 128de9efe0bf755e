// The set-up operations end to end: the network's comm module talks to the real wyxserial, which
// serves a simulated modem network on a pseudo-terminal mapped to COM1. Adding the attached modem,
// synchronising it (port settings, echoes, keys, filter headers, the NVM save and the reset) and
// the connection checks.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
#include "ProgressRecorder.h"
#include "SimNetwork.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "operations/PortDetection.h"
#include "operations/SetupOperations.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXParameter.h"

namespace wyx {
namespace {


// Runs the set-up operations on a network whose comm module reaches a simulated modem through a
// local server, then checks the outcome from both ends. The model shows values and pending marks,
// while the simulation shows which requests arrived, what it stores and how often it saved. Dialog
// and progress recorders hold what the user would have seen, and Services plays the main window
// and its connection dialog. Many tests begin with AddAttached, which empties the recorders so
// that later counts belong to the step under test. The last test needs none of this and only feeds
// text to the status line parser.
constexpr WyxId kIdPort1BitRate = 0x1202;
constexpr WyxId kIdPort1DataBits = 0x1203;
constexpr WyxId kIdPort2BitRate = 0x120A;
constexpr WyxId kIdKeyChecksum = 0x11AD;
constexpr WyxId kIdSave = 0x1C00;
constexpr WyxId kIdReset = 0x1C12;
// Heading expected before the problem lines. Some tests compare a complete message with it, so its
// text and line end have to match what the operation writes exactly.
constexpr const char* kProblems = "There were some problems with the operation: \r\n";

// The main window's connection dialog, scripted: records the module it was given and answers.
class Services : public IMainWindow, public IConnectionDialog, public INetworkOperations {
public:
    // Registers this object both as main window and as network operations. As scope_ is the last
    // field declared, registration happens after the other fields are initialised and scope_ is
    // destroyed before them.
    Services() : scope_(TMServices{this, this}) {}

    TMSystem* GetCurrentSystem() override { return nullptr; }
    void ExecuteAction(const std::string&) override {}
    void SelectInTree(const std::string&, const std::string&) override {}
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}
    IConnectionDialog* GetConnectionDialog() override { return this; }

    void SetConnection(TWYXCommModule* comm) override { given = comm; }
    TWYXCommModule* GetConnection() override { return given; }
    // The edit runs whatever the answer will be, so a cancelled dialog has still changed the
    // module it was given. The test of a modem with its own connection relies on this to show that
    // a cancelled edit is dropped.
    bool ShowModal() override
    {
        ++shown;
        // Calling an empty std::function throws, and most tests set no edit, so both the function
        // and the module are checked first.
        if (edit && given)
            edit(*given);
        return ok;
    }

    TMModem* AddModemUsingHardware(TMNetwork* network, bool skipPrompt) override
    {
        // The namespace qualifier is required: inside this class the plain name finds the member
        // itself, which would call itself without end. The same holds for SynchronizeModem below.
        return wyx::AddModemUsingHardware(network, skipPrompt);
    }
    void SynchronizeModem(TMModem* modem) override { wyx::SynchronizeModem(modem); }

    // Only a pointer is kept. After an edit made through a temporary module it may refer to an
    // object that is gone, so compare the address then and do not dereference it.
    TWYXCommModule* given = nullptr;
    int shown = 0;
    bool ok = false;
    std::function<void(TWYXCommModule&)> edit;

private:
    TScopedServices scope_;
};

// Gives the text form of raw bytes for an ID. The model's properties take and return text while
// the simulated modem stores bytes, so keys, checksums and filter values pass through here before
// they are compared or set.
std::string Text(WyxId id, const std::string& bytes)
{
    TWYXParameter p;
    p.SetID(id);
    p.SetValueBytes(bytes);
    return p.GetValue();
}

class SetupOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so no test goes on without
        // the ID definitions, the profile or an answering server.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        ::setenv("XDG_CONFIG_HOME", server_.ConfigHome().c_str(), 1);

        sim::TSimProfile profile;
        ASSERT_TRUE(sim::SimProfileByName("m4q", profile));
        sim_.ApplyProfile(1, profile);

        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;  // nothing is started on the network's behalf
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmText;
        // Started last, when the configuration directory is already in the environment and the
        // simulated modem has its profile.
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }
    // The attached modem, added to the network without questions.
    TMModem* AddAttached()
    {
        TMModem* modem = AddModemUsingHardware(&network_, true);
        // EXPECT and not ASSERT, because the fatal form can only be used in a function that
        // returns void, and this one returns the modem.
        EXPECT_NE(modem, nullptr);
        // Only the records are emptied, not the model: values the add left pending stay so and go
        // out with the next synchronisation.
        dialogs_.Clear();
        progress_.Clear();
        sim_.ClearRequests();
        return modem;
    }
    // SETVAL requests of the ID the network received.
    size_t SetsOf(WyxId id) const
    {
        // Plain auto makes a local copy, so begin and end belong to the same list.
        const auto requests = sim_.Requests();
        return static_cast<size_t>(std::count_if(requests.begin(), requests.end(), [id](const sim::TSimRequest& r) {
            // Counts what arrived, not what was accepted. A request that a fault rule leaves
            // unanswered counts as well, which is how a test tells "sent without an answer" from
            // "not sent".
            return r.command == kWyxCmdSetVal && r.id == id;
        }));
    }
    // The reset goes out without waiting for its answer: it arrives a moment later (the bound is
    // for a reset that never comes).
    bool ResetArrives()
    {
        // Polls every 20 ms and returns at the first reset seen, so the full minute is spent only
        // on failure. The steady clock keeps the bound independent of changes to the system time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (SetsOf(kIdReset) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    size_t CountInfo(const std::string& part) const
    {
        // Counts occurrences, not messages: a notice written twice in one message gives 2. That is
        // what lets a test prove that a line appears once however many settings caused it.
        size_t n = 0;
        for (const std::string& info : progress_.infos)
            for (size_t at = info.find(part); at != std::string::npos; at = info.find(part, at + 1))
                ++n;
        return n;
    }

    // The order of these fields matters. The server's initialiser asks sim_ for its terminal path,
    // so sim_ must come first, and as destruction runs backwards the network goes before the
    // server and the server before the simulation.
    sim::TSimNetwork sim_;
    // Maps COM1 to the simulated terminal. The description given here comes back as the last cell
    // of the port status line in the detection test.
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath(), "Description=Bench modem\r\n"}},
                                      sim::AnsweringServerSettings()};
    TMNetwork network_;
    TScriptedDialogs dialogs_;
    test::ProgressRecorder progress_;
    Services services_;
};

TEST_F(SetupOperations, AddsTheAttachedModemAndItsSettingsAppearInTheModel)
{
    // The prompt is answered with OK; the network's defaults are still empty, so the modem's
    // values become them.
    dialogs_.QueueResult(kCustomButtonOk);
    TMModem* modem = AddModemUsingHardware(&network_, false);
    ASSERT_NE(modem, nullptr);
    EXPECT_EQ(dialogs_.Shown().front().customCaption, "Change Port");
    EXPECT_NE(dialogs_.Shown().front().text.find("127.0.0.1:" + std::to_string(server_.Port()) + ":COM1,9600,8N1"),
              std::string::npos);
    EXPECT_EQ(network_.GetModemCount(), 1);
    EXPECT_EQ(modem->GetModel(), "ZORVALINK M4Q WYX");
    EXPECT_EQ(modem->GetProperty(kIdSerialNumber)->GetValue(), "SN-1");
    EXPECT_EQ(modem->GetProperty(kIdFirmware)->GetValue(), "3.4.0.1");
    EXPECT_EQ(modem->GetProperty(kIdPort1BitRate)->GetValue(), "9600");
    EXPECT_TRUE(network_.IsSettingsImported());
    // The prototype holds the network's defaults. It takes over the model of the first modem, but
    // its name has to stay empty.
    EXPECT_EQ(network_.GetPrototype()->GetProperty(kIdModel)->GetValue(), "ZORVALINK M4Q WYX");
    EXPECT_EQ(network_.GetPrototype()->GetName(), "");
    ASSERT_NE(network_.GetTopology()->GetDeviceModel(), nullptr);
    EXPECT_EQ(progress_.starts.front(), "");
    // No keys travel in the download: the modem does not report them.
    EXPECT_FALSE(modem->Properties.Contains(kIdRadioKey));

    // The same hardware again: the copy path makes a modem of unknown serial number, no result.
    dialogs_.Clear();
    dialogs_.QueueResult(mrYes);
    // The result is null although a modem was added, so the copy can only be found through the
    // network: the count goes from 1 to 2 and the copy is at index 1.
    EXPECT_EQ(AddModemUsingHardware(&network_, true), nullptr);
    ASSERT_EQ(network_.GetModemCount(), 2);
    EXPECT_NE(dialogs_.Shown().front().text.find("This modem has already been added to the network."),
              std::string::npos);
    TMModem* copy = network_.GetModem(1);
    EXPECT_EQ(copy->GetSerial(), TMNetwork::kUnknownSerial);
    EXPECT_EQ(copy->GetProperty(kIdFirmware)->GetValue(), "3.4.0.1");
    EXPECT_FALSE(copy->GetProperty(kIdFirmware)->IsSyncNeeded());
    EXPECT_EQ(progress_.LastInfo(), "Download OK");

    // Declined: nothing more.
    dialogs_.QueueResult(mrNo);
    // The question comes again although the copy has no known serial number, because the first
    // modem still carries the serial number of this hardware.
    EXPECT_EQ(AddModemUsingHardware(&network_, true), nullptr);
    EXPECT_EQ(network_.GetModemCount(), 2);
}

TEST_F(SetupOperations, AddWithoutAModemTellsWhyAndChangePortUsesTheEditedSettings)
{
    // The server goes on answering and only the modem is silent, so this covers a missing modem
    // and not a missing server.
    sim_.SetSilent(true);
    EXPECT_EQ(AddModemUsingHardware(&network_, true), nullptr);
    EXPECT_NE(dialogs_.Last().text.find("No modem was detected. ("), std::string::npos) << dialogs_.Last().text;
    sim_.SetSilent(false);

    // "Change Port" opens the connection dialog; its OK starts the detection with its settings.
    const int32_t good = network_.GetComm()->IPPort;
    // With this port number the detection cannot reach the fixture's server. The add below can
    // succeed only if it uses the number the dialog's edit puts back.
    network_.GetComm()->IPPort = 1;
    services_.ok = true;
    services_.edit = [good](TWYXCommModule& comm) { comm.IPPort = good; };
    dialogs_.QueueResult(kCustomButtonCustom);
    EXPECT_NE(AddModemUsingHardware(&network_, false), nullptr);
    EXPECT_EQ(services_.shown, 1);
    // Here the dialog works on the network's own module, whereas editing a modem's connection
    // hands it a temporary one.
    EXPECT_EQ(services_.given, network_.GetComm());
}

// Two port settings and one ordinary value are pending. Only the ordinary one may reach the modem,
// and the two withheld settings share a single notice.
TEST_F(SetupOperations, APendingPortSettingIsNotSentAndThePortLinesAppearOnce)
{
    TMModem* modem = AddAttached();
    modem->GetProperty(kIdPort1BitRate)->SetValue("19200");
    modem->GetProperty(kIdPort1DataBits)->SetValue("7 Data Bits");
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");

    TSyncReport report;
    SynchronizeModem(modem, &report);

    EXPECT_EQ(SetsOf(kIdPort1BitRate), 0u);
    EXPECT_EQ(SetsOf(kIdPort1DataBits), 0u);
    EXPECT_EQ(SetsOf(kIdModemName), 1u);
    EXPECT_EQ(*sim_.GetValue(1, kIdModemName), "Hilltop");
    // The simulated modem stores a byte where the model holds text, so the stored value is
    // compared in that form to show that it did not change.
    EXPECT_EQ(*sim_.GetValue(1, kIdPort1BitRate), sim::SimUInt8(5));
    // The mark is cleared even though nothing was sent. The model then keeps 19200 while the modem
    // keeps its old speed, and the property no longer counts as pending.
    EXPECT_FALSE(modem->GetProperty(kIdPort1BitRate)->IsSyncNeeded());
    EXPECT_EQ(modem->GetProperty(kIdPort1BitRate)->GetValue(), "19200");  // the local value stays
    EXPECT_EQ(CountInfo(kPortNoticeLine1), 1u);
    EXPECT_EQ(CountInfo(kPortNoticeLine2), 1u);
    ASSERT_FALSE(progress_.infos.empty());
    EXPECT_EQ(progress_.infos.front(),
              std::string(kProblems) + kPortNoticeLine1 + "\r\n" + kPortNoticeLine2 + "\r\n");
    // Something was sent: saved, then the reset.
    EXPECT_EQ(sim_.SaveCount(1), 1);
    EXPECT_TRUE(ResetArrives());
    EXPECT_TRUE(report.Saved);
    EXPECT_EQ(report.Sent, (std::vector<std::string>{"Modem Name"}));
    EXPECT_NE(modem->GetLastSync(), 0);
}

TEST_F(SetupOperations, InProgrammingModeThePortSettingsAreSent)
{
    sim::TSimProfile profile;
    ASSERT_TRUE(sim::SimProfileByName("m4q-prog", profile));
    // The profile must be in place before the modem is added, so that both the add and the
    // synchronisation meet a modem in programming mode.
    sim_.ApplyProfile(1, profile);
    TMModem* modem = AddAttached();
    modem->GetProperty(kIdPort2BitRate)->SetValue("19200");
    modem->GetProperty(kIdPort1BitRate)->SetValue("4800");
    SynchronizeModem(modem);
    EXPECT_EQ(SetsOf(kIdPort1BitRate), 1u);
    EXPECT_EQ(SetsOf(kIdPort2BitRate), 1u);
    EXPECT_EQ(CountInfo(kPortNoticeLine1), 0u);
}

TEST_F(SetupOperations, NothingSentSavesButSendsNoReset)
{
    TMModem* modem = AddAttached();
    // What the add left pending goes out first.
    SynchronizeModem(modem);
    ASSERT_FALSE(modem->IsSyncNeeded());
    sim_.ClearRequests();
    dialogs_.Clear();
    progress_.Clear();
    // The first synchronisation may have saved already, so later saves are counted from this
    // number and not from zero.
    const int saves = sim_.SaveCount(1);
    // "No local changes": No leaves everything alone.
    dialogs_.QueueResult(mrNo);
    SynchronizeModem(modem);
    EXPECT_EQ(sim_.RequestCount(), 2u);  // the model and the serial number, read to find the hardware
    EXPECT_EQ(sim_.SaveCount(1), saves);

    dialogs_.QueueResult(mrYes);
    TSyncReport report;
    SynchronizeModem(modem, &report);
    // The save itself is also a SETVAL request, yet it does not count as a sent value. That
    // difference decides whether a reset follows.
    EXPECT_FALSE(report.ValuesSent);
    EXPECT_EQ(sim_.SaveCount(1), saves + 1);
    // The requests were not cleared after the declined run, so a count of one also shows that
    // answering No sent no save.
    EXPECT_EQ(SetsOf(kIdSave), 1u);
    // An absence cannot be polled for. As the reset is sent without waiting for an answer, the
    // test allows it some time to arrive before it checks that there is none.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(SetsOf(kIdReset), 0u);
    EXPECT_EQ(progress_.LastInfo(),
              "Settings were succesfully saved into modem's Non-Volatile Memory (NVM)\r\nSynchronization succesful!");
}

TEST_F(SetupOperations, AnAlteredEchoYieldsTheProblemLineAndTheLocalValueFollows)
{
    TMModem* modem = AddAttached();
    // The modem's reply to the write carries "Valley" instead of the "Hilltop" it was sent. The ID
    // and the command confine the rule to this one setting.
    sim::TSimFaultRule rule;
    rule.kind = sim::TSimFaultKind::AlteredEcho;
    rule.id = kIdModemName;
    rule.command = kWyxCmdSetVal;
    rule.bytes = "Valley";
    sim_.AddFaultRule(rule);
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");

    SynchronizeModem(modem);
    ASSERT_FALSE(progress_.infos.empty());
    EXPECT_EQ(progress_.infos.front(),
              std::string(kProblems) + "Modem did not accept value: Modem Name=Hilltop. Value is now Valley\r\n");
    // The echo counts as the modem's real value, so the model takes it over. Both sides then
    // agree, nothing is pending, and the difference does not prevent the save.
    EXPECT_EQ(modem->GetProperty(kIdModemName)->GetValue(), "Valley");
    EXPECT_FALSE(modem->GetProperty(kIdModemName)->IsSyncNeeded());
    EXPECT_EQ(sim_.SaveCount(1), 1);
}

TEST_F(SetupOperations, UnsupportedAndErrorAnswersAreProblemLinesAndTheUnsupportedNoteSticks)
{
    TMModem* modem = AddAttached();
    sim::TSimFaultRule unsupported;
    unsupported.kind = sim::TSimFaultKind::Error;
    unsupported.code = sim::kErrorUnsupportedId;
    unsupported.id = kIdFrequency;
    unsupported.command = kWyxCmdSetVal;
    sim_.AddFaultRule(unsupported);
    // Copying the first rule keeps its kind and command, so the two differ only in error code and
    // ID.
    sim::TSimFaultRule denied = unsupported;
    denied.code = 1;  // "Command was deleted": a later problem line that says nothing of support
    denied.id = kIdModemName;
    sim_.AddFaultRule(denied);
    modem->GetProperty(kIdFrequency)->SetValue("460000000");
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");

    TSyncReport report;
    SynchronizeModem(modem, &report);
    // Problems come in the order of sending, which follows the IDs: the frequency first, then the
    // name. The unsupported flag is therefore set by the first and must survive the second.
    ASSERT_EQ(report.Problems.size(), 2u);
    EXPECT_NE(report.Problems[0].find("Unsupported WYX ID"), std::string::npos) << report.Problems[0];
    EXPECT_NE(report.Problems[1].find("Command was deleted"), std::string::npos) << report.Problems[1];
    EXPECT_TRUE(report.Unsupported);
    EXPECT_EQ(CountInfo("Not all settings are supported by the modem."), 1u);
    // The unsupported value is no longer pending; the refused one still is.
    EXPECT_FALSE(modem->GetProperty(kIdFrequency)->IsSyncNeeded());
    EXPECT_EQ(modem->GetProperty(kIdFrequency)->GetValue(), "460000000");
    EXPECT_TRUE(modem->GetProperty(kIdModemName)->IsSyncNeeded());
}

// One missed answer between two good ones does not end the run. The value is listed as unconfirmed
// and stays pending, the later name is still sent, and the save and the reset follow.
TEST_F(SetupOperations, AValueTheModemMissesIsAProblemLineAndWhatWasSentIsSaved)
{
    TMModem* modem = AddAttached();
    sim::TSimFaultRule silent;
    silent.kind = sim::TSimFaultKind::NoReply;
    silent.id = kIdModemAddress;
    silent.command = kWyxCmdSetVal;
    sim_.AddFaultRule(silent);
    modem->GetProperty(kIdFrequency)->SetValue("460000000");     // 1.256: sent first
    modem->GetProperty(kIdModemAddress)->SetValue("7");          // 1.398: no answer
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");       // 1.769: sent after it

    TSyncReport report;
    SynchronizeModem(modem, &report);
    EXPECT_FALSE(report.Aborted);
    EXPECT_TRUE(report.Saved);
    EXPECT_EQ(report.Sent, (std::vector<std::string>{"Frequency", "Modem Name"}));
    EXPECT_EQ(report.Unconfirmed, (std::vector<std::string>{"Modem Address"}));
    EXPECT_TRUE(report.NotSent.empty());
    ASSERT_EQ(report.Problems.size(), 1u);
    EXPECT_NE(report.Problems[0].find("Error: Timeout"), std::string::npos) << report.Problems[0];
    EXPECT_EQ(SetsOf(kIdSave), 1u);
    EXPECT_TRUE(ResetArrives());
    EXPECT_EQ(sim_.SaveCount(1), 1);
    EXPECT_EQ(sim_.GetValue(1, kIdModemName), "Hilltop");
    EXPECT_TRUE(modem->GetProperty(kIdModemAddress)->IsSyncNeeded());
    EXPECT_FALSE(modem->GetProperty(kIdModemName)->IsSyncNeeded());
    for (const TShownDialog& shown : dialogs_.Shown())
        EXPECT_NE(shown.type, TMsgDlgType::mtError) << shown.text;
}

TEST_F(SetupOperations, AModemSilentForThreeValuesInARowEndsTheRunAndSavesNothing)
{
    TMModem* modem = AddAttached();
    const TDateTime lastSync = modem->GetLastSync();
    sim::TSimFaultRule silent;
    silent.kind = sim::TSimFaultKind::NoReply;
    silent.command = kWyxCmdSetVal;
    // The rule names no ID, so it counts SETVAL requests of whatever kind. Requests 1 and 2 are
    // answered; 3, 4 and 5 carry the second frequency, the address and the name and get no reply,
    // which makes three in a row.
    silent.fromRequest = 3;  // the all-values request and the first value are taken, then nothing
    sim_.AddFaultRule(silent);
    modem->GetProperty(kIdFrequency)->SetValue("460000000");        // 1.256: taken
    modem->GetProperty(kIdSecondFrequency)->SetValue("460000000");  // 1.257: no answer
    modem->GetProperty(kIdModemAddress)->SetValue("7");             // 1.398: no answer
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");          // 1.769: no answer, the third

    TSyncReport report;
    SynchronizeModem(modem, &report);
    EXPECT_TRUE(report.Aborted);
    EXPECT_FALSE(report.Saved);
    EXPECT_EQ(report.Sent, (std::vector<std::string>{"Frequency"}));
    // The three went out and were not answered: each is a problem line and listed as such.
    EXPECT_EQ(report.Unconfirmed, (std::vector<std::string>{"Second Frequency", "Modem Address", "Modem Name"}));
    // The third silence falls on the last pending value, so the run ends with none left unsent.
    EXPECT_TRUE(report.NotSent.empty());
    ASSERT_EQ(report.Problems.size(), 3u);
    for (const std::string& problem : report.Problems)
        EXPECT_NE(problem.find("Error: Timeout"), std::string::npos) << problem;
    EXPECT_EQ(SetsOf(kIdModemName), 1u);
    // The modem has taken the frequency by now, but an aborted run sends neither the save nor the
    // reset, and the message has to say so.
    EXPECT_EQ(SetsOf(kIdSave), 0u);
    EXPECT_EQ(SetsOf(kIdReset), 0u);
    EXPECT_EQ(sim_.SaveCount(1), 0);
    ASSERT_FALSE(progress_.infos.empty());
    const std::string& shown = progress_.infos.back();
    EXPECT_NE(shown.find("The modem did not answer 3 values in a row.\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Values sent:\r\n  Frequency\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nothing was saved"), std::string::npos) << shown;
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check that leaves the rest of the text open.
    EXPECT_EQ(dialogs_.Last().text.rfind(
                  "Synchronization failed. Please make sure the modem is properly connected and try again.\r\n", 0),
              0u);
    EXPECT_TRUE(modem->GetProperty(kIdModemName)->IsSyncNeeded());
    // The time of the last synchronisation moves only on success. It was read before the run
    // because the add may already have set it.
    EXPECT_EQ(modem->GetLastSync(), lastSync);
}

TEST_F(SetupOperations, AFailedSaveIsReportedAndTheModemStaysUnsynchronised)
{
    TMModem* modem = AddAttached();
    const TDateTime lastSync = modem->GetLastSync();
    sim::TSimFaultRule rule;
    rule.kind = sim::TSimFaultKind::FailedSave;
    sim_.AddFaultRule(rule);
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");
    TSyncReport report;
    SynchronizeModem(modem, &report);
    EXPECT_FALSE(report.Saved);
    EXPECT_EQ(progress_.LastInfo(), "There was a problem saving the settings into modem's Non-Volatile Memory "
                                    "(NVM)\r\n\r\nSynchronization failed!");
    // The simulation counts completed saves, so a failed one leaves the number at 0.
    EXPECT_EQ(sim_.SaveCount(1), 0);
    EXPECT_EQ(modem->GetLastSync(), lastSync);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(SetsOf(kIdReset), 0u);
}

TEST_F(SetupOperations, KeysAreCheckedByTheirChecksumAndNeverShown)
{
    TMModem* modem = AddAttached();
    const std::string key(16, 'K');
    const std::string keyText = Text(kIdRadioKey, key);
    // The checksum comes from the simulation's own function and is turned into text, so it can be
    // compared with the one the modem reports for this key.
    const std::string checksum = Text(kIdKeyChecksum, sim::SimKeyChecksum(key, std::string(16, '\0')));

    // The network's checksum matches: the key marks are cleared. A value after the key in ID
    // order (the name) is sent too, and must not hide the key.
    network_.GetPrototype()->GetProperty(kIdKeyChecksum)->SetValue(checksum);
    modem->GetProperty(kIdRadioKey)->SetValue(keyText);
    modem->GetProperty(kIdModemName)->SetValue("Hilltop");
    TSyncReport report;
    SynchronizeModem(modem, &report);
    EXPECT_TRUE(report.KeySent);
    EXPECT_EQ(*sim_.GetValue(1, kIdRadioKey), key);
    // The streamed part is evaluated only when the check fails. The list then has at least one
    // entry, so front() is valid.
    EXPECT_TRUE(report.Problems.empty()) << report.Problems.front();
    EXPECT_FALSE(modem->GetProperty(kIdRadioKey)->IsSyncNeeded());

    // A checksum that differs is a problem line, and no line shows the key.
    const std::string other(16, 'Z');
    network_.GetPrototype()->GetProperty(kIdKeyChecksum)->SetValue("00000000");
    modem->GetProperty(kIdRadioKey)->SetValue(Text(kIdRadioKey, other));
    // Three different keys are in play: K is stored from the first run, Z is sent now and Q is
    // echoed. The altered echo gives the first problem line and the checksum the second.
    sim::TSimFaultRule altered;
    altered.kind = sim::TSimFaultKind::AlteredEcho;
    altered.id = kIdRadioKey;
    altered.bytes = std::string(16, 'Q');
    sim_.AddFaultRule(altered);
    progress_.Clear();
    SynchronizeModem(modem, &report);
    ASSERT_EQ(report.Problems.size(), 2u);
    EXPECT_EQ(report.Problems[0], std::string("Modem did not accept value: Radio Encryption Key=") + kMaskedValueText +
                                      ". Value is now " + kMaskedValueText);
    EXPECT_EQ(report.Problems[1].rfind("Encryption cheksum in modem (", 0), 0u);
    // Both the key that was sent and the one that came back are searched for, since the problem
    // line has a place for each.
    for (const std::string& info : progress_.infos) {
        EXPECT_EQ(info.find(Text(kIdRadioKey, other)), std::string::npos);
        EXPECT_EQ(info.find(Text(kIdRadioKey, altered.bytes)), std::string::npos);
    }
}

TEST_F(SetupOperations, AWrittenFilterExtensionHasItsHeaderReadBack)
{
    TMModem* modem = AddAttached();
    const WyxId extension3 = kIdFilterExtensionBase + 2;  // 1.3032
    const WyxId header3 = kIdFilterHeaderBase + 2;        // 1.3002
    // Kept to show a real change. The test does not write the header itself, so a new value that
    // equals the modem's can only have been read back after the extension was written.
    const std::string before = modem->GetProperty(header3)->GetValue();
    modem->GetProperty(extension3)->SetValue(Text(extension3, std::string(10, '\x11')));
    SynchronizeModem(modem);
    EXPECT_EQ(modem->GetProperty(header3)->GetValue(), Text(header3, *sim_.GetValue(1, header3)));
    EXPECT_NE(modem->GetProperty(header3)->GetValue(), before);
    EXPECT_EQ(CountInfo("Problematic settings were fixed by loading them from the modem"), 1u);
}

// Testing only returns a report, while checking may open the dialog. The count of shown dialogs
// therefore goes from 0 through the silent test, to 1 after the failed check and to 2 after the
// incomplete settings.
TEST_F(SetupOperations, ConnectionChecksOpenTheDialogOnlyOnFailure)
{
    EXPECT_TRUE(CheckNetworkConnection(&network_));
    std::string report;
    EXPECT_TRUE(TestNetworkConnection(&network_, report));
    EXPECT_EQ(services_.shown, 0);

    sim_.SetSilent(true);
    EXPECT_FALSE(TestNetworkConnection(&network_, report));
    EXPECT_EQ(report, "No modem detected on port " + network_.GetComm()->GetDescription() + "\n");
    EXPECT_EQ(services_.shown, 0);
    services_.ok = true;
    // The modem is still silent, so this true comes from the dialog's OK and not from a successful
    // exchange.
    EXPECT_TRUE(CheckNetworkConnection(&network_));
    EXPECT_EQ(services_.shown, 1);
    EXPECT_EQ(dialogs_.Last().text, "No modem detected on port " + network_.GetComm()->GetDescription());

    // Incomplete settings: no exchange, straight to the dialog.
    network_.GetComm()->SerialPort.clear();
    dialogs_.Clear();
    services_.ok = false;
    EXPECT_FALSE(CheckNetworkConnection(&network_));
    EXPECT_EQ(dialogs_.Last().text, "Connection settings are not ready");
    EXPECT_EQ(services_.shown, 2);
}

TEST_F(SetupOperations, AModemConnectionEditWritesWhereTheModemIsReachedAndLogsNoPassword)
{
    TMModem* modem = AddAttached();
    services_.ok = true;
    services_.edit = [](TWYXCommModule& comm) {
        comm.SerialPort = "COM7";
        comm.Password = "hunter2-secret";
        comm.PasswordEnabled = true;
    };
    // A newly added modem uses the network's connection, so an accepted edit has to land in the
    // network's module. The cast gives both pointers the same type for the comparison.
    ASSERT_EQ(modem->GetConnection(), static_cast<TWYXConnection*>(network_.GetComm()));
    EXPECT_TRUE(EditModemConnection(modem));
    EXPECT_NE(services_.given, network_.GetComm());  // a temporary module
    EXPECT_EQ(network_.GetComm()->SerialPort, "COM7");
    EXPECT_EQ(network_.GetComm()->Password, "hunter2-secret");

    const std::string logged = ConnectionLogText(*network_.GetComm());
    // Only the first part of the password is searched for, so a shortened copy in the log would be
    // found as well.
    EXPECT_EQ(logged.find("hunter2"), std::string::npos);
    EXPECT_NE(logged.find(std::string("Password=") + kMaskedValueText), std::string::npos) << logged;
    EXPECT_NE(logged.find("SerialPort=COM7"), std::string::npos);

    // A modem with its own connection: only that changes.
    modem->SetConnectionMode(cmOwn);
    services_.edit = [](TWYXCommModule& comm) { comm.SerialPort = "COM9"; };
    services_.ok = false;
    // The edit has already written COM9 into the module given to the dialog. Since the dialog was
    // cancelled, that must not reach the modem.
    EXPECT_FALSE(EditModemConnection(modem));
    EXPECT_NE(modem->Connection.SerialPort, "COM9");
    services_.ok = true;
    EXPECT_TRUE(EditModemConnection(modem));
    EXPECT_EQ(modem->Connection.SerialPort, "COM9");
    // Still COM7 from the first edit: with its own connection mode, the modem no longer passes
    // changes on to the network.
    EXPECT_EQ(network_.GetComm()->SerialPort, "COM7");
}

TEST_F(SetupOperations, PortDetectionReadsThePortStatusLines)
{
    TWYXCommModule& comm = *network_.GetComm();
    TWYXDummyProgress progress;
    TPortDetection found;
    // The module is closed on both paths. An exception is passed on, so the test still fails with
    // the original cause.
    try {
        found = DetectSerialPorts(comm, progress);
    } catch (...) {
        comm.Close();
        throw;
    }
    comm.Close();
    ASSERT_TRUE(found.ServerDetected);
    // The list ends with an empty line, so one port gives at least two entries.
    ASSERT_GE(found.Lines.size(), 2u);
    EXPECT_EQ(ParsePortStatusLine(found.Lines[0]),
              (std::vector<std::string>{"COM1", "unknown", "9600", "8N1", "0", "Bench modem"}));
    EXPECT_EQ(found.Lines.back(), "");
}

TEST(PortStatusLine, CellsAreSplitAsTheServerWritesThem)
{
    // Commas and spaces both separate cells, but not inside quotes, and the quotes are dropped. An
    // empty quoted cell still counts, so the first line has six cells, while an empty line has
    // none. A quote without its partner runs to the end of the line.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"COM1,unknown,9600,8N1,55556,\"\"", {"COM1", "unknown", "9600", "8N1", "55556", ""}},
        {"COM2,InUse,19200,8N1,0,\"Reserved to SCADA, east\"", {"COM2", "InUse", "19200", "8N1", "0", "Reserved to SCADA, east"}},
        {"COM3 Open 9600", {"COM3", "Open", "9600"}},
        {"", {}},
        {"\"unterminated, quote", {"unterminated, quote"}},
    };
    for (const auto& [line, cells] : cases)
        EXPECT_EQ(ParsePortStatusLine(line), cells) << line;
}

}  // namespace
}  // namespace wyx
