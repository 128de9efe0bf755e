// Synchronising a modem from the main window's modem page against the real wyxserial serving the
// simulated network of the wyxsim program, whose fault rules make the modem miss values: a value
// the modem misses is a problem line and the rest is sent and saved; a modem that misses three in
// a row, or a server that goes away, ends the run with nothing saved.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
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
        std::vector<std::string> args{"--profile", "m4q:1"};
        for (const std::string& fault : faults) {
            args.push_back("--fault");
            args.push_back(fault);
        }
        sim_ = std::make_unique<sim::TSimProcess>(std::string(WYX_PROGRAM_DIR) + "/wyxsim", args);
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
    Synchronize();

    const std::string shown = Shown();
    EXPECT_NE(shown.find("The modem did not answer 3 values in a row."), std::string::npos) << shown;
    EXPECT_NE(shown.find(kNothingSaved), std::string::npos) << shown;
    EXPECT_NE(shown.find("Values not sent:\n  Frequency\n"), std::string::npos) << shown;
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
    Synchronize();
    watch.stop();

    const std::string shown = Shown();
    EXPECT_FALSE(server_->Running());
    EXPECT_NE(shown.find(kNothingSaved), std::string::npos) << shown;
    EXPECT_EQ(shown.find("in a row"), std::string::npos) << shown;
    EXPECT_EQ(dialogs_.Last().text.rfind(kSyncFailed, 0), 0u) << dialogs_.Last().text;
    // The first value found the connection gone; nothing more was tried.
    EXPECT_LE(SetsSent(kIdFrequency), 1);
    EXPECT_EQ(SetsSent(kIdSecondFrequency), 0);
    EXPECT_EQ(SetsSent(kIdSaveSettings), 0);
    for (const auto& [id, value] : kPending)
        EXPECT_TRUE(Pending(id)) << WyxIdToString(id);
}
