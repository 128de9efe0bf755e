// The network and system commands of the main window, and a network or a modem saved in a file
// of its own and opened again: driven through the command table as the menus start them.

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <filesystem>
#include <set>

#include "../filter/TestSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "devices/MDeviceModel.h"
#include "foundation/ScriptedDialogs.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "setup/FormRadioButtons.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::TempFolder;

namespace {

// Gives each test a whole setup program with its main window shown. File dialogs are answered by
// the two handlers installed in SetUp, which read saveAnswer_ and openAnswer_; questions and input
// boxes take their answers from the queue in dialogs_. A test therefore sets its answers first and
// then calls ExecuteAction, which asks and finishes within that one call.
class NetworkCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is built, so this comes ahead of
        // the program and its main window.
        App();
        program_ = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
        form().resize(1000, 700);
        form().show();
        QApplication::processEvents();
        // The state is copied before FileName is overwritten, so saveDialogs_ holds the name and
        // filter that the command proposed, even for a dialog that is then cancelled. An empty
        // saveAnswer_ stands for Cancel.
        form().ExecuteSaveDialog = [this](TFileDialogState& dialog) {
            saveDialogs_.push_back(dialog);
            if (saveAnswer_.empty())
                return false;
            dialog.FileName = saveAnswer_;
            return true;
        };
        // An empty openAnswer_ stands for Cancel, as with the save dialog.
        form().ExecuteOpenDialog = [this](TFileDialogState& dialog) {
            dialog.FileName = openAnswer_;
            return !openAnswer_.empty();
        };
    }
    void TearDown() override
    {
        // Clears the modified state before the program goes, so the window is not destroyed with
        // unsaved changes. The system may be null here, hence the check.
        if (TMSystem* system = form().GetSystem())
            system->ResetModified();
        // Destroyed by hand, because the handlers in the form reach saveDialogs_, saveAnswer_ and
        // openAnswer_ through this. Those members are declared after program_ and would otherwise
        // be gone before the form is.
        program_.reset();
    }

    TSetupMainForm& form() const { return program_->MainForm(); }
    // Asks the form on each call, so a test sees the system that the window holds now, also after
    // a FileOpen. The window must have a system, since the pointer is not checked.
    TMSystem& system() const { return *form().GetSystem(); }

    // A network of three modems A > B > C, selected in the tree.
    TMNetwork* BuildNetwork(const std::string& name)
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName(name);
        TMModem* previous = nullptr;
        for (const char* modemName : {"A", "B", "C"}) {
            TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
            modem->SetName(modemName);
            // previous is null only in the first pass, so A becomes the master and B and C are
            // each linked from the modem before them. That gives three modems and two links, the
            // counts that later tests expect.
            if (!previous)
                network->SetMaster(modem);
            else
                network->ConnectModems(previous, modem, nullptr);
            previous = modem;
        }
        // The commands work on the network selected in the tree, so the new one is selected before
        // it is handed back.
        form().SelectInTree(network->ObjectId, {});
        return network;
    }

    TempFolder dir_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TSetupProgram> program_;
    std::vector<TFileDialogState> saveDialogs_;
    std::string saveAnswer_;
    std::string openAnswer_;
};

// Gathers the object IDs of the network, its prototype, its modems with their properties, and its
// links. Being a set it hides repeats inside one network, so it serves to compare two networks
// with each other.
std::set<std::string> IdsOf(TMNetwork& network)
{
    std::set<std::string> ids{network.ObjectId, network.GetPrototype()->ObjectId};
    for (auto& modem : network.Modems) {
        ids.insert(modem->ObjectId);
        for (auto& entry : modem->Properties.Properties)
            ids.insert(entry.second->ObjectId);
    }
    for (auto& link : network.Links)
        ids.insert(link->ObjectId);
    return ids;
}

}  // namespace

TEST_F(NetworkCommands, ANewNetworkIsZorvaNetAndSelectedAtOnce)
{
    form().ExecuteAction("FileNewNetwork");
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    TMNetwork* network = system().GetNetwork(0);
    EXPECT_EQ(network->GetNetID(), "ZorvaNet");
    // The default ID does not count as chosen; the flag turns true only when an ID is accepted
    // through NetworkChangeID, as the test of the IDs below shows.
    EXPECT_FALSE(network->IsNetIDSelected());
    EXPECT_EQ(form().GetActiveNetworkId(), network->ObjectId);

    // Deleting the only network leaves nothing selected.
    const std::string question = "Really remove " + network->GetName() + " from the current system?";
    // The answer must be in the queue before the command runs. The expected question was also
    // built beforehand, because network must not be read once the command has removed it.
    dialogs_.QueueResult(mrOk);
    form().ExecuteAction("FileDeleteNetwork");
    EXPECT_EQ(dialogs_.Last().text, question);
    EXPECT_EQ(system().GetNetworkCount(), 0u);
    EXPECT_EQ(form().GetActiveNetworkId(), "");
}

TEST_F(NetworkCommands, AfterDeletingOneOfTwoNetworksTheRemainingNetworksPageIsShown)
{
    auto* info = form().findChild<TMObserverFrame*>("MInfoNetworkView1");
    ASSERT_NE(info, nullptr);
    // Both positions are tried: deleting index 1 keeps networks[0], North, and deleting index 0
    // keeps networks[1], South.
    for (int deleted : {1, 0}) {
        SCOPED_TRACE("deleting network " + std::to_string(deleted));
        TMNetwork* networks[] = {BuildNetwork("North"), BuildNetwork("South")};
        TMNetwork* kept = networks[1 - deleted];
        // BuildNetwork leaves South selected, so the network to delete is selected explicitly;
        // otherwise the second pass would remove the wrong one.
        form().SelectInTree(networks[deleted]->ObjectId, {});
        dialogs_.QueueResult(mrOk);
        form().ExecuteAction("FileDeleteNetwork");
        ASSERT_EQ(system().GetNetworkCount(), 1u);
        QApplication::processEvents();
        EXPECT_EQ(form().GetActiveNetworkId(), kept->ObjectId);
        EXPECT_NE(form().PageControl()->currentIndex(), 0) << "the welcome page";
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(info->SubjectId, kept->ObjectId);
        if (deleted == 1) {
            // The to-do list of the remaining network, laid out, in the picture.
            TMToDoView* todo = form().ToDoView();
            // Buttons can exist before the layout has given them their size, so the picture waits
            // until the first one is at least as high as its size hint.
            wyx::test::WaitUntil([todo] {
                return todo->ButtonCount() > 0 && todo->Button(0)->height() >= todo->Button(0)->sizeHint().height();
            });
            wyx::test::Screenshot(&form(), "wyxpc_after_deleting_one_of_two_networks");
        }
        // Empties the system for the next pass, which again expects exactly one network to remain.
        // This goes straight to the model, so no answer is queued for it.
        system().DeleteNetwork(kept->ObjectId);
    }
}

TEST_F(NetworkCommands, NamesAndNetworkIdsAreCheckedBeforeTheyAreTaken)
{
    TMNetwork* network = BuildNetwork("North");
    struct Case {
        const char* answer;
        bool taken;
        // Null for refused answers, and read only when taken is true.
        const char* stored;
    } ids[] = {
        {"ABCDEFGHI", false, nullptr},  // nine characters
        {"   ", false, nullptr},
        {"N<1", false, nullptr},
        {" A", true, " A"},
        {"ABCDEFGH", true, "ABCDEFGH"},
    };
    // The order matters, as each accepted ID is the starting point of the next case. Eight
    // characters are accepted and nine are refused; a leading blank is kept in " A", but blanks
    // alone are refused.
    for (const Case& c : ids) {
        const std::string before = network->GetNetID();
        dialogs_.QueueInput(c.answer);
        form().ExecuteAction("NetworkChangeID");
        if (c.taken) {
            EXPECT_EQ(network->GetNetID(), c.stored) << c.answer;
            EXPECT_TRUE(network->IsNetIDSelected());
        } else {
            EXPECT_EQ(network->GetNetID(), before) << c.answer;
            EXPECT_EQ(dialogs_.Last().text, "Not a legal network ID") << c.answer;
        }
    }
    // Cancel keeps the ID as it was.
    dialogs_.QueueInputCancel();
    // The count may grow by one only, for the input box itself. A second entry would mean that
    // cancelling was answered with an error message.
    const size_t shown = dialogs_.Count();
    form().ExecuteAction("NetworkChangeID");
    EXPECT_EQ(network->GetNetID(), "ABCDEFGH");
    EXPECT_EQ(dialogs_.Count(), shown + 1);

    // Names lose the blanks around them, unlike network IDs: "  South  " is stored as "South",
    // while " A" above kept its blank.
    dialogs_.QueueInput("  South  ");
    form().ExecuteAction("NetworkName");
    EXPECT_EQ(network->GetName(), "South");
    dialogs_.QueueInput("a|b");
    form().ExecuteAction("NetworkName");
    EXPECT_EQ(network->GetName(), "South");
    EXPECT_EQ(dialogs_.Last().text, "Input contains invalid characters or empty.");

    dialogs_.QueueInput(" Plant ");
    form().ExecuteAction("SystemName");
    EXPECT_EQ(system().GetName(), "Plant");
    EXPECT_NE(QApplication::instance()->property("ApplicationTitle").toString().indexOf("Plant - ZORVA WYX PC Setup"),
              -1);
    dialogs_.QueueInput("a:b");
    form().ExecuteAction("SystemName");
    EXPECT_EQ(system().GetName(), "Plant");
    EXPECT_EQ(dialogs_.Last().text, "Not a legal name.");
}

TEST_F(NetworkCommands, ADuplicatedNetworkSharesNoObjectIdWithItsOriginal)
{
    TMNetwork* original = BuildNetwork("North");
    // Set by hand so that the later check proves something: duplicating must not clear the
    // modified flag of the original.
    original->SetModified(true);
    dialogs_.QueueInput("North copy");
    form().ExecuteAction("NetworkDuplicate");
    ASSERT_EQ(system().GetNetworkCount(), 2u);
    TMNetwork* copy = system().GetNetwork(1);
    EXPECT_EQ(copy->GetName(), "North copy");
    EXPECT_EQ(form().GetActiveNetworkId(), copy->ObjectId);
    EXPECT_TRUE(original->IsModified());

    const std::set<std::string> originalIds = IdsOf(*original);
    for (const std::string& id : IdsOf(*copy))
        EXPECT_EQ(originalIds.count(id), 0u) << id;
    ASSERT_EQ(copy->GetModemCount(), 3);
    ASSERT_EQ(copy->GetLinkCount(), 2);
    // Links name their ends by modem object ID. As the copy's modems have new IDs, its links must
    // have been rewritten to match; an end still holding an old ID would not be found in the copy.
    for (auto& link : copy->Links) {
        ASSERT_TRUE(copy->FindModem(link->Modem1));
        ASSERT_TRUE(copy->FindModem(link->Modem2));
    }
    // Links keep the order in which BuildNetwork made them, so link 0 is A to B and link 1 is B to
    // C.
    EXPECT_EQ(copy->FindModem(copy->Links[0]->Modem1)->GetName(), "A");
    EXPECT_EQ(copy->FindModem(copy->Links[1]->Modem2)->GetName(), "C");
    EXPECT_EQ(copy->GetMaster(), copy->GetModem(0));
}

TEST_F(NetworkCommands, ANetworkOrModemSavedOnItsOwnOpensAgain)
{
    TMNetwork* network = BuildNetwork("North");
    network->SetNetID("N7");
    // Saves the same network twice, first with HelpDisableProtector unchecked and then checked,
    // each time to a file of its own. Both files must open again below.
    for (bool plain : {false, true}) {
        form().findChild<QAction*>("HelpDisableProtector")->setChecked(plain);
        saveAnswer_ = dir_.File(plain ? "plain.wqn" : "north.wqn");
        form().SelectInTree(system().GetNetwork(0)->ObjectId, {});
        form().ExecuteAction("FileSaveNetwork");
        ASSERT_FALSE(saveDialogs_.empty());
        // The proposed name comes from the network ID N7 and not from the name North. If the path
        // had no slash, rfind would give npos, and adding one wraps to 0, which takes the whole
        // string.
        EXPECT_EQ(saveDialogs_.back().FileName.substr(saveDialogs_.back().FileName.rfind('/') + 1), "N7.wqn");
        EXPECT_EQ(saveDialogs_.back().FilterIndex, 2);
        ASSERT_TRUE(std::filesystem::exists(saveAnswer_));
    }
    // No answer is queued for the FileOpen calls below, so there must be no unsaved changes to ask
    // about. The reset at the end of the loop does the same for the second file.
    system().ResetModified();
    for (const char* name : {"north.wqn", "plain.wqn"}) {
        openAnswer_ = dir_.File(name);
        form().ExecuteAction("FileOpen");
        // Opening replaces what was there, so the count stays at one after the second file too.
        ASSERT_EQ(system().GetNetworkCount(), 1u) << name;
        EXPECT_EQ(system().GetNetwork(0)->GetNetID(), "N7") << name;
        EXPECT_EQ(system().GetNetwork(0)->GetModemCount(), 3) << name;
        EXPECT_EQ(form().GetActiveNetworkId(), system().GetNetwork(0)->ObjectId);
        system().ResetModified();
    }
}

TEST_F(NetworkCommands, ASystemSavedInTheOlderFormatOpensAgain)
{
    system().SetName("Plant");
    BuildNetwork("North");
    form().SaveDialog1.FilterIndex = 3;
    // Replaces the handler from SetUp, because this test must also choose the filter. The name is
    // given without an extension, and the file expected below is plant.wqx, so the command has to
    // add the ending of the chosen format.
    form().ExecuteSaveDialog = [this](TFileDialogState& dialog) {
        dialog.FileName = dir_.File("plant");
        dialog.FilterIndex = 3;
        return true;
    };
    // Answers the question that comes up while saving in this format.
    dialogs_.QueueResult(mrYes);
    form().ExecuteAction("NewFileSaveSystemAs");
    const std::string saved = dir_.File("plant.wqx");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(system().GetFileName(), saved);
    EXPECT_FALSE(system().IsModified());

    openAnswer_ = saved;
    form().ExecuteAction("FileOpen");
    EXPECT_EQ(system().GetName(), "Plant");
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    EXPECT_EQ(system().GetNetwork(0)->GetName(), "North");
    EXPECT_EQ(system().GetNetwork(0)->GetModemCount(), 3);
    EXPECT_EQ(system().GetNetwork(0)->GetLinkCount(), 2);
    EXPECT_EQ(system().GetFileName(), saved);
    EXPECT_FALSE(system().IsModified());
}

TEST_F(NetworkCommands, DeviceModelAndRoutingModeAreChosenFromTheCatalogue)
{
    TMNetwork* network = BuildNetwork("North");
    std::vector<TSetupMainForm::TChoice> shown;
    std::string answer;
    // Records the choice as offered before changing it. While answer is empty the dialog counts as
    // cancelled, which the first command below relies on.
    form().ExecuteChoiceDialog = [&](TSetupMainForm::TChoice& choice) {
        shown.push_back(choice);
        if (answer.empty())
            return false;
        choice.Selected = answer;
        return true;
    };
    const std::vector<std::string> models = TMDeviceModel::GetModelNames({});
    ASSERT_GE(models.size(), 2u);
    const std::string before = network->GetTopology()->GetDeviceModel()->Name;
    // Picks a model that differs from the current one, so that the change can be seen; this is why
    // at least two models are required.
    const std::string other = models.front() == before ? models[1] : models.front();

    form().ExecuteAction("NetworkDeviceModel");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Choose device model");
    EXPECT_EQ(shown[0].GroupCaption, "Available models");
    EXPECT_EQ(shown[0].Items, models);
    EXPECT_EQ(shown[0].Selected, before);
    EXPECT_EQ(network->GetTopology()->GetDeviceModel()->Name, before);

    answer = other;
    // Building the network has already changed it, so the flag is cleared to tie the later check
    // to this command alone.
    network->ResetModified();
    form().ExecuteAction("NetworkDeviceModel");
    EXPECT_EQ(network->GetTopology()->GetDeviceModel()->Name, other);
    // The choice has to reach the prototype as well as the topology.
    EXPECT_EQ(network->GetPrototype()->GetModel(), other);
    EXPECT_TRUE(network->IsModified());

    const std::vector<std::string> modes = network->GetTopology()->GetDeviceModel()->GetRoutingProtocols();
    // The modes belong to the newly chosen model. If it offers none there is nothing to choose,
    // and the test ends here without failing.
    if (modes.empty())
        return;
    answer = modes.back();
    form().ExecuteAction("NetworkRoutingMode");
    EXPECT_EQ(shown.back().Caption, "Choose routing mode");
    EXPECT_EQ(shown.back().Items, modes);
    EXPECT_EQ(network->GetTopology()->GetRoutingProtocol(), modes.back());
}

// Without a scripted choice the commands ask through the main window's one-of-N dialog.
TEST_F(NetworkCommands, DeviceModelIsChosenInTheOneOfNDialog)
{
    TMNetwork* network = BuildNetwork("North");
    const std::vector<std::string> models = TMDeviceModel::GetModelNames({});
    ASSERT_GE(models.size(), 2u);
    const std::string before = network->GetTopology()->GetDeviceModel()->Name;
    const std::string other = models.front() == before ? models[1] : models.front();
    TRadioButtonsForm* dialog = form().RadioButtonsForm();
    int offered = 0;
    QString chosenAtStart;
    // The command does not return until the dialog closes, so the clicks are scheduled first and
    // run in the dialog's own event loop. The captured locals are still alive then, since
    // ExecuteAction is still running.
    QTimer::singleShot(0, dialog, [&] {
        // The buttons are read before SelectItem is called, so chosenAtStart is the model that the
        // dialog had preselected.
        for (QRadioButton* radio : dialog->RadioGroup1->findChildren<QRadioButton*>()) {
            ++offered;
            if (radio->isChecked())
                chosenAtStart = radio->text();
        }
        dialog->SelectItem(other);
        dialog->ButtonOk->click();
    });
    form().ExecuteAction("NetworkDeviceModel");
    EXPECT_EQ(dialog->windowTitle(), "Choose device model");
    EXPECT_EQ(dialog->RadioGroup1->title(), "Available models");
    EXPECT_EQ(offered, static_cast<int>(models.size()));
    EXPECT_EQ(chosenAtStart.toStdString(), before);
    EXPECT_EQ(network->GetTopology()->GetDeviceModel()->Name, other);

    // Cancel changes nothing.
    QTimer::singleShot(0, dialog, [&] { dialog->ButtonCancel->click(); });
    // Returns only because the timer set above presses Cancel in the open dialog.
    form().ExecuteAction("NetworkDeviceModel");
    EXPECT_EQ(network->GetTopology()->GetDeviceModel()->Name, other);
}
