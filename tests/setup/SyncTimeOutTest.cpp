// Synchronising a modem from the main window's modem page against the real wyxserial serving the
// simulated network of the wyxsim program, whose fault rules make the modem miss values: a value
// the modem misses is a problem line and the rest is sent and saved; a modem that misses three in
// a row, or a server that goes away, ends the run with nothing saved, and the person is told
// which values went out unconfirmed, which did not go out, and why the run ended.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../foundation/TempFolder.h"
#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModemTimeouts.h"
#include "Screenshots.h"
#include "SerialServerFixture.h"
#include "SimOptions.h"
#include "SimProcess.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameModemView.h"
#include "setup/SetupProgram.h"
#include "ui_common/FormProgress.h"

using namespace wyx;

namespace {

constexpr const char* kSerial = "SN-1";  // wyxsim's serial number of modem 1
constexpr const char* kSaved = "Settings were succesfully saved into modem's Non-Volatile Memory (NVM)";
constexpr const char* kNothingSaved = "Nothing was saved into the modem's Non-Volatile Memory (NVM).";
constexpr const char* kSyncFailed =
    "Synchronization failed. Please make sure the modem is properly connected";
constexpr const char* kProblems = "There were some problems with the operation: ";
constexpr const char* kUnconfirmed = "Values sent but not confirmed (the modem may have taken them):";

// The four settings the modem page has pending, in the order they are sent (ascending IDs).
const std::vector<std::pair<WyxId, const char*>> kPending = {
    {kIdFrequency, "460000000"},
    {kIdSecondFrequency, "460000000"},
    {kIdModemAddress, "7"},
    {kIdModemName, "Summit"}};

class SyncTimeOuts : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    }
    void TearDown() override
    {
        person_.stop();
        MainWindowTest::TearDown();
        server_.reset();
        sim_.reset();
    }

    // The simulated modem 1 with the faults ("noreply,id=1.398,cmd=set"), the server on its
    // line, and the network North whose master Hilltop is that modem, with four settings pending.
    void StartNetwork(const std::vector<std::string>& faults)
    {
        // Every request the simulator receives is a line of its log.
        std::vector<std::string> args{"--profile", "m4q:1", "--verbose"};
        for (const std::string& fault : faults) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        simLog_ = folder_.File("wyxsim.log");
        sim_ = std::make_unique<sim::TSimProcess>(std::string(WYX_PROGRAM_DIR) + "/wyxsim", args,
                                                  std::vector<std::string>{}, std::chrono::seconds(10), simLog_);
        ASSERT_FALSE(sim_->SlavePath().empty()) << "wyxsim did not start";
        server_ = std::make_unique<sim::TSerialServerFixture>(
            std::vector<sim::TServerPortSection>{{"COM1", sim_->SlavePath()}},
            sim::AnsweringServerSettings());
        ASSERT_TRUE(server_->Start()) << "wyxserial does not answer";

        system().SetName("Plant");
        network_ = test::AddChainNetwork(system(), "North", {"Hilltop"});
        TWYXCommModule* comm = network_->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_->Port();
        comm->SerialPort = "COM1";
        comm->Timeout = sim::kServerAnswerMs;
        modem_ = network_->GetMaster();
        modem_->SetSerial(kSerial);
        modem_->GetProperty(kIdModel)->SetReceivedValue("ZORVALINK M4Q WYX");
        for (const auto& [id, value] : kPending)
            modem_->GetProperty(id)->SetValue(value);
        form().TreeView()->RefreshView();
    }
    // The person presses OK whenever the progress window waits for it, keeping what it showed.
    void PressProgressOkWhenAsked()
    {
        QObject::connect(&person_, &QTimer::timeout, [this] {
            TProgressForm& progress = program_->ProgressForm();
            if (progress.IsWaiting()) {
                const QString details = progress.findChild<QPlainTextEdit*>("MemoDetails")->toPlainText();
                shown_.push_back(details.toStdString());
                if (!screenshot_.isEmpty() && details.startsWith(kProblems)) {
                    test::Screenshot(&progress, screenshot_);
                    screenshot_.clear();
                }
                progress.findChild<QPushButton*>("ButtonOk")->click();
            }
        });
        person_.start(10);
    }
    void Synchronize()
    {
        Click(Node(QString::fromStdString(modem_->GetName()), Node("Modems", Node("North"))));
        auto* view = form().findChild<TMModemView*>("MModemView1");
        ASSERT_TRUE(view && view->ButtonSync->isVisible());
        PressProgressOkWhenAsked();
        view->ButtonSync->click();
    }
    // How many times a value of the ID was sent on the network's connection, as a SETVAL packet or
    // as the server's text command.
    int SetsSent(WyxId id) const
    {
        const std::string idText = WyxIdToString(id);
        const auto has = [](const std::string& line, const std::string& part) {
            return line.find(part) != std::string::npos;
        };
        int count = 0;
        for (const std::string& line : network_->GetComm()->TrafficLog) {
            const bool packet = has(line, "Sending RAW packet:") && has(line, " SETVAL ") &&
                                has(line, "Parameter ID: " + idText + " ");
            const bool command = has(line, "Sending text: wyx set") && has(line, " " + idText + " ");
            count += packet || command ? 1 : 0;
        }
        return count;
    }
    // The IDs the simulated modem received a SETVAL of, from its log.
    std::set<std::string> SimReceivedSets() const { return sim::SetValIdsInLog(simLog_); }
    std::string DisplayText(WyxId id) const { return modem_->GetProperty(id)->GetDisplayText(); }
    bool Pending(WyxId id) const { return modem_->GetProperty(id)->IsSyncNeeded(); }
    // Everything the progress window showed, in order, with plain line ends.
    std::string Shown() const
    {
        std::string all;
        for (const std::string& text : shown_)
            all += text + "\n----\n";
        all.erase(std::remove(all.begin(), all.end(), '\r'), all.end());
        return all;
    }
    // The messages shown and the connection's traffic, to tell why a run went otherwise.
    std::string Story() const
    {
        std::string all = "Messages:\n";
        for (const TShownDialog& dialog : dialogs_.Shown())
            all += dialog.text + "\n";
        all += "Traffic:\n";
        for (const std::string& line : network_->GetComm()->TrafficLog)
            all += line + "\n";
        return all;
    }

    test::TempFolder folder_;
    std::string simLog_;
    QString screenshot_;
    std::unique_ptr<sim::TSimProcess> sim_;
    std::unique_ptr<sim::TSerialServerFixture> server_;
    TMNetwork* network_ = nullptr;
    TMModem* modem_ = nullptr;
    QTimer person_;
    std::vector<std::string> shown_;
};

}  // namespace

TEST_F(SyncTimeOuts, AValueTheModemMissesIsAProblemAndTheRestIsSentAndSaved)
{
    StartNetwork({"noreply,id=1.398,cmd=set"});
    Synchronize();

    const std::string shown = Shown();
    EXPECT_NE(shown.find("There were some problems with the operation: "), std::string::npos) << shown << Story();
    EXPECT_NE(shown.find("Parameter ID: 1.398"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error: Timeout"), std::string::npos) << shown;
    EXPECT_NE(shown.find(kSaved), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kNothingSaved), std::string::npos) << shown;
    for (const TShownDialog& dialog : dialogs_.Shown())
        EXPECT_EQ(dialog.text.find(kSyncFailed), std::string::npos) << dialog.text;
    // Every value went out once; the missed one stays pending for the next synchronisation.
    for (const auto& [id, value] : kPending)
        EXPECT_EQ(SetsSent(id), 1) << WyxIdToString(id);
    EXPECT_EQ(SetsSent(kIdSaveSettings), 1);
    EXPECT_FALSE(Pending(kIdFrequency));
    EXPECT_FALSE(Pending(kIdSecondFrequency));
    EXPECT_TRUE(Pending(kIdModemAddress));
    EXPECT_FALSE(Pending(kIdModemName));
    EXPECT_EQ(modem_->GetName(), "Summit");
}

TEST_F(SyncTimeOuts, AModemSilentForThreeValuesInARowEndsTheRunUnsaved)
{
    // Every SETVAL after the request for all values goes unanswered.
    StartNetwork({"noreply,cmd=set,from=2"});
    screenshot_ = "sync_three_time_outs_problems";
    Synchronize();

    const std::string shown = Shown();
    EXPECT_NE(shown.find("The modem did not answer 3 values in a row."), std::string::npos) << shown;
    EXPECT_NE(shown.find(kNothingSaved), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kSaved), std::string::npos) << shown;
    EXPECT_EQ(dialogs_.Last().text.rfind(kSyncFailed, 0), 0u) << dialogs_.Last().text;
    // Three values were tried; the fourth and the save never went out.
    EXPECT_EQ(SetsSent(kIdFrequency), 1);
    EXPECT_EQ(SetsSent(kIdSecondFrequency), 1);
    EXPECT_EQ(SetsSent(kIdModemAddress), 1);
    EXPECT_EQ(SetsSent(kIdModemName), 0);
    EXPECT_EQ(SetsSent(kIdSaveSettings), 0);
    for (const auto& [id, value] : kPending)
        EXPECT_TRUE(Pending(id)) << WyxIdToString(id);

    // Each time-out has its problem line, and the values are listed as the modem got them: the
    // three it received unanswered as sent but not confirmed, the fourth as not sent.
    const std::set<std::string> received = SimReceivedSets();
    const std::vector<WyxId> unanswered = {kIdFrequency, kIdSecondFrequency, kIdModemAddress};
    std::string unconfirmed = std::string(kUnconfirmed) + "\n";
    for (WyxId id : unanswered) {
        EXPECT_EQ(received.count(WyxIdToString(id)), 1u) << WyxIdToString(id) << " did not reach the modem";
        EXPECT_NE(shown.find("Parameter ID: " + WyxIdToString(id) + " "), std::string::npos) << shown;
        unconfirmed += "  " + DisplayText(id) + "\n";
    }
    EXPECT_EQ(received.count(WyxIdToString(kIdModemName)), 0u);
    EXPECT_EQ(received.count(WyxIdToString(kIdSaveSettings)), 0u);
    size_t timeOuts = 0;
    for (size_t at = shown.find("Error: Timeout"); at != std::string::npos; at = shown.find("Error: Timeout", at + 1))
        ++timeOuts;
    EXPECT_EQ(timeOuts, unanswered.size()) << shown;
    EXPECT_NE(shown.find(unconfirmed + "Values not sent:\n  " + DisplayText(kIdModemName) + "\n"), std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Values sent:"), std::string::npos) << shown;
}

TEST_F(SyncTimeOuts, AServerThatGoesAwayEndsTheRunAtOnce)
{
    StartNetwork({});
    // The server goes when the send step begins, after the modem's values were read.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* label = program_->ProgressForm().findChild<QLabel*>("LabelProgressInfo");
        if (label && label->text() == "Sending changed values") {
            watch.stop();
            server_->Stop();
        }
    });
    watch.start();
    screenshot_ = "sync_connection_lost_problems";
    const std::string lost =
        "The connection to wyxserial (127.0.0.1:" + std::to_string(server_->Port()) + ") was lost";
    Synchronize();
    watch.stop();

    const std::string shown = Shown();
    EXPECT_FALSE(server_->Running());
    EXPECT_NE(shown.find(kNothingSaved), std::string::npos) << shown;
    EXPECT_EQ(shown.find("in a row"), std::string::npos) << shown;
    // The first value found the connection gone; nothing more was tried.
    EXPECT_LE(SetsSent(kIdFrequency), 1);
    EXPECT_EQ(SetsSent(kIdSecondFrequency), 0);
    EXPECT_EQ(SetsSent(kIdSaveSettings), 0);
    for (const auto& [id, value] : kPending)
        EXPECT_TRUE(Pending(id)) << WyxIdToString(id);

    // The person is told that the connection was lost, not that the modem timed out: in the
    // message and as the problem line under the heading.
    const TShownDialog& told = dialogs_.Last();
    EXPECT_EQ(told.text.rfind(kSyncFailed, 0), 0u) << told.text;
    EXPECT_TRUE(told.text.ends_with("\r\n" + lost + ".")) << told.text;
    EXPECT_EQ(told.text.find("Timeout"), std::string::npos) << told.text;
    EXPECT_NE(shown.find(std::string(kProblems) + "\n" + lost + " while sending " + DisplayText(kIdFrequency) +
                         ".\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Timeout"), std::string::npos) << shown;
    // The values after it are not sent; whether the first one reached the server cannot be told.
    EXPECT_NE(shown.find("Values not sent:\n  " + DisplayText(kIdSecondFrequency) + "\n  " +
                         DisplayText(kIdModemAddress) + "\n  " + DisplayText(kIdModemName) + "\n"),
              std::string::npos)
        << shown;
    EXPECT_EQ(SimReceivedSets().count(WyxIdToString(kIdSecondFrequency)), 0u);
}
