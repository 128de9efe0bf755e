// Detection of the attached modem by serial number and the binding of modems to hardware, and
// the refresh of every modem's firmware information, end to end: the network's comm module
// talks to the real wyxserial, which serves a simulated modem network on a pseudo-terminal
// mapped to COM1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SerialServerFixture.h"
#include "ProgressRecorder.h"
#include "ModemTimeouts.h"
#include "SimNetwork.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MModem.h"
#include "model/MProperty.h"
#include "operations/ModemDetection.h"
#include "operations/NetworkCommands.h"
#include "platform/Convert.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx {
namespace {

// Runs DetectModem, AssociateModemHardware and RefreshModemInfos against a simulated modem whose
// serial number is the one below. DetectionServices stands in for the main window, the
// unknown-modem dialog and the add-modem operation, so a test sets its public fields first and
// then reads what was recorded in them. The ModemDetection fixture joins the simulated network,
// the serial server, the network model, scripted dialog answers and a progress recorder. SetUp
// prepares the modem values and the comm module but leaves the server stopped, so a test that
// needs answers calls StartServer before its first operation.
constexpr const char* kAttachedSerial = "SN-ATTACHED";

// The main window's dialog "Unknown Modem Found" and the add-modem operation, as scripted.
class DetectionServices : public IMainWindow, public IDetectModemDialog, public INetworkOperations {
public:
    // Registers this one object in both places of TMServices, as main window and as network
    // operations. The registration lasts as long as scope_, which is as long as the fixture member
    // services_.
    DetectionServices() : scope_(TMServices{this, this}) {}

    TMSystem* GetCurrentSystem() override { return nullptr; }
    void ExecuteAction(const std::string&) override {}
    void SelectInTree(const std::string&, const std::string&) override {}
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}
    // The object is its own dialog, so the fields ok, addNew and picked are the user's answers
    // that DetectModem gets to see.
    IDetectModemDialog* GetDetectModemDialog() override { return this; }

    void SetNetwork(TMNetwork* network) override { shownFor = network; }
    void SetSerialNumber(const std::string& serial) override { shownSerial = serial; }
    bool ShowModal() override
    {
        // Counting the calls lets a test prove that the dialog stayed away, which the return value
        // of DetectModem alone would not show.
        ++shown;
        return ok;
    }
    bool IsAddNew() const override { return addNew; }
    TMModem* GetModem() const override { return picked; }

    TMModem* AddModemUsingHardware(TMNetwork* network, bool) override
    {
        // With addsModem false the add operation yields no modem, as if the user had given up
        // halfway. DetectModem has to treat that null like a cancelled dialog.
        if (!addsModem)
            return nullptr;
        TMModem* modem = network->CreateModem(true);
        modem->SetName("Added");
        // The new modem carries the attached serial number from the start, so no later step has to
        // bind it.
        modem->SetSerial(kAttachedSerial);
        return modem;
    }
    void SynchronizeModem(TMModem*) override {}

    bool ok = true;
    bool addNew = false;
    bool addsModem = true;
    TMModem* picked = nullptr;
    TMNetwork* shownFor = nullptr;
    std::string shownSerial;
    int shown = 0;

private:
    TScopedServices scope_;
};

class ModemDetection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion, since the identifiers used from here on depend on the loaded
        // definitions.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        ::setenv("XDG_CONFIG_HOME", server_.ConfigHome().c_str(), 1);

        sim_.SetValue(1, kIdModel, "ZORVAMAX VQ");
        sim_.SetValue(1, kIdFirmware, "5.1.1.0");
        sim_.SetValue(1, kIdVqSerialNumber, kAttachedSerial);

        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;  // nothing is started on the network's behalf
        comm->Address = "127.0.0.1";
        // The port is known before the server runs, so the same setup also serves the test that
        // leaves the server stopped.
        comm->IPPort = server_.Port();
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmRaw;
    }
    // Kept out of SetUp so that a test can add simulated modems first or do without a server
    // altogether.
    void StartServer() { ASSERT_TRUE(server_.Start()) << "wyxserial does not answer"; }

    // Adds a modem to the network model only. The simulated network learns nothing of it, so a
    // modem created here may well have no hardware that answers.
    TMModem* Modem(const std::string& name, uint16_t address, const std::string& serial)
    {
        TMModem* modem = network_.CreateModem(true);
        modem->SetName(name);
        modem->SetAddress(address);
        modem->SetSerial(serial);
        return modem;
    }

    // Must stay above server_, whose initializer asks sim_ for the pseudo-terminal path. Members
    // are destroyed in reverse order, so the server also goes before the terminal it serves.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
    TMNetwork network_;
    TScriptedDialogs dialogs_;
    test::ProgressRecorder progress_;
    DetectionServices services_;
};

TEST_F(ModemDetection, FindsTheAttachedModemBySerialNumber)
{
    StartServer();
    Modem("North", 1, "SN-OTHER");
    TMModem* attached = Modem("South", 2, kAttachedSerial);

    EXPECT_EQ(DetectModem(network_, ""), attached->ObjectId);
    EXPECT_EQ(progress_.steps, (std::vector<std::string>{"Detected modem in port 127.0.0.1.Modem Serial Nbr = SN-ATTACHED"}));
    EXPECT_EQ(progress_.completed, (std::vector<std::string>{"Finished"}));
    EXPECT_EQ(progress_.infos, (std::vector<std::string>{"Connected modem is South (Serial Nbr SN-ATTACHED)"}));
    EXPECT_EQ(services_.shown, 0);

    // A given serial number is not read again.
    const size_t requests = sim_.RequestCount();
    // Passing a serial number turns detection into a lookup in the model. North is found although
    // the attached hardware is another modem, and the request count stays as it was.
    EXPECT_EQ(DetectModem(network_, "SN-OTHER"), network_.GetModem(0)->ObjectId);
    EXPECT_EQ(sim_.RequestCount(), requests);
}

// Walks through the dialog's outcomes in turn: cancelled, an existing modem picked, a new modem
// wanted but not made, and a new modem made.
TEST_F(ModemDetection, AnUnknownSerialNumberGoesToTheDialog)
{
    StartServer();
    TMModem* north = Modem("North", 1, "SN-OTHER");

    services_.ok = false;
    EXPECT_EQ(DetectModem(network_, ""), "");
    EXPECT_EQ(services_.shownSerial, kAttachedSerial);
    EXPECT_EQ(services_.shownFor, &network_);
    EXPECT_EQ(progress_.LastInfo(), "Operation cancelled by user");
    EXPECT_EQ(north->GetSerial(), "SN-OTHER");

    services_.ok = true;
    services_.picked = north;
    EXPECT_EQ(DetectModem(network_, ""), north->ObjectId);
    // Picking a modem rebinds it: North loses SN-OTHER and takes the serial number that was read
    // from the hardware.
    EXPECT_EQ(north->GetSerial(), kAttachedSerial);
    EXPECT_EQ(progress_.LastInfo(), "Connected modem is North (Serial Nbr SN-ATTACHED)");

    // Undoes the binding of the previous step. Otherwise the next call would find North by its
    // serial number and not open the dialog.
    north->SetSerial("SN-OTHER");
    services_.addNew = true;
    services_.addsModem = false;
    EXPECT_EQ(DetectModem(network_, ""), "");
    EXPECT_EQ(progress_.LastInfo(), "Operation cancelled by user");
    services_.addsModem = true;
    const std::string added = DetectModem(network_, "");
    ASSERT_NE(network_.FindModem(added), nullptr);
    EXPECT_EQ(network_.FindModem(added)->GetName(), "Added");
    // North and Added. The attempt that produced no modem left nothing behind in the network.
    EXPECT_EQ(network_.GetModemCount(), 2);
}

TEST_F(ModemDetection, WithoutAServerTheFailureIsShown)
{
    // The model holds the right serial number, so the empty result can come only from the failed
    // connection and not from an unknown modem.
    Modem("North", 1, kAttachedSerial);
    EXPECT_EQ(DetectModem(network_, ""), "");
    ASSERT_FALSE(progress_.infos.empty());
    EXPECT_FALSE(progress_.LastInfo().empty());
    EXPECT_EQ(progress_.starts.back(), "");
    EXPECT_EQ(services_.shown, 0);
    // Binding needs the attached modem: the failure reaches the caller before any question.
    EXPECT_THROW(AssociateModemHardware(network_, network_.GetModem(0)), std::exception);
    EXPECT_EQ(dialogs_.Count(), 0u);
}

// The return value is the address to use for the operation: 0 for the locally attached modem,
// otherwise the address to reach by radio.
TEST_F(ModemDetection, BindingModemsToTheAttachedHardware)
{
    StartServer();
    TMModem* master = Modem("Master", 1, kAttachedSerial);
    TMModem* remote = Modem("Remote", 7, "SN-SEVEN");

    EXPECT_THROW(AssociateModemHardware(network_, nullptr), Exception);
    // The attached modem itself: no question.
    EXPECT_EQ(AssociateModemHardware(network_, master), 0);
    EXPECT_EQ(dialogs_.Count(), 0u);

    // Another modem: over the air, or not at all.
    dialogs_.QueueResult(mrYes);
    EXPECT_EQ(AssociateModemHardware(network_, remote), 7);
    EXPECT_EQ(dialogs_.Last().text,
              "Modem Remote is not locally connected. Do you want to perform the operation remotely (radio connection)?");
    dialogs_.QueueResult(mrNo);
    try {
        AssociateModemHardware(network_, remote);
        // Reached only if the call above returns. Without it a missing exception would let the
        // test pass unnoticed.
        ADD_FAILURE() << "a refusal must throw";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Connect the modem locally and try again");
    }

    // A modem without hardware while the attached one is known: the three-button dialog.
    TMModem* fresh = Modem("Fresh", 9, TMNetwork::kUnknownSerial);
    // Two answers are queued because two dialogs follow each other: the custom button in the
    // three-button dialog, then the address typed into the input box.
    dialogs_.QueueResult(kCustomButtonCustom);
    dialogs_.QueueInput("300");
    EXPECT_EQ(AssociateModemHardware(network_, fresh), 300);
    // The typed 300 serves this one operation. The modem's stored address stays 9, which is also
    // what the input box offered at first.
    EXPECT_EQ(fresh->GetAddress(), 9);
    // The input box is the last dialog shown, so the three-button dialog is the one before it.
    EXPECT_EQ(dialogs_.Shown()[dialogs_.Count() - 2].caption, "Unknown modem address");
    EXPECT_EQ(dialogs_.Last().initialValue, "9");

    // An address out of range is refused, never cut to 16 bits (70000 would reach 4464).
    for (const char* entered : {"70000", "0", "65535", "-3"}) {
        dialogs_.QueueResult(kCustomButtonCustom);
        dialogs_.QueueInput(entered);
        try {
            AssociateModemHardware(network_, fresh);
            ADD_FAILURE() << entered << " must be refused";
        } catch (const EConvertError&) {
            // EConvertError is caught ahead of the general Exception so that the two refusals stay
            // distinct: these four entries parse as numbers and must fail on their range.
            ADD_FAILURE() << entered << " is a number";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos) << e.what();
        }
    }
    dialogs_.QueueResult(kCustomButtonCustom);
    dialogs_.QueueInput("north");
    EXPECT_THROW(AssociateModemHardware(network_, fresh), EConvertError);

    dialogs_.QueueResult(kCustomButtonOk);  // the attached modem still belongs to Master
    try {
        AssociateModemHardware(network_, fresh);
        ADD_FAILURE() << "an associated modem must be refused";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Connected modem is already associated.\r\nModem name: Master\r\n"
                                         "Modem Serial Nbr: SN-ATTACHED\r\nOperation cancelled");
    }
    dialogs_.QueueResult(kCustomButtonCancel);
    EXPECT_THROW(AssociateModemHardware(network_, fresh), Exception);

    // The attached hardware is nobody's: bind it on Yes.
    master->SetSerial("SN-OLD");
    // Once Master has given up SN-ATTACHED, the question is a plain Yes or No. Refusing it throws
    // and leaves the serial number unknown.
    dialogs_.QueueResult(mrNo);
    EXPECT_THROW(AssociateModemHardware(network_, fresh), Exception);
    EXPECT_EQ(fresh->GetSerial(), TMNetwork::kUnknownSerial);
    dialogs_.QueueResult(mrYes);
    EXPECT_EQ(AssociateModemHardware(network_, fresh), 0);
    EXPECT_EQ(fresh->GetSerial(), kAttachedSerial);
    EXPECT_EQ(dialogs_.Last().text,
              "The serial number of this modem (Fresh) is unknown. This means a modem\r\nhardware is not associated "
              "with the modem settings yet. Do you want to associate\r\nthe connected modem hardware (Serial Nbr: "
              "SN-ATTACHED) with this modem (Fresh)?");
}

}  // namespace
}  // namespace wyx

namespace wyx {
namespace {

// Three modems in the model face two in the simulation: addresses 1 and 2 answer, while nothing
// exists at 9. The reopened unnamed namespace is the same one as above, so the fixture is still
// visible.
TEST_F(ModemDetection, RefreshingModemInfoStoresEveryAnswerAndListsTheModemsThatGaveNone)
{
    sim_.AddModem(2);
    sim_.SetValue(2, kIdFirmware, "4.0.13.30");
    StartServer();
    TMModem* attached = Modem("Base", 1, "");
    TMModem* far = Modem("Far", 2, "");
    TMModem* gone = Modem("Gone", 9, "");
    // Starts the count from zero, so that the check after the No proves that declining sends no
    // request at all.
    sim_.ClearRequests();

    dialogs_.QueueResult(mrNo);
    RefreshModemInfos(network_);
    EXPECT_EQ(sim_.RequestCount(), 0u);

    dialogs_.QueueResult(mrYes);
    RefreshModemInfos(network_);
    EXPECT_EQ(attached->GetProperty(kIdFirmware)->GetValue(), "5.1.1.0");
    EXPECT_EQ(far->GetProperty(kIdFirmware)->GetValue(), "4.0.13.30");
    // The failures are gathered into a single report, not shown one modem at a time.
    ASSERT_EQ(progress_.infos.size(), 1u);
    const std::string& report = progress_.infos.back();
    // rfind with start position 0 tests for a prefix. The rest of the line, the reason for the
    // failure, is left open.
    EXPECT_EQ(report.rfind("There were some errors during the operation\r\nGone(Addr: 9) ", 0), 0u) << report;
    EXPECT_EQ(report.find("Base"), std::string::npos);

    // All answering: one information box.
    network_.DeleteModem(gone->ObjectId);
    // With Gone deleted, the modems left in the model all have a simulated counterpart, so nothing
    // remains to report.
    dialogs_.QueueResult(mrYes);
    RefreshModemInfos(network_);
    EXPECT_EQ(dialogs_.Last().text, "Operation succesful");
}

}  // namespace
}  // namespace wyx
