// The main window's modem and link commands driven offscreen, the small dialogs they use, and
// adding, detecting and replacing the attached modem end to end against the real wyxserial
// serving the simulated modem network.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <thread>

#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
#include "MainWindowSupport.h"
#include "ModalDialogSupport.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "UiTestSupport.h"
#include "devices/MDeviceModel.h"
#include "filter/WYXFilter.h"
#include "filter/WYXFilterSet.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/VersionInfo.h"
#include "foundation/WellKnownIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "operations/ModemCommands.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/FormAbout.h"
#include "setup/FormConnect.h"
#include "setup/FormNotice.h"
#include "setup/FormRadioButtons.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameGraphicalNetworkView.h"
#include "setup/FrameModemView.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"
#include "setup/ModemListForm.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"
#include "ui_common/DrawPanel.h"
#include "ui_common/FormProgress.h"
#include "ui_common/FormCustomButtonDlg.h"
#include "ui_common/QtText.h"
#include "ui_common/QtUserDialogs.h"

using namespace wyx;
using wyx::test::App;
namespace fs = std::filesystem;

namespace {

// Runs the main window's commands against a small network, "North", and checks the model, the tree
// and the texts of the dialogs that were shown. A test builds the network, selects a node to make
// its modem or network the active one, queues the answers in the order the dialogs will ask, and
// then starts the command. The model has to be refreshed into the tree before a node can be
// clicked. Commands that end in a waiting progress window need the timer that presses OK, started
// beforehand, since the command does not return until then.
class ModemCommands : public test::MainWindowTest {
protected:
    // North with the master Hilltop and Quarry, and a link from Quarry to Hilltop.
    TMNetwork* AddNorth()
    {
        TMNetwork* network = system().AddNetwork();
        network->SetName("North");
        TMModem* hilltop = network->AddModem(std::make_unique<TMModem>(network));
        hilltop->SetName("Hilltop");
        hilltop->SetRole(roleMasterStation);
        // The master is recorded in two places, as the modem's role and as the network's master;
        // both are set so that they agree.
        network->SetMasterQuiet(hilltop);
        TMModem* quarry = network->AddModem(std::make_unique<TMModem>(network));
        quarry->SetName("Quarry");
        // These coordinates matter later: the position of a duplicate is checked relative to them,
        // and the link tests click on them.
        quarry->X = 40;
        quarry->Y = 60;
        TMLink* link = network->CreateLink();
        link->SetModem1(quarry);
        link->SetModem2(hilltop);
        network->Notify();
        // Modem nodes appear with a rebuild, so `ClickModem` would find nothing without it.
        form().TreeView()->RefreshView();
        return network;
    }
    void ClickModem(const char* name) { Click(Node(name, Node("Modems", Node("North")))); }
    TMModem* ModemNamed(TMNetwork* network, const std::string& name) const
    {
        // A linear search that returns the first match, or null if no modem has the name; the
        // network keeps ownership.
        for (const auto& modem : network->GetModems())
            if (modem->GetName() == name)
                return modem.get();
        return nullptr;
    }
    // Runs the command as code does, whatever its action shows.
    void Run(const char* command) { form().ExecuteAction(command); }
    // Fires the command's action as its button or menu item does, in whatever state the action's
    // last update left it (code checks the state again; a click does not).
    void Trigger(const char* command)
    {
        QAction* action = form().Action(command);
        action->setEnabled(true);
        action->trigger();
    }
    // The person presses OK whenever the progress window waits for it.
    void PressProgressOkWhenAsked()
    {
        // Runs from inside the event loop of the progress wait, so it can act while the command
        // that opened the progress has not yet returned. Call it before that command.
        QObject::connect(&person_, &QTimer::timeout, [this] {
            TProgressForm& progress = program_->ProgressForm();
            if (progress.IsWaiting()) {
                // The text is taken before the click, because OK ends the wait and the window may
                // then move on.
                progressTexts_.push_back(progress.findChild<QPlainTextEdit*>("MemoDetails")->toPlainText());
                progress.findChild<QPushButton*>("ButtonOk")->click();
            }
        });
        person_.start(10);
    }

    QTimer person_;
    QStringList progressTexts_;
};

}  // namespace

TEST_F(ModemCommands, NewModemTakesTheDefaults)
{
    TMNetwork* network = AddNorth();
    // A value set on the prototype alone, so finding it in the new modem shows that it came from
    // the defaults.
    network->GetPrototype()->GetProperty(kIdFrequency)->SetValue("458000000");
    Click(Node("Design", Node("North")));
    Run("ModemNew");
    // Hilltop and Quarry are modems 0 and 1, so the new one has index 2.
    ASSERT_EQ(network->GetModemCount(), 3);
    EXPECT_EQ(network->GetModem(2)->GetProperty(kIdFrequency)->GetValue(), "458000000");
}

TEST_F(ModemCommands, TheMasterAndTheDefaultModemAreNotDeleted)
{
    TMNetwork* network = AddNorth();
    ClickModem("Hilltop");
    // No answer is queued: the master is refused with a message before the delete question is
    // reached.
    Run("ModemDelete");
    EXPECT_EQ(dialogs_.Last().text,
              "Modem Hilltop is the master modem.\nNew master must be set before deleting this modem ");
    EXPECT_EQ(network->GetModemCount(), 2);

    // Cancel keeps the modem.
    ClickModem("Quarry");
    // Queued before the command, since the dialog is answered from the queue while the command
    // runs.
    dialogs_.QueueResult(mrCancel);
    Run("ModemDelete");
    EXPECT_EQ(dialogs_.Last().caption, "Delete modem");
    EXPECT_EQ(dialogs_.Last().text, "Are you sure you want to delete modem named Quarry, which is part of the network " +
                                        network->GetNetID() + "?");
    EXPECT_EQ(network->GetModemCount(), 2);

    // OK deletes it with its link, and the tree leaves its node for the modem list.
    dialogs_.QueueResult(mrOk);
    // Quarry's node is still the current one after the cancelled attempt, so the command can run
    // again without a new click.
    Run("ModemDelete");
    EXPECT_EQ(network->GetModemCount(), 1);
    // The only link ran from Quarry to Hilltop. It must not outlive one of its ends.
    EXPECT_EQ(network->GetLinkCount(), 0);
    ASSERT_NE(tree()->currentItem(), nullptr);
    EXPECT_NE(tree()->currentItem()->text(0), "Quarry");
}

TEST_F(ModemCommands, NamesAreTrimmedAndIllegalNamesRefused)
{
    TMNetwork* network = AddNorth();
    ClickModem("Quarry");
    // The pointer is kept across the cases because the last one changes the name it was found by.
    TMModem* quarry = ModemNamed(network, "Quarry");
    struct Case {
        const char* typed;
        const char* message;  // empty: accepted
        const char* name;     // the modem's name afterwards
    };
    // The accepted name stands last: it changes the modem, while the refused cases before it
    // expect to find "Quarry" unchanged.
    const Case cases[] = {
        {"   ", "Modem name cannot be empty", "Quarry"},
        {"North/South", "Not a legal name", "Quarry"},
        {"A|B", "Not a legal name", "Quarry"},
        {"  Gravel pit ", "", "Gravel pit"},
    };
    for (const Case& c : cases) {
        // Without this, the first shown dialog would still be that of the previous case.
        dialogs_.Clear();
        const std::string before = quarry->GetName();
        dialogs_.QueueInput(c.typed);
        Run("ModemName");
        ASSERT_FALSE(dialogs_.Shown().empty());
        EXPECT_EQ(dialogs_.Shown().front().caption, "Modem Name") << c.typed;
        EXPECT_EQ(dialogs_.Shown().front().initialValue, before);
        // An accepted name shows the input box alone and counts as no message. A refusal adds a
        // second dialog: "A|B" gives the input box and then "Not a legal name".
        EXPECT_EQ(dialogs_.Count() > 1 ? dialogs_.Last().text : std::string(), c.message) << c.typed;
        EXPECT_EQ(quarry->GetName(), c.name) << c.typed;
    }
}

TEST_F(ModemCommands, SetMasterHandsOverRoleAndFilters)
{
    TMNetwork* network = AddNorth();
    TMModem* hilltop = ModemNamed(network, "Hilltop");
    TMModem* quarry = ModemNamed(network, "Quarry");
    TWYXFilterSet filters;
    filters.Name = "Plant filters";
    filters.AddFilter(std::make_unique<TWYXFilter>());
    // The one filter is what makes the handover visible: afterwards Quarry has to count 1 and
    // Hilltop 0.
    hilltop->SetFilterSet(&filters);
    ClickModem("Quarry");
    // The routes are calculated afterwards; their result waits for OK.
    PressProgressOkWhenAsked();
    Run("ModemSetMaster");
    EXPECT_EQ(network->GetMaster(), quarry);
    EXPECT_EQ(quarry->GetRole(), roleMasterStation);
    // The old master's role is what the route calculation that follows gives it.
    EXPECT_NE(hilltop->GetRole(), roleMasterStation);
    EXPECT_EQ(quarry->GetFilterName(), "Plant filters");
    EXPECT_EQ(quarry->GetFilterSet()->GetCount(), 1);
    // The old master must end up without filters; a plain copy to the new master would leave one
    // here.
    EXPECT_EQ(hilltop->GetFilterSet()->GetCount(), 0);
}

TEST_F(ModemCommands, TheFirstMasterOfANetworkTakesNoFilters)
{
    TMNetwork* network = system().AddNetwork();
    network->SetName("North");
    TMModem* hilltop = network->AddModem(std::make_unique<TMModem>(network));
    hilltop->SetName("Hilltop");
    TMModem* quarry = network->AddModem(std::make_unique<TMModem>(network));
    quarry->SetName("Quarry");
    network->Notify();
    form().TreeView()->RefreshView();
    // No modem was given a role, so there is no master to take over from. This premise is what
    // separates the case from an ordinary handover.
    ASSERT_EQ(network->GetMaster(), nullptr);
    TWYXFilterSet filters;
    filters.Name = "Plant filters";
    filters.AddFilter(std::make_unique<TWYXFilter>());
    hilltop->SetFilterSet(&filters);
    ClickModem("Quarry");
    PressProgressOkWhenAsked();
    Run("ModemSetMaster");
    EXPECT_EQ(network->GetMaster(), quarry);
    EXPECT_EQ(quarry->GetRole(), roleMasterStation);
    EXPECT_EQ(quarry->GetFilterSet()->GetCount(), 0);
    // Hilltop keeps its filters because it never was the master; being another modem of the
    // network does not make its filters a thing to hand over.
    EXPECT_EQ(hilltop->GetFilterSet()->GetCount(), 1);
    EXPECT_EQ(hilltop->GetFilterName(), "Plant filters");
}

TEST_F(ModemCommands, DuplicateAndCopyToDefaults)
{
    TMNetwork* network = AddNorth();
    TMModem* quarry = ModemNamed(network, "Quarry");
    quarry->GetProperty(kIdFrequency)->SetValue("458000000");
    ClickModem("Quarry");
    Run("ModemDuplicate");
    TMModem* copy = ModemNamed(network, "Copy of Quarry");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->ObjectId, quarry->ObjectId);
    // The copy is shifted by 10 in both directions, from 40,60 to 50,70, so that it does not lie
    // exactly on the original.
    EXPECT_EQ(copy->X, 50);
    EXPECT_EQ(copy->Y, 70);
    EXPECT_EQ(copy->GetRole(), roleSubstation);

    Run("ModemCopyToDefaults");
    // Copying to the defaults takes over the settings but not the name; the prototype must not
    // become "Quarry".
    EXPECT_EQ(network->GetPrototype()->GetName(), "Default Modem Settings");
    EXPECT_EQ(network->GetPrototype()->GetProperty(kIdFrequency)->GetValue(), "458000000");
}

TEST_F(ModemCommands, IncomingLinksAreDeleted)
{
    TMNetwork* network = AddNorth();
    ClickModem("Quarry");
    Run("ModemDeleteIncomingLinks");
    // The link starts at Quarry and ends at Hilltop, so it is outgoing here and has to stay. The
    // same command on Hilltop then removes it.
    EXPECT_EQ(network->GetLinkCount(), 1);
    ClickModem("Hilltop");
    Run("ModemDeleteIncomingLinks");
    EXPECT_EQ(network->GetLinkCount(), 0);
}

TEST_F(ModemCommands, ChooseModelOffersTheCompatibleModels)
{
    TMNetwork* network = AddNorth();
    const std::string family = "ZORVAMAX VQ";
    // The network's topology supplies the model family from which the dialog draws its choices.
    network->GetTopology()->SetDeviceModel(TMDeviceModel::NewModel(family));
    TMModem* quarry = ModemNamed(network, "Quarry");
    // Another name of the family's model: the dialog offers its canonical name.
    quarry->SetModel("ZORVAMAX VQ 5W");
    ClickModem("Quarry");
    const std::vector<std::string> names = TMDeviceModel::GetModelNames(family);
    ASSERT_GE(names.size(), 2u);
    // Takes some name that is not the preselected one: the second if the family name comes first,
    // otherwise the first. Choosing it therefore shows as a real change.
    const std::string other = names.front() == family ? names[1] : names.front();

    TRadioButtonsForm* dialog = form().RadioButtonsForm();
    QStringList offered;
    QString chosenAtStart;
    // Has to be set up before the command, which blocks in the dialog. The zero-delay timer fires
    // in the dialog's own event loop, where its buttons can be read and pressed.
    QTimer::singleShot(0, dialog, [&] {
        for (QRadioButton* radio : dialog->RadioGroup1->findChildren<QRadioButton*>()) {
            offered << radio->text();
            if (radio->isChecked())
                chosenAtStart = radio->text();
        }
        wyx::test::Screenshot(dialog, "choose_device_model_dialog");
        dialog->SelectItem(other);
        dialog->ButtonOk->click();
    });
    Run("ModemModel");
    EXPECT_EQ(dialog->windowTitle(), "Choose device model");
    EXPECT_EQ(dialog->RadioGroup1->title(), "Available models");
    EXPECT_EQ(offered.size(), static_cast<qsizetype>(names.size()));
    // The modem was stored under "ZORVAMAX VQ 5W", yet the family name is the one checked at the
    // start.
    EXPECT_EQ(chosenAtStart, ToQString(family));
    EXPECT_EQ(quarry->GetModel(), other);

    // Cancel changes nothing.
    QTimer::singleShot(0, dialog, [&] { dialog->ButtonCancel->click(); });
    Run("ModemModel");
    // The model chosen in the first round is still set, so the cancelled round wrote nothing back.
    EXPECT_EQ(quarry->GetModel(), other);
}

namespace {

// The design view of North, shown from the tree, with its draw panel.
class LinkCommands : public ModemCommands {
protected:
    void SetUp() override
    {
        ModemCommands::SetUp();
        network_ = AddNorth();
        hilltop_ = ModemNamed(network_, "Hilltop");
        quarry_ = ModemNamed(network_, "Quarry");
        // Ridge starts without links, which leaves the tests free to choose how it is connected.
        ridge_ = network_->AddModem(std::make_unique<TMModem>(network_));
        ridge_->SetName("Ridge");
        ridge_->X = 200;
        ridge_->Y = 120;
        // Changes reach the system's check through the network's change handler: count them.
        const std::function<void()> onChange = network_->OnChange;
        // Wraps the network's handler and still calls the previous one, so the application behaves
        // as usual while changes are counted. The previous handler may be empty, and calling an
        // empty `std::function` would throw.
        network_->OnChange = [this, onChange] {
            ++changes_;
            if (onChange)
                onChange();
        };
        network_->Notify();
        form().TreeView()->RefreshView();
        Click(Node("Design", Node("North")));
        view_ = form().findChild<TMGraphicalNetworkView*>("MGraphicalNetworkView1");
        // A fatal failure in `SetUp` makes the test framework skip the test body, so the tests can
        // use `view_` and its panel without checking them.
        ASSERT_NE(view_, nullptr);
        ASSERT_NE(view_->DrawPanel1, nullptr);
    }
    // The person selects the link from one modem to the other in the design view.
    void SelectLink(TMModem* from, TMModem* to)
    {
        // The order of the two ids is the link's direction, so selecting Quarry to Hilltop is not
        // the same as selecting Hilltop to Quarry.
        view_->DrawPanel1->SetActiveLink(from->ObjectId, to->ObjectId);
        // The link actions depend on the selection, and `Enabled` only reads what the last update
        // left.
        form().Commands().UpdateActions();
    }
    bool Enabled(const char* action) const { return form().Action(action)->isEnabled(); }
    // Every link as "from>to" by modem name, in network order.
    std::vector<std::string> Links() const
    {
        std::vector<std::string> links;
        // Needs both ends of a link to be set; a link that is only half made would be dereferenced
        // through null here.
        for (const auto& link : network_->GetLinks())
            links.push_back(link->GetModem1()->GetName() + ">" + link->GetModem2()->GetName());
        return links;
    }

    TMNetwork* network_ = nullptr;
    TMModem* hilltop_ = nullptr;
    TMModem* quarry_ = nullptr;
    TMModem* ridge_ = nullptr;
    TMGraphicalNetworkView* view_ = nullptr;
    int changes_ = 0;
};

using LinkList = std::vector<std::string>;

}  // namespace

TEST_F(LinkCommands, ReverseTurnsTheSelectedLinkOrSaysWhyItCannot)
{
    SelectLink(quarry_, hilltop_);
    // Shows that the panel's pair of modem ids has been resolved to the link in the model that the
    // commands will work on.
    ASSERT_EQ(view_->GetSelection(), network_->FindLink(quarry_->ObjectId, hilltop_->ObjectId)->ObjectId);
    EXPECT_TRUE(Enabled("LinkReverse"));
    EXPECT_TRUE(Enabled("LinkDelete"));
    Run("LinkReverse");
    EXPECT_EQ(Links(), (LinkList{"Hilltop>Quarry"}));
    // The counter has not been reset since the fixture wrapped the handler. A total of 1 thus also
    // says that the notification in `SetUp` and the selection did not count as changes.
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(dialogs_.Shown().empty());

    // Refusals leave the link as it was, say why, and change nothing.
    struct Case {
        const char* name;
        std::function<void()> arrange;  // makes the refused link and selects it
        const char* message;
    } cases[] = {
        {"back into the master", [&] { SelectLink(hilltop_, quarry_); }, "Master cannot have incoming links"},
        {"a link that exists the other way round",
         [&] {
             // Two links between the same modems, one in each direction. Turning Ridge>Quarry
             // would give a second Quarry>Ridge.
             TMLink* there = network_->CreateLink();
             there->SetModem1(quarry_);
             there->SetModem2(ridge_);
             TMLink* back = network_->CreateLink();
             back->SetModem1(ridge_);
             back->SetModem2(quarry_);
             network_->Notify();
             SelectLink(ridge_, quarry_);
         },
         "Cannot create duplicate links!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after `arrange`, which may itself add links; the counter is zeroed at the same
        // point so that it covers the command alone.
        const LinkList before = Links();
        changes_ = 0;
        dialogs_.Clear();
        Run("LinkReverse");
        EXPECT_EQ(Links(), before);
        EXPECT_EQ(changes_, 0);
        EXPECT_EQ(dialogs_.Last().text, c.message);
    }
}

TEST_F(LinkCommands, ReversingIntoAModemThatHasItsIncomingLinkIsRefused)
{
    TMLink* toRidge = network_->CreateLink();
    toRidge->SetModem1(hilltop_);
    toRidge->SetModem2(ridge_);
    TMLink* outOfRidge = network_->CreateLink();
    outOfRidge->SetModem1(ridge_);
    outOfRidge->SetModem2(quarry_);
    // Ridge now has its one incoming link from Hilltop. There is no Quarry>Ridge yet, so the
    // refusal that follows comes from the rule on incoming links and not from the one on
    // duplicates.
    network_->Notify();
    // Reversed, Quarry's link would be a second way into Ridge.
    SelectLink(ridge_, quarry_);
    changes_ = 0;
    Run("LinkReverse");
    EXPECT_EQ(dialogs_.Last().text, "Only one incoming link per modem allowed.");
    // All three links are compared, in order and direction, so a reversal that was undone by
    // deleting and recreating a link would show as well.
    EXPECT_EQ(Links(), (LinkList{"Quarry>Hilltop", "Hilltop>Ridge", "Ridge>Quarry"}));
    EXPECT_EQ(changes_, 0);
}

TEST_F(LinkCommands, DeleteRemovesOnlyTheSelectedLink)
{
    TMLink* toRidge = network_->CreateLink();
    toRidge->SetModem1(hilltop_);
    toRidge->SetModem2(ridge_);
    network_->Notify();

    // A selected modem is no link: nothing to delete.
    view_->DrawPanel1->SetActiveIcon(ridge_->ObjectId);
    form().Commands().UpdateActions();
    EXPECT_FALSE(Enabled("LinkDelete"));
    changes_ = 0;
    // `ExecuteAction` consults the rule itself, so this tests the refusal and not just the
    // disabled button.
    Run("LinkDelete");
    EXPECT_EQ(Links(), (LinkList{"Quarry>Hilltop", "Hilltop>Ridge"}));
    EXPECT_EQ(changes_, 0);

    SelectLink(hilltop_, ridge_);
    Run("LinkDelete");
    EXPECT_EQ(Links(), (LinkList{"Quarry>Hilltop"}));
    EXPECT_EQ(changes_, 1);
    // The panel keeps links of its own, and it has to drop the deleted one along with the model.
    EXPECT_EQ(view_->DrawPanel1->u32GetLinkCount(), 1u);
}

TEST_F(LinkCommands, AddLinkDrawsANewLinkFromTheSelectedModem)
{
    TDrawPanel* panel = view_->DrawPanel1;
    // Selecting takes a press and a release at the same point; the modem's own coordinates hit its
    // icon.
    panel->MouseDown(TMouseButton::mbLeft, ssLeft, quarry_->X, quarry_->Y);
    panel->MouseUp(TMouseButton::mbLeft, 0, quarry_->X, quarry_->Y);
    ASSERT_EQ(panel->ActiveIconName(), quarry_->ObjectId);
    Run("ModemAddLink");
    // The command adds no link yet. It puts the panel into a state where a line hangs from the
    // selected modem and the next click on a modem completes it.
    ASSERT_TRUE(panel->bFreeLine());
    panel->MouseDown(TMouseButton::mbLeft, ssLeft, ridge_->X, ridge_->Y);
    panel->MouseUp(TMouseButton::mbLeft, 0, ridge_->X, ridge_->Y);
    // The new link starts at the modem that was selected when the command ran and ends at the one
    // clicked afterwards.
    EXPECT_EQ(Links(), (LinkList{"Quarry>Hilltop", "Quarry>Ridge"}));
    EXPECT_EQ(panel->u32GetLinkCount(), 2u);

    // Without a selected modem the view has nothing to draw from.
    panel->SetActiveLink(quarry_->ObjectId, ridge_->ObjectId);
    Run("ModemAddLink");
    // A link is selected now instead of a modem, and the panel must not be left waiting for a
    // second click.
    EXPECT_FALSE(panel->bFreeLine());
}

TEST_F(ModemCommands, ImportOnTheDefaultModemAsksThroughTheSharedDialogs)
{
    TMNetwork* network = AddNorth();
    TMModem* quarry = ModemNamed(network, "Quarry");
    quarry->GetProperty(kIdFrequency)->SetValue("459000000");
    Click(Node("Default modem", Node("Settings", Node("North"))));
    auto* view = form().findChild<TMModemView*>("MModemView1");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetModem(), network->GetPrototype());

    QStringList offered;
    // The "?" cannot come from the dialog. If the handler runs and finds no button checked the
    // string becomes empty, so the later comparison also proves that the dialog was opened.
    QString title, group, chosenAtStart = "?";
    QStringList listed;
    int picked = -1;  // the row the person picks, -1 for Cancel
    // Takes the place of running the dialogs modally: the handler gets each one and returns its
    // result. The import opens two in turn, first the choice of source and then the modem list, so
    // the type decides what to do.
    TScopedModalRunner runner([&](QDialog& dialog) {
        if (auto* choice = qobject_cast<TRadioButtonsForm*>(&dialog)) {
            EXPECT_EQ(choice, form().RadioButtonsForm());
            title = choice->windowTitle();
            group = choice->RadioGroup1->title();
            offered.clear();
            chosenAtStart.clear();
            for (QRadioButton* radio : choice->RadioGroup1->findChildren<QRadioButton*>()) {
                offered << radio->text();
                if (radio->isChecked())
                    chosenAtStart = radio->text();
            }
            choice->SelectItem("A modem already in the network");
            return int(QDialog::Accepted);
        }
        auto* picker = qobject_cast<TfrmModemList*>(&dialog);
        EXPECT_EQ(picker, form().ModemListForm());
        // An unexpected dialog is rejected, which lets the command end instead of going on with a
        // dialog the test does not know.
        if (!picker)
            return int(QDialog::Rejected);
        listed.clear();
        for (int i = 0; i < picker->ListBox1->count(); ++i)
            listed << picker->ListBox1->item(i)->text();
        if (picked < 0)
            return int(QDialog::Rejected);
        // Rows follow the list as shown, so row 1 is Quarry and row 0 is Hilltop.
        picker->ListBox1->item(picked)->setSelected(true);
        return int(QDialog::Accepted);
    });

    // The handler captured `picked` by reference, so setting it here decides what the next run of
    // the dialogs does.
    picked = 1;
    view->ButtonImport->click();
    EXPECT_EQ(title, "Import default modem settings");
    EXPECT_EQ(group, "Import from");
    EXPECT_EQ(offered, (QStringList{"A modem already in the network", "A modem connected to a port"}));
    // No source is preselected; the person has to make the choice.
    EXPECT_EQ(chosenAtStart, "");
    EXPECT_EQ(listed, (QStringList{"Hilltop", "Quarry"}));
    // Quarry was given 459000000 beforehand, so this value in the prototype can be traced to the
    // picked modem.
    EXPECT_EQ(network->GetPrototype()->GetProperty(kIdFrequency)->GetValue(), "459000000");
    EXPECT_EQ(dialogs_.Last().text, "Settings copied");
    EXPECT_TRUE(network->IsSettingsImported());

    // Cancel in the picker copies nothing.
    quarry->GetProperty(kIdFrequency)->SetValue("460000000");
    dialogs_.Clear();
    picked = -1;
    // Looked up again by name, so the pointer is right even if the first import led to a new page.
    view = form().findChild<TMModemView*>("MModemView1");
    view->ButtonImport->click();
    // Quarry has 460000000 by now; the older value shows that cancelling copied nothing.
    EXPECT_EQ(network->GetPrototype()->GetProperty(kIdFrequency)->GetValue(), "459000000");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST(SmallDialogs, OneOfNNoticeAndAbout)
{
    // This test has no fixture to create the application object, so it does so itself before the
    // first widget.
    App();
    TRadioButtonsForm choice;
    choice.AddItem("Mesh");
    choice.AddItem("Tree");
    choice.SelectItem("Tree");
    EXPECT_EQ(choice.GetSelected(), "Tree");
    choice.SelectItem("Star");
    // An unknown item leaves the selection as it was. The same call after `ClearItems`, below,
    // selects nothing, because there is no earlier choice to keep.
    EXPECT_EQ(choice.GetSelected(), "Tree");
    choice.ClearItems();
    choice.AddItem("Mesh");
    choice.SelectItem("Star");
    EXPECT_EQ(choice.GetSelected(), "");
    EXPECT_EQ(choice.ItemCount(), 1);

    TNoticeForm notice;
    notice.SetNotice("Duplicate IDs");
    notice.SetDetails("");
    EXPECT_EQ(notice.LabelNotice->text(), "Duplicate IDs");
    // Empty details are checked before real ones are set, because a fresh memo filled first would
    // not show that an empty text is accepted.
    EXPECT_TRUE(notice.Memo1->toPlainText().isEmpty());
    notice.SetDetails("0x1301 twice\n0x1304 twice");
    wyx::test::Screenshot(&notice, "notice_dialog");

    TAboutBox about;
    about.Refresh();
    const TVersionInfo info = ReadVersionInfo();
    const auto value = [&](const char* key) {
        const auto it = info.find(key);
        // A key missing from the version information counts as empty text, so the comparison also
        // holds for a build that lacks the entry.
        return it == info.end() ? std::string() : it->second;
    };
    EXPECT_EQ(FromQString(about.ProductName->text()), value("ProductName") + " version " + value("FileVersion"));
    EXPECT_EQ(FromQString(about.CompanyName->text()), value("CompanyName"));
    EXPECT_EQ(FromQString(about.LabelWYXVersion->text()), TWYXIdentifiers::GetFileInfoText());
    std::string opened;
    // Replaces the opening of the address, so the click is recorded and no browser starts.
    about.OpenAddress = [&](const std::string& address) {
        opened = address;
        return true;
    };
    about.Label2Click();
    EXPECT_EQ(opened, std::string("http://") + TAboutBox::kWebSite);
    wyx::test::Screenshot(&about, "about_box");
}

namespace {

// The commands that talk to the attached modem: the network's connection reaches the real
// wyxserial, which serves the simulated network on COM1.
class ModemCommandsOnServer : public ModemCommands {
protected:
    void SetUp() override
    {
        ModemCommands::SetUp();
        // The base fixture has already created the program; the identifier definitions still have
        // to be in place before a test talks to the modem. A fatal failure at this step keeps the
        // test body from running.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        sim::TSimProfile profile;
        ASSERT_TRUE(sim::SimProfileByName("m4q", profile));
        // This serial number tells the attached hardware apart from the modems in the model. The
        // tests below look for exactly this text.
        profile.serial = "SN-NEW";
        sim_.ApplyProfile(1, profile);
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }
    void TearDown() override
    {
        // The server goes first, while the simulated network it serves still exists; the windows
        // follow.
        server_.Stop();
        ModemCommands::TearDown();
    }
    void Connect(TMNetwork* network)
    {
        // Fills in settings only and opens no connection; the commands do that when they need the
        // modem. The port is asked from the server, so it has to be running already.
        TWYXCommModule* comm = network->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->SerialPort = "COM1";
        comm->SerialBPS = "9600";
        comm->SerialSettings = "8N1";
        // Uses the answer time of the simulated server, so the wait fits the machine under test
        // and not a real serial line.
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmText;
    }
    std::vector<std::string> Texts() const
    {
        // Copies the texts in the order of showing, which lets a test compare the whole course of
        // a command and not just its last message.
        std::vector<std::string> texts;
        for (const TShownDialog& shown : dialogs_.Shown())
            texts.push_back(shown.text);
        return texts;
    }

    // The order of these two members is needed: the initializer of `server_` asks `sim_` for its
    // path, and in reverse order of destruction the server ends before the network it uses.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
};

}  // namespace

TEST_F(ModemCommandsOnServer, AddModemPutsTheAttachedModemIntoTheNetwork)
{
    TMNetwork* network = system().AddNetwork();
    network->SetName("North");
    Connect(network);
    form().TreeView()->RefreshView();
    Click(Node("Design", Node("North")));
    // Answers the prompt to connect the modem to the port; the command then reads whatever the
    // server has there.
    dialogs_.QueueResult(kCustomButtonOk);
    Run("ModemAdd");
    ASSERT_EQ(network->GetModemCount(), 1);
    // The network was empty, so serial number and model can only have come from the simulated
    // modem's profile.
    EXPECT_EQ(network->GetModem(0)->GetProperty(kIdSerialNumber)->GetValue(), "SN-NEW");
    EXPECT_EQ(network->GetModem(0)->GetModel(), "ZORVALINK M4Q WYX");
}

TEST_F(ModemCommandsOnServer, ReplaceGivesTheModemTheNewSerialNumberOnlyWhenConfirmed)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* quarry = ModemNamed(network, "Quarry");
    // The old serial number differs from the attached SN-NEW; the confirmation quotes both, and
    // the modem must show which one won.
    quarry->SetSerial("SN-OLD");
    ClickModem("Quarry");

    // Declined: the modem keeps its hardware, and the synchronisation question still comes.
    dialogs_.QueueResult(kCustomButtonOk);
    dialogs_.QueueResult(mrNo);
    dialogs_.QueueResult(mrNo);
    Run("ModemReplace");
    EXPECT_EQ(quarry->GetSerial(), "SN-OLD");
    // The course is compared as a whole: with the replacement declined, the conflict check is not
    // reached and no message claims a change.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Please connect your new modem to port " + network->GetComm()->GetDescription() +
                               " or click Change Port to use another port.",
                           "Do you wish to replace the modem hardware (Serial number SN-OLD) \r\nwith this new modem "
                           "hardware (Serial number SN-NEW) ?",
                           "Operation aborted"}));

    // Confirmed, and the conflicts with the old modem's settings accepted: the new serial number,
    // and every writable setting waits for the synchronisation.
    dialogs_.Clear();
    dialogs_.QueueResult(kCustomButtonOk);
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrNo);
    Run("ModemReplace");
    EXPECT_EQ(quarry->GetSerial(), "SN-NEW");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 6u);
    // `rfind` with position 0 tests for a prefix. Only start and end of this message are fixed, as
    // the list of conflicts in between depends on the two modems.
    EXPECT_EQ(texts[2].rfind("The new modem is not compatible with the old one: \r\nCONFLICT: ", 0), 0u) << texts[2];
    // The double space is an empty value: Quarry never got a model in this test, so the old side
    // of the comparison has nothing to show.
    EXPECT_NE(texts[2].find("CONFLICT: Modem Model in old modem:  in new modem: ZORVALINK M4Q WYX\r\n"),
              std::string::npos);
    EXPECT_TRUE(texts[2].ends_with("\r\n\r\nDo you still want to replace the modem?"));
    EXPECT_EQ(texts[3], "Modem has been replaced");
    EXPECT_EQ(texts[4], "Do you wish to synchronize the new modem immediately?");
    EXPECT_EQ(texts[5], "You should synchronize the new modem before using it by clicking the Synchronize button");
    // The command has to give the port back when it ends, so the next one can open it again.
    EXPECT_FALSE(network->GetComm()->IsConnected());

    // The same hardware for Hilltop: another modem of the network has it already.
    TMModem* hilltop = ModemNamed(network, "Hilltop");
    // Quarry holds SN-NEW from the replacement above. That is what makes the attached hardware a
    // duplicate for Hilltop, so this part depends on the one before it.
    hilltop->SetSerial("SN-HILL");
    ClickModem("Hilltop");
    dialogs_.Clear();
    dialogs_.QueueResult(kCustomButtonOk);
    Run("ModemReplace");
    EXPECT_EQ(hilltop->GetSerial(), "SN-HILL");
    EXPECT_EQ(dialogs_.Last().text,
              "Modem Quarry(Serial number SN-NEW) already exists.\r\nIf you want to replace Modem Hilltop with "
              "Quarry(SN-NEW) remove first Modem Quarry from network.");
}

TEST_F(ModemCommandsOnServer, ASecondReplacementAsksAboutTheConflictsAgain)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* quarry = ModemNamed(network, "Quarry");
    quarry->SetSerial("SN-OLD");
    ClickModem("Quarry");
    // Remembered before the first run, because comparing the modem with the hardware looks up
    // settings that it may not have.
    const int settingsBefore = quarry->Properties.GetCount();
    // The hardware differs from the old modem's settings; twice the person declines the
    // replacement at the conflicts.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dialogs_.Clear();
        dialogs_.QueueResult(kCustomButtonOk);
        dialogs_.QueueResult(mrYes);  // replace
        dialogs_.QueueResult(mrNo);   // not despite the conflicts
        dialogs_.QueueResult(mrNo);   // no synchronisation now
        Run("ModemReplace");
        const std::vector<std::string> texts = Texts();
        // One text fewer than in a completed replacement: "Modem has been replaced" is missing,
        // while the synchronisation question and its advice still come.
        ASSERT_EQ(texts.size(), 5u) << (texts.empty() ? std::string() : texts.back());
        EXPECT_EQ(texts[2].rfind("The new modem is not compatible with the old one: \r\nCONFLICT: ", 0), 0u)
            << texts[2];
        EXPECT_EQ(texts[3], "Do you wish to synchronize the new modem immediately?");
        EXPECT_EQ(texts[4],
                  "You should synchronize the new modem before using it by clicking the Synchronize button");
        // The old number also makes the second run start from the same state as the first, so both
        // have to find the same conflicts.
        EXPECT_EQ(quarry->GetSerial(), "SN-OLD");
        // Showing the conflicts added no empty setting to the modem.
        EXPECT_EQ(quarry->Properties.GetCount(), settingsBefore);
    }
}

TEST_F(ModemCommandsOnServer, ReplaceWithoutASelectedModemOffersThePicker)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    ModemNamed(network, "Quarry")->SetSerial("SN-OLD");
    Click(Node("North"));
    // With the network node selected there is no active modem, which is the condition for the
    // picker.
    ASSERT_TRUE(form().GetActiveModemId().empty());

    QStringList listed;
    // Stays at -1 throughout this test, so the first runner lists the modems and then cancels.
    int picked = -1;
    TScopedModalRunner runner([&](QDialog& dialog) {
        auto* picker = qobject_cast<TfrmModemList*>(&dialog);
        EXPECT_EQ(picker, form().ModemListForm());
        if (!picker)
            return int(QDialog::Rejected);
        EXPECT_FALSE(picker->Button3->isVisibleTo(picker));  // one modem to choose
        listed.clear();
        for (int i = 0; i < picker->ListBox1->count(); ++i)
            listed << picker->ListBox1->item(i)->text();
        if (picked < 0)
            return int(QDialog::Rejected);
        picker->ListBox1->item(picked)->setSelected(true);
        return int(QDialog::Accepted);
    });

    // Cancel in the picker ends the command.
    Trigger("ModemReplace");
    EXPECT_EQ(listed, (QStringList{"Hilltop", "Quarry"}));
    // Nothing after the prompt: the command ended before asking for the new modem to be connected.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Select the modem you wish to replace"}));

    // OK without a choice ends it too.
    dialogs_.Clear();
    // Takes over from the first runner while both are in scope. It accepts without selecting a
    // row, which must be treated like a cancel and not as the first modem.
    TScopedModalRunner nothingChosen([](QDialog&) { return int(QDialog::Accepted); });
    Trigger("ModemReplace");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Select the modem you wish to replace"}));
}

TEST_F(ModemCommandsOnServer, ThePickedModemIsTheOneReplaced)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* quarry = ModemNamed(network, "Quarry");
    quarry->SetSerial("SN-OLD");
    Click(Node("North"));
    TScopedModalRunner runner([](QDialog& dialog) {
        auto* picker = qobject_cast<TfrmModemList*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        // Row 1 is Quarry, since the list follows the network's order with Hilltop first.
        picker->ListBox1->item(1)->setSelected(true);
        return int(QDialog::Accepted);
    });
    // The answers are queued in the order of the dialogs. The picker is not among them, as the
    // runner answers it.
    dialogs_.QueueResult(mrOk);  // "Select the modem you wish to replace"
    dialogs_.QueueResult(kCustomButtonOk);
    dialogs_.QueueResult(mrYes);  // replace
    dialogs_.QueueResult(mrYes);  // despite the conflicts
    dialogs_.QueueResult(mrNo);   // no synchronisation now
    Trigger("ModemReplace");
    EXPECT_EQ(quarry->GetSerial(), "SN-NEW");
    const std::vector<std::string> texts = Texts();
    // Guards the access to index 2. The text at index 1, the prompt to connect the modem, is not
    // compared here.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Select the modem you wish to replace");
    EXPECT_EQ(texts[2],
              "Do you wish to replace the modem hardware (Serial number SN-OLD) \r\nwith this new modem "
              "hardware (Serial number SN-NEW) ?");
    EXPECT_EQ(texts.back(), "You should synchronize the new modem before using it by clicking the Synchronize button");
}

TEST_F(ModemCommandsOnServer, ChangePortOpensTheConnectionDialogWhoseCancelStopsTheReplacement)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* quarry = ModemNamed(network, "Quarry");
    quarry->SetSerial("SN-OLD");
    ClickModem("Quarry");
    // Captured by reference and changed halfway, so the one runner first cancels the connection
    // dialog and later accepts it.
    int answer = QDialog::Rejected;
    QDialog* shown = nullptr;
    TScopedModalRunner runner([&](QDialog& dialog) {
        shown = &dialog;
        return answer;
    });

    // The third button of the prompt, Change Port, which leads to the connection dialog.
    dialogs_.QueueResult(kCustomButtonCustom);
    Run("ModemReplace");
    EXPECT_EQ(shown, form().ConnectForm());
    // The prompt is the only text: after the cancelled dialog the modem is not read and nothing is
    // asked.
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(quarry->GetSerial(), "SN-OLD");

    // OK in the connection dialog goes on to the attached modem.
    answer = QDialog::Accepted;
    dialogs_.Clear();
    dialogs_.QueueResult(kCustomButtonCustom);
    // Declines the replacement itself, so the modem stays unchanged although the attached hardware
    // has been read this time.
    dialogs_.QueueResult(mrNo);
    Run("ModemReplace");
    EXPECT_EQ(quarry->GetSerial(), "SN-OLD");
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], "Operation aborted");
    EXPECT_FALSE(network->GetComm()->IsConnected());
}

TEST_F(ModemCommandsOnServer, DetectFindsTheAttachedModemAndSelectsIt)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* quarry = ModemNamed(network, "Quarry");
    // Gives Quarry the serial number of the attached hardware; that is how the detected modem can
    // be matched to one in the network.
    quarry->SetSerial("SN-NEW");
    Click(Node("North"));
    // Detection may stop at a progress that waits for OK; without the timer the command would not
    // return.
    PressProgressOkWhenAsked();
    Run("ModemDetect");
    ASSERT_NE(tree()->currentItem(), nullptr);
    // The network node was selected before, so the change of the current node is the work of the
    // command.
    EXPECT_EQ(tree()->currentItem()->text(0), "Quarry");
}

TEST_F(ModemCommandsOnServer, ToDoItemsRunTheModemCommandsOfTheMainWindow)
{
    TMNetwork* network = system().AddNetwork();
    network->SetName("North");
    Connect(network);
    form().TreeView()->RefreshView();
    Click(Node("North"));
    TMToDoView* todo = form().ToDoView();
    // Reads the buttons anew on each call, because the list is rebuilt as the network changes and
    // earlier captions or indexes soon go stale.
    auto captions = [todo] {
        QStringList texts;
        for (int i = 0; i < todo->ButtonCount(); ++i)
            texts << todo->Button(i)->text();
        return texts;
    };
    system().RequestNetworkCheck();
    // The check is only requested, and its result arrives through the event loop, so the caption
    // is waited for.
    ASSERT_TRUE(wyx::test::WaitUntil([&] { return captions().contains("1 Add the first modem"); }))
        << captions().join("|").toStdString();
    // Buttons made while the view is on the screen show too.
    EXPECT_TRUE(todo->Button(0)->isVisible());
    wyx::test::Screenshot(&form(), "wyxpc_main_window_todo_first_modem");

    // The first item adds the modem on the network's port.
    dialogs_.QueueResult(kCustomButtonOk);
    todo->Button(0)->click();
    // A fatal check, since the next line uses modem 0.
    ASSERT_EQ(network->GetModemCount(), 1);
    EXPECT_EQ(network->GetModem(0)->GetProperty(kIdSerialNumber)->GetValue(), "SN-NEW");

    // The list follows: a second modem is next, made from the defaults.
    Click(Node("North"));
    ASSERT_TRUE(wyx::test::WaitUntil([&] {
        const QStringList texts = captions();
        // Compares the end of the caption, as the leading number depends on how many items stand
        // before it.
        return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith("Add a new modem"); });
    })) << captions().join("|").toStdString();
    wyx::test::Screenshot(todo, "wyxpc_todo_view_after_first_modem");
    const QStringList texts = captions();
    const auto it = std::find_if(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith("Add a new modem"); });
    // The position in the caption list is the button's index. The wait above has just found such
    // an item, so the iterator is not the end.
    todo->Button(static_cast<int>(it - texts.begin()))->click();
    EXPECT_EQ(network->GetModemCount(), 2);
}

TEST_F(ModemCommandsOnServer, TheDefaultModemPageNeverTalksToAModem)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    TMModem* prototype = network->GetPrototype();
    prototype->GetProperty(kIdFrequency)->SetValue("458000000");
    auto* view = form().findChild<TMModemView*>("MModemView1");
    ASSERT_NE(view, nullptr);
    const auto onAdvancedTab = [&](QTreeWidgetItem* node) {
        Click(node);
        // The tab is chosen after each click, because widgets on a tab that is not current are not
        // visible and the checks would fail or pass for the wrong reason.
        view->PageControl1->setCurrentWidget(view->TabSheetAdvanced);
        QApplication::processEvents();
    };

    // A modem's page has both buttons on the tab that holds them ...
    onAdvancedTab(Node("Quarry", Node("Modems", Node("North"))));
    EXPECT_TRUE(view->ToolButtonGetSelected->isVisible());
    EXPECT_TRUE(view->ToolButtonSendSelected->isVisible());
    // ... the template's page has neither, while the rest of the tool bar shows.
    onAdvancedTab(Node("Default modem", Node("Settings", Node("North"))));
    ASSERT_EQ(view->GetModem(), prototype);
    // A control on the same tab is visible, so the two hidden buttons below are hidden by
    // themselves and not by their page.
    EXPECT_TRUE(view->Button2->isVisible());
    EXPECT_FALSE(view->ToolButtonGetSelected->isVisible());
    EXPECT_FALSE(view->ToolButtonSendSelected->isVisible());
    wyx::test::Screenshot(&form(), "wyxpc_default_modem_settings_advanced_tab");

    // Disabled as well as hidden: hiding alone would not stop code that clicks the buttons.
    EXPECT_FALSE(view->ToolButtonGetSelected->isEnabled());
    EXPECT_FALSE(view->ToolButtonSendSelected->isEnabled());
    // Every route to them, and to every other command, is in DefaultSettingsPageTest.
}

namespace {

// The person's answers as scripted, but the three-button dialog is the program's real one.
class TRealCustomButtonDialog : public IUserDialogs {
public:
    // Keeps a reference to the scripted dialogs, which must outlive this object. The main window
    // is handed to the Qt dialogs.
    TRealCustomButtonDialog(IUserDialogs& scripted, QWidget* mainWindow) : scripted_(scripted)
    {
        qt_.SetMainWindow(mainWindow);
    }
    int MessageDlg(const TMessageBox& box) override { return scripted_.MessageDlg(box); }
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override
    {
        return scripted_.InputQuery(caption, prompt, value);
    }
    int CustomButtonDlg(const std::string& caption, const std::string& text, const std::string& customCaption) override
    {
        // The one call that opens a real window; it blocks until somebody closes that window, so a
        // handler has to be waiting for it beforehand.
        return qt_.CustomButtonDlg(caption, text, customCaption);
    }

private:
    IUserDialogs& scripted_;
    TQtUserDialogs qt_;
};

}  // namespace

// Synchronising a modem that has no hardware yet, while the attached modem belongs to another,
// asks with the three-button dialog; its message shows whole above the buttons.
TEST_F(ModemCommandsOnServer, TheUnknownAddressBoxShowsItsWholeMessage)
{
    TMNetwork* network = AddNorth();
    Connect(network);
    // Hilltop owns the attached hardware while Quarry has the placeholder for an unknown serial
    // number. Synchronising Quarry then meets a modem that belongs to another, which brings up the
    // dialog.
    ModemNamed(network, "Hilltop")->SetSerial("SN-NEW");
    ModemNamed(network, "Quarry")->SetSerial(TMNetwork::kUnknownSerial);
    ClickModem("Quarry");
    auto* view = form().findChild<TMModemView*>("MModemView1");
    ASSERT_NE(view, nullptr);

    TRealCustomButtonDialog shown(dialogs_, &form());
    // Installs the object above for this scope. Declared after it, the scope ends first, so the
    // program never refers to a dialog object that is gone.
    TScopedUserDialogs scope(&shown);
    QString caption, message;
    QRect label, buttons;
    int needed = 0;
    bool asked = false;
    // Set up before the click on the button, because the click does not return until the dialog is
    // closed.
    test::WhenModal<TFormCustomButtonDlg>([&](TFormCustomButtonDlg& box) {
        asked = true;
        // Lets the layout finish, since sizes read earlier would be those before the text was
        // wrapped.
        QApplication::processEvents();
        caption = box.windowTitle();
        auto* text = box.findChild<QLabel*>("Label1");
        auto* ok = box.findChild<QPushButton*>("ButtonOK");
        auto* cancel = box.findChild<QPushButton*>("ButtonCancel");
        if (!text || !ok || !cancel) {
            ADD_FAILURE() << "the dialog lacks its controls";
            // Closing the dialog also on failure matters: its event loop would otherwise go on and
            // the test would hang.
            box.reject();
            return;
        }
        message = text->text();
        // Both rectangles are converted to the dialog's coordinates, because label and button may
        // have different parents and could not be compared otherwise.
        label = QRect(text->mapTo(&box, QPoint(0, 0)), text->size());
        buttons = QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size());
        // The height the wrapped text needs at the width the label really got; a smaller label
        // would cut off lines.
        needed = text->heightForWidth(text->width());
        wyx::test::Screenshot(&box, "unknown_modem_address_box");
        cancel->click();
    });
    view->ButtonSync->click();
    // Without the dialog the rectangles stay empty and the height 0, and the comparisons would say
    // nothing.
    ASSERT_TRUE(asked) << "no three-button dialog";
    EXPECT_EQ(caption, "Unknown modem address");
    EXPECT_TRUE(message.endsWith("click the Set Address button.")) << message.toStdString();
    // The label is high enough for its wrapped lines, and the buttons stand below it.
    EXPECT_GE(label.height(), needed);
    EXPECT_LE(label.bottom(), buttons.top());
    EXPECT_EQ(ModemNamed(network, "Quarry")->GetSerial(), TMNetwork::kUnknownSerial);
}

namespace {

// The columns of the picture, between from and to, that hold anything but the background in
// the rows of an icon's label (below its picture and its selection frame, above its radius).
int LabelInkColumns(const QImage& picture, const TDPIconObject& icon, const TDrawPanel& panel, int from, int to)
{
    // The bottom right pixel serves as the background colour, so no icon or line may reach that
    // corner of the picture.
    const QRgb background = picture.pixel(picture.width() - 1, picture.height() - 1);
    const TDrawPanelSettings& s = panel.Settings();
    // Starts below everything drawn around the icon. With an icon 32 high, a distance of 4 and a
    // line width of 2 that is 16 + 4 + 4 + 2 = 26 rows below its centre; starting higher would
    // count the selection frame as label.
    const int top = icon.Pos.Y - panel.VScrollPos() + panel.IconSize().cy / 2 + s.HiLiteDistance +
                    2 * s.LineWidth_HiLite + 2;
    const int bottom = icon.Pos.Y - panel.VScrollPos() + panel.GetMaxRadius();
    int columns = 0;
    // Both limits are inclusive and are clipped to the picture, so a range that begins left of the
    // edge is simply counted from column 0.
    for (int x = std::max(0, from); x <= std::min(to, picture.width() - 1); ++x) {
        bool ink = false;
        // Stops at the first differing pixel: a column counts once, however much of it is covered.
        // The result is a width in columns, not an amount of ink.
        for (int y = std::max(0, top); y < std::min(bottom, picture.height()) && !ink; ++y)
            ink = picture.pixel(x, y) != background;
        columns += ink ? 1 : 0;
    }
    return columns;
}

}  // namespace

// The first modem of a new network, added from the attached hardware, stands near the plane's
// corner: its label is drawn whole, as wide as the same label in the middle of the plane.
TEST_F(ModemCommandsOnServer, TheFirstModemsLabelIsNotCutAtTheDesignViewsLeftEdge)
{
    Run("FileNewNetwork");
    ASSERT_EQ(system().GetNetworkCount(), 1u);
    TMNetwork* network = system().GetNetwork(0);
    Connect(network);
    // The node is looked up by the name the network received from the command, so the test does
    // not depend on how new networks are named.
    Click(Node("Design", Node(ToQString(network->GetName()))));
    dialogs_.QueueResult(kCustomButtonOk);
    Run("ModemAdd");
    ASSERT_EQ(network->GetModemCount(), 1);
    QApplication::processEvents();
    auto* view = form().findChild<TMGraphicalNetworkView*>("MGraphicalNetworkView1");
    ASSERT_NE(view, nullptr);
    TDrawPanel& panel = *view->DrawPanel1;
    TMModem* modem = network->GetModem(0);
    const TDPIconObject* icon = panel.GetIconObject(modem->ObjectId);
    ASSERT_NE(icon, nullptr);
    // An empty label would leave no ink on either side and make the comparison pointless.
    ASSERT_FALSE(icon->Label.empty());
    wyx::test::Screenshot(&form(), "design_view_first_modem_from_hardware");

    // The same label on an icon of its own in the middle of the visible window, for comparison.
    const int middleX = panel.HScrollPos() + panel.width() / 2;
    const int middleY = panel.VScrollPos() + panel.height() / 2;
    // Same label and same picture, so a difference in the counted columns can only come from the
    // position.
    panel.CreateIcon("reference", icon->Label, middleX, middleY, icon->ImageIndex);
    const TDPIconObject* reference = panel.GetIconObject("reference");
    ASSERT_NE(reference, nullptr);
    const QImage picture = panel.RenderVisibleWindow();
    // Both measurements use the same half width, which just fits on either side of the middle. For
    // the icon near the edge the range also reaches columns of the reference, so the two labels
    // have to lie in different rows.
    const int span = panel.width() / 2 - 1;
    const int x = icon->Pos.X - panel.HScrollPos();
    const int whole = LabelInkColumns(picture, *reference, panel, middleX - panel.HScrollPos() - span,
                                      middleX - panel.HScrollPos() + span);
    // Makes sure the reference was drawn at all; otherwise two missing labels would compare as
    // equal.
    ASSERT_GT(whole, 0);
    EXPECT_EQ(LabelInkColumns(picture, *icon, panel, x - span, x + span), whole) << icon->Label;
    const QRect label = panel.IconLabelRect(*icon);
    EXPECT_GE(label.left(), 0);
    // `QRect::right()` is the last column inside the rectangle, so the greatest allowed value is
    // the plane's width minus one.
    EXPECT_LE(label.right(), panel.GetBackPlaneWidth() - 1);
    // The reference has no modem behind it and is taken out again, so the panel shows what the
    // network contains.
    panel.DelIcon("reference");
}
