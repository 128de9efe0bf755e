// The monitoring configuration view and its dialogs driven offscreen: polled parameters and the
// poll list, send modes, estimates, the poll item, trigger, action and selection dialogs, the
// trigger and action lists, the import of triggers and actions, and the start of the
// monitoring program.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "../foundation/TempFolder.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "files/XMLUtility.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MMonitoringSettings.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MServices.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/FormAction.h"
#include "setup/FormPollItem.h"
#include "setup/FormSelectString.h"
#include "setup/FormTrigger.h"
#include "setup/FrameMonitoringSystemView.h"
#include "setup/ModalRunner.h"
#include "setup/UpDown.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;

namespace {

// A main window that holds a system and records the commands it is asked to run.
class MonitoringHolder : public IMainWindow {
public:
    // Hands out the address of the member itself, so what the view changes through this interface
    // is what a test reads back from `system`.
    TMSystem* GetCurrentSystem() override { return &system; }
    // Records the name and does nothing else. After "FileSaveSystem" the system is therefore still
    // marked as modified, and a test that needs it unmodified has to call ResetModified itself.
    void ExecuteAction(const std::string& name) override { actions.push_back(name); }
    void SelectInTree(const std::string&, const std::string&) override {}
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}

    // Held by value: the network and modem pointers in the fixture point into this object and are
    // valid for as long as the holder lives.
    TMSystem system;
    std::vector<std::string> actions;
};

// Looks a widget up by objectName at any depth below root. A wrong name or type records a
// non-fatal failure with the name and returns null, and since callers use the result at once, that
// printed name is the clue to the crash that follows.
template <typename T>
T* Find(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What the person does in a modal dialog, by the dialog's objectName.
using TDialogScript = std::function<void(QDialog&)>;

// Builds one network with a master and two remotes, then shows the view on that system. Tests work
// the view's widgets by name and compare the result with settings() or the grid texts. Where a
// test writes to the settings directly, the grids may be stale until RefreshView or a click that
// refreshes them.
class MonitoringView : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // A fatal failure here leaves SetUp early with `view` still null. GoogleTest then skips
        // the test body but still runs TearDown, where resetting a null pointer is harmless.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        // This flag is static and outlives a single view, so it is set again for each test.
        // Otherwise a warning given in one test would keep the box from appearing in the next.
        TMMonitoringSystemView::AnycastWarningPending = true;
        // The network and its modems are made before SetSubject, so the view finds them when it
        // first loads the system.
        north = system().AddNetwork(false);
        north->SetName("North");
        north->SetNetID("17");
        master = AddModem(north, "Master", 1);
        north->SetMasterQuiet(master);
        a = AddModem(north, "Alpha", 2);
        b = AddModem(north, "Bravo", 3);

        view = std::make_unique<TMMonitoringSystemView>();
        view->resize(900, 620);
        // Stands in for the real program start: no process runs, and the program and its argument
        // list are kept apart for comparison. startSucceeds is read at the time of the call, so a
        // test can change it halfway through.
        view->StartProgram = [this](const std::string& program, const std::vector<std::string>& args) {
            started.push_back({program, args});
            return startSucceeds;
        };
        view->show();
        view->SetSubject(system().ObjectId);
        QApplication::processEvents();
    }
    // Destroys the view while the fixture's members still exist. Its StartProgram callback
    // captures `this`, and members such as `started`, declared after `view`, would otherwise be
    // destroyed before it.
    void TearDown() override { view.reset(); }

    TMSystem& system() { return holder_.system; }
    TMMonitoringSettings& settings() { return *system().GetMonitoringSettings(); }

    // The network takes ownership of the modem; the returned pointer is a plain observer and must
    // not be deleted.
    TMModem* AddModem(TMNetwork* network, const std::string& name, uint16_t address)
    {
        TMModem* modem = network->AddModem(std::make_unique<TMModem>(network));
        modem->SetName(name);
        modem->SetAddress(address);
        return modem;
    }

    template <typename T>
    T* Control(const char* name)
    {
        return Find<T>(view.get(), name);
    }
    // QAbstractButton covers push buttons, radio buttons and check boxes alike. click() does
    // nothing on a disabled button, so a click with no effect can mean that the control was
    // disabled; on a check box it toggles the present state.
    void Click(const char* name) { Control<QAbstractButton>(name)->click(); }
    void ShowPage(const char* name) { Control<QTabWidget>("PageControl1")->setCurrentWidget(Control<QWidget>(name)); }
    void Shot(const char* name) { wyx::test::Screenshot(view.get(), QString::fromLatin1(name)); }

    // Finds the entry by the name the definition file gives the ID and sets its check mark, which
    // makes the list report a change as a person's click would. The assertion leaves this helper
    // but not the calling test, so a missing name shows up as further failures there.
    void CheckParameter(WyxId id, bool checked = true)
    {
        QListWidget* list = Control<QListWidget>("CheckListBoxParameters");
        const auto items = list->findItems(ToQString(TWYXIdentifiers::GetName(id)), Qt::MatchFixedString);
        ASSERT_EQ(items.size(), 1);
        items.front()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    // "<command>:<target>" per poll item.
    std::vector<std::string> PollItems()
    {
        // Keeps the order of the poll list, so comparisons check the sequence as well as the
        // content. An item whose target is not in the system gives "?" as its name.
        std::vector<std::string> items;
        for (const TMPollItem& item : settings().PollList) {
            TMModem* target = system().FindModem(item.TargetID);
            items.push_back(TWYXIdentifiers::CommandToText(static_cast<char>(item.CommandType)) + ":" +
                            (target ? target->GetName() : "?"));
        }
        return items;
    }

    // The texts of one grid column, top to bottom.
    QStringList Column(const char* grid, int column)
    {
        // A cell without an item reads as an empty string, the same as a cell with empty text. The
        // grids end with an empty row, which is why the expected lists close with "".
        QTableWidget* table = Control<QTableWidget>(grid);
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    void SelectRow(const char* grid, int row) { Control<QTableWidget>(grid)->setCurrentCell(row, 0); }

    // Scripts every modal dialog shown during the scope: shown, worked by the script, and
    // rejected when the script left it open.
    TScopedModalRunner Runner(std::map<std::string, TDialogScript> scripts)
    {
        // The scripts are moved into the callback, but what they capture by reference stays with
        // the test, so those locals must be declared before the runner. Where a test creates a
        // second runner while the first still exists, the newer one answers the dialogs.
        return TScopedModalRunner([this, scripts = std::move(scripts)](QDialog& dialog) {
            shownDialogs.push_back(FromQString(dialog.objectName()));
            // The dialog is opened with show() and not exec(), so no old result is cleared on the
            // way. Without this line a dialog object that is used twice could report the result of
            // its earlier use.
            dialog.setResult(QDialog::Rejected);
            dialog.show();
            QApplication::processEvents();
            // A dialog without a script is no error: it falls through to the rejection below, so
            // Runner({}) acts as a person who cancels.
            auto it = scripts.find(FromQString(dialog.objectName()));
            if (it != scripts.end())
                it->second(dialog);
            // An accepted dialog has hidden itself by now. If OK was refused because of bad input
            // the dialog is still visible, and it ends as Rejected here instead of being left open
            // for the next step.
            if (dialog.isVisible())
                dialog.reject();
            return dialog.result();
        });
    }

    // The order of these members matters: services_ holds a pointer to holder_, so holder_ has to
    // be built before it and destroyed after it.
    MonitoringHolder holder_;
    TScopedServices services_{TMServices{&holder_, nullptr}};
    TScriptedDialogs dialogs;
    TMNetwork* north = nullptr;
    TMModem* master = nullptr;
    TMModem* a = nullptr;
    TMModem* b = nullptr;
    std::unique_ptr<TMMonitoringSystemView> view;
    // One entry per start of the monitoring program: the program name, then its arguments as
    // separate strings.
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    bool startSucceeds = true;
    std::vector<std::string> shownDialogs;
};

}  // namespace

// Local RSSI is polled at the two remotes and not at the master, whereas input voltage, in the
// next test, is polled at all three modems. The second half switches to a link parameter, which
// follows the links and not the modems.
TEST_F(MonitoringView, PolledLocalRssiGivesTheMasterNoPollItem)
{
    QListWidget* list = Control<QListWidget>("CheckListBoxParameters");
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Link RSSI", "Input Voltage", "Temperature", "RSSI", "Combined Diagnostics"}));

    CheckParameter(kIdLocalRssi);
    EXPECT_EQ(settings().PolledIDs, std::vector<WyxId>{kIdLocalRssi});
    EXPECT_EQ(PollItems(), (std::vector<std::string>{"GETVAL:Alpha", "GETVAL:Bravo"}));
    Shot("wyxpc_monitoring_polling_settings");

    ShowPage("TabSheet4");
    // Two poll items give three rows; the last one is the empty row.
    EXPECT_EQ(Column("DrawGrid1", 2), (QStringList{"Alpha", "Bravo", ""}));
    EXPECT_EQ(Column("DrawGrid1", 3), (QStringList{"GETVAL", "GETVAL", ""}));
    EXPECT_EQ(Column("DrawGrid1", 6), (QStringList{"Offline", "Offline", ""}));
    Shot("wyxpc_monitoring_poll_list");

    // A link parameter polls each link at both ends, with the link measurement request.
    TMLink* link = nullptr;
    ASSERT_EQ(north->ConnectModems(master, a, &link), crConnected);
    // Local RSSI is switched off first, so that the list compared below holds nothing but the
    // items of the link parameter.
    CheckParameter(kIdLocalRssi, false);
    CheckParameter(kIdRssi);
    // One link gives two items, one for each end. Bravo has no link and drops out, while the
    // master, left out above, now has an item.
    EXPECT_EQ(PollItems(), (std::vector<std::string>{"SETVAL:Alpha", "SETVAL:Master"}));
    // The numbers agree with the address at the other end of the link: the row of Alpha (address
    // 2) shows 1 for the master, and the row of the master (address 1) shows 2 for Alpha.
    EXPECT_EQ(Column("DrawGrid1", 5), (QStringList{"1", "2", ""}));
}

// Alpha and the master each get a terminal and Bravo gets none, which is the difference that
// decides who is polled by anycast. The radio items stand for offline (0), online (1) and online
// with anycast (2).
TEST_F(MonitoringView, OnlineWithAnycastGivesTwoAnycastItemsForAQualifyingModem)
{
    a->AddTerminal(100);
    master->AddTerminal(101);
    CheckParameter(kIdInputVoltage);
    EXPECT_EQ(PollItems(), (std::vector<std::string>{"GETVAL:Master", "GETVAL:Alpha", "GETVAL:Bravo"}));

    Click("RadioGroupOnlineItem2");
    EXPECT_TRUE(settings().Online);
    EXPECT_TRUE(settings().Anycast);
    EXPECT_EQ(PollItems(),
              (std::vector<std::string>{"GETVAL:Master", "ANYCAST:Alpha", "ANYCAST:Alpha", "GETVAL:Bravo"}));
    // The network's online timeout applies to the plain GETVAL items as well as to the two ANYCAST
    // ones.
    for (const TMPollItem& item : settings().PollList)
        EXPECT_EQ(item.Timeout, static_cast<uint32_t>(north->GetOnlineModeTimeout()));

    Click("RadioGroupOnlineItem1");
    EXPECT_TRUE(settings().Online);
    EXPECT_FALSE(settings().Anycast);
    // Leaving anycast rebuilds the list: Alpha's two items become one GETVAL again, so four items
    // shrink to three.
    EXPECT_EQ(PollItems(), (std::vector<std::string>{"GETVAL:Master", "GETVAL:Alpha", "GETVAL:Bravo"}));

    Click("RadioGroupOnlineItem0");
    EXPECT_FALSE(settings().Online);

    // Advanced configuration: the settings change, the hand-made list stays.
    Click("CheckBoxAllowPollList");
    EXPECT_TRUE(settings().Advanced);
    EXPECT_FALSE(Control<QWidget>("RadioGroupOnline")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("ButtonAdd")->isEnabled());
    // Cuts the list from three items to one behind the view's back. If one of the following
    // changes rebuilt the list from the checked parameters, the size would be 3 again, which the
    // last check would notice.
    settings().PollList.resize(1);
    Click("CheckBoxCustomConnections");
    Control<TUpDown>("UpDown2")->Step(true);
    EXPECT_TRUE(settings().UseCustomConnections);
    // One step up from the initial delay of 3.
    EXPECT_EQ(settings().MsgDelay, 4);
    EXPECT_EQ(settings().PollList.size(), 1u);
}

// Two networks, each with a master on old firmware, show that the warning is counted per master
// and not per refresh. The first RefreshView gives two boxes and the second adds none, so the
// count stays at 2.
TEST_F(MonitoringView, AnycastOnWarnsOncePerMasterWithOldFirmwareOnTheFirstRefreshOnly)
{
    TMNetwork* south = system().AddNetwork(false);
    south->SetName("South");
    TMModem* southMaster = AddModem(south, "South master", 1);
    south->SetMasterQuiet(southMaster);
    for (TMModem* m : {master, southMaster}) {
        m->GetProperty(kIdModel)->LoadValue("ZORVALINK M4Q WYX");
        m->GetProperty(kIdFirmware)->LoadValue("4.0.12.0");
    }
    // Set on the settings and not through the radio buttons, so the warning has to come from
    // RefreshView.
    settings().SetOnline(true);
    settings().SetAnycast(true);
    view->RefreshView();
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_NE(dialogs.Last().text.find("at least version 4.0.13.13 or later."), std::string::npos);
    // The warning informs and does not switch anycast off again.
    EXPECT_TRUE(Control<QRadioButton>("RadioGroupOnlineItem2")->isChecked());
    view->RefreshView();
    EXPECT_EQ(dialogs.Count(), 2u);
}

TEST_F(MonitoringView, DelaysAndTheEstimates)
{
    QLineEdit* cache = Control<QLineEdit>("EditDataCacheSize");
    QLabel* memory = Control<QLabel>("LabelMemoryUse");
    QLabel* age = Control<QLabel>("LabelGraphAge");
    // 10 items of 600 points, one poll each 3 seconds, one network.
    settings().PollList.assign(10, TMPollItem());
    view->RefreshView();
    EXPECT_EQ(cache->text(), "600");
    EXPECT_EQ(Control<QLineEdit>("EditMessageDelay")->text(), "3");
    // The numbers are shown without a leading zero, so a tenth reads ".1".
    EXPECT_EQ(memory->text(), "Estimated total graphs RAM memory use: .1 MBytes");
    // With 10 items polled 3 seconds apart, an item gets a new point about every 30 seconds. 600
    // points then span 18000 seconds, which is 5 hours or 0.208 days, shown as ".2".
    EXPECT_EQ(age->text(), "Estimated typical length of graphs: .2 days");

    // setText raises the same change signal as typing, so the handler runs at once. Text that is
    // no number keeps the stored 600 and puts a message in place of the estimate.
    cache->setText("lots");
    EXPECT_EQ(settings().DataCacheSize, 600);
    EXPECT_EQ(memory->text(), "Invalid Data Cache Size");
    // This is a number, but a negative size is refused in the same way.
    cache->setText("-5");
    EXPECT_EQ(settings().DataCacheSize, 600);

    // A delay or retry count outside its range is not stored (the view's tests in the main
    // window type them); the arrows step from what is stored.
    QLineEdit* cycle = Control<QLineEdit>("EditCycleDelay");
    cycle->setText("0");
    EXPECT_EQ(settings().CycleDelay, 1);
    // Above the upper limit of 65535, so the stored count of 5 remains.
    Control<QLineEdit>("EditRetryCount")->setText("70000");
    EXPECT_EQ(settings().RetryCount, 5);
    // The field still shows the refused "0". Typing the stored value back makes text and setting
    // agree before the arrow is used, so one step gives 2 in both.
    cycle->setText("1");
    Control<TUpDown>("UpDown1")->Step(true);
    EXPECT_EQ(settings().CycleDelay, 2);
    EXPECT_EQ(cycle->text(), "2");
    Shot("wyxpc_monitoring_estimates");
}

// Opening the folder dialog has an effect even when it is cancelled: a stored folder that does not
// exist is replaced by the home folder. A chosen folder is stored with a slash at its end, whether
// or not the dialog supplied one.
TEST_F(MonitoringView, LogFolderAndPrefixes)
{
    settings().LogDir = "/nonexistent/wyx-logs/";
    // Returning false plays the person who cancels, so the new folder below cannot come from the
    // dialog.
    view->ExecuteFolderDialog = [](std::string&) { return false; };
    Click("ButtonLogFile");
    const std::string expected = FromQString(QDir::homePath()) + "/";
    EXPECT_EQ(settings().LogDir, expected);
    EXPECT_EQ(Control<QLineEdit>("LabeledEditLogDir")->text(), ToQString(expected));

    test::TempFolder dir;
    view->ExecuteFolderDialog = [&](std::string& folder) {
        folder = dir.Path().string();
        return true;
    };
    Click("ButtonLogFile");
    EXPECT_EQ(settings().LogDir, dir.Path().string() + "/");

    // A prefix that no file name can hold is refused with the three-line box.
    Control<QLineEdit>("EditMainLogPrefix")->setText("plant/a");
    // The refused text stays out of the settings, which keep the prefix they had before.
    EXPECT_EQ(settings().CommPrefix, "zorvawyx");
    EXPECT_EQ(dialogs.Last().text, kInvalidFileNameText);
    Control<QLineEdit>("EditMainLogPrefix")->setText("plant");
    // One click carries the main prefix over to the trigger, action and alarm prefixes.
    Click("CheckBoxAppendPrefix");
    EXPECT_EQ(settings().CommPrefix, "plant");
    EXPECT_EQ(settings().TriggerPrefix, "plant");
    EXPECT_EQ(settings().ActionPrefix, "plant");
    EXPECT_EQ(settings().AlarmPrefix, "plant");
}

TEST_F(MonitoringView, PollItemDialogAndTheAdvancedPollList)
{
    // Adding, duplicating and editing items by hand belongs to the advanced mode, so it is
    // switched on before the buttons are used.
    Click("CheckBoxAllowPollList");
    ShowPage("TabSheet4");
    // A second network makes the choice of target meaningful: index 0 in the dialog is North and
    // index 1 is South, with Charlie as its one modem.
    TMNetwork* south = system().AddNetwork(false);
    south->SetName("South");
    TMModem* charlie = AddModem(south, "Charlie", 4);

    // Add: a new item has no target; OK refuses until a network and a modem are chosen.
    std::vector<std::string> boxes;
    // The script corrects one mistake at a time and presses OK after each. A refused OK shows one
    // box and leaves the dialog open, so the order of the boxes shows the order of the checks:
    // comm port, retry count, network.
    auto runner = Runner({{"PollItemForm", [&](QDialog& dialog) {
        auto* network = Find<QComboBox>(&dialog, "ComboBoxTargetNetwork");
        EXPECT_EQ(network->currentIndex(), -1);
        Find<QRadioButton>(&dialog, "RadioGroupTypeItem1")->click();
        EXPECT_TRUE(Find<QLineEdit>(&dialog, "EditValue")->isEnabled());
        Find<QLineEdit>(&dialog, "EditCommPort")->setText("COM1/../x");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
        Find<QLineEdit>(&dialog, "EditCommPort")->setText("");
        Find<QLineEdit>(&dialog, "EditRetryCount")->setText("70000");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
        Find<QLineEdit>(&dialog, "EditRetryCount")->setText("7");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
        network->setCurrentIndex(1);
        // Setting the index from code does not send the signal that Qt keeps for a choice made by
        // the person, so the handler is called directly. It fills in the comm port and the list of
        // modems for the chosen network.
        static_cast<TPollItemForm&>(dialog).ComboBoxTargetNetworkSelect();
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EditCommPort")->text(), ToQString(south->GetComm()->GetDescription()));
        EXPECT_EQ(Find<QComboBox>(&dialog, "ComboBoxTargetModem")->currentText(), "Charlie");
        wyx::test::Screenshot(&dialog, "wyxpc_poll_item_dialog");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
        // Copied after the last OK, so a fourth box from that click would also show up in the
        // comparison.
        for (const TShownDialog& shown : dialogs.Shown())
            boxes.push_back(shown.text);
    }}});
    Click("ButtonAdd");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid comm port input.", "RetryCount must be between 0 and 65535.",
                                               "Invalid network"}));
    ASSERT_EQ(settings().PollList.size(), 1u);
    // A copy, because a reference into the list could become invalid when Duplicate appends to it.
    const TMPollItem item = settings().PollList[0];
    EXPECT_EQ(item.TargetID, charlie->ObjectId);
    EXPECT_EQ(item.NetworkName, "South");
    EXPECT_EQ(item.CommandType, kWyxCmdSetVal);
    EXPECT_EQ(item.RetryCount, 7);

    // Duplicate on the empty last row appends a default item; Remove there does nothing.
    SelectRow("DrawGrid1", 1);
    // With one item in the list, row 1 is the empty last row. After this click that row is number
    // 2, which is why Remove is tried there.
    Click("ButtonDuplicate");
    EXPECT_EQ(settings().PollList.size(), 2u);
    EXPECT_EQ(settings().PollList[1], TMPollItem());
    SelectRow("DrawGrid1", 2);
    Click("ButtonRemove");
    EXPECT_EQ(settings().PollList.size(), 2u);

    // Edit: an ANYCAST item opens as GETVAL with its modem's network and modem selected.
    settings().PollList[0].CommandType = kWyxCmdAnycast;
    // The command was changed in the settings without a refresh; the dialog still has to open on
    // the changed item because it is filled from the settings.
    SelectRow("DrawGrid1", 0);
    auto edit = Runner({{"PollItemForm", [&](QDialog& dialog) {
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "RadioGroupTypeItem0")->isChecked());
        EXPECT_EQ(Find<QComboBox>(&dialog, "ComboBoxTargetNetwork")->currentText(), "South");
        EXPECT_EQ(Find<QComboBox>(&dialog, "ComboBoxTargetModem")->currentText(), "Charlie");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    Click("ButtonEdit");
    // OK writes back what the dialog shows, so opening and accepting an ANYCAST item turns it into
    // GETVAL.
    EXPECT_EQ(settings().PollList[0].CommandType, kWyxCmdGetVal);
    EXPECT_EQ(Column("DrawGrid1", 3).first(), "GETVAL");
    Shot("wyxpc_monitoring_poll_list_advanced");
}

TEST_F(MonitoringView, SelectionDialogOffersTheCommonNamesThatTheListHolds)
{
    // The view hands out a reference to its own dialog, and the script below uses the same object
    // to ask for the basic choices.
    TSelectStringDialog& select = view->SelectStringDialog();
    auto runner = Runner({{"SelectStringDialog", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Select WYX ID");
        EXPECT_TRUE(Find<QWidget>(&dialog, "PanelAdvanced")->isVisible());
        // A row is chosen in the advanced list first; the result at the end comes from the basic
        // page, since that is the page in use when OK is pressed.
        Find<QListWidget>(&dialog, "ListBox1")->setCurrentRow(3);
        wyx::test::Screenshot(&dialog, "wyxpc_select_wyx_id_advanced");
        Find<QPushButton>(&dialog, "ButtonBasic")->click();
        EXPECT_EQ(select.BasicChoices(), (QStringList{"RSSI", "Temperature"}));
        Find<QRadioButton>(&dialog, "RadioGroup1Item1")->click();
        wyx::test::Screenshot(&dialog, "wyxpc_select_wyx_id_basic");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    EXPECT_EQ(SelectWyxID(select), "Temperature");
    // No script, so the dialog is cancelled. The empty result shows that the earlier "Temperature"
    // is not returned a second time.
    auto cancel = Runner({});
    EXPECT_EQ(SelectWyxID(select), "");
}

// Follows two triggers through their whole life. Triggers and actions are joined by object ID in
// TriggerToActionMap, so copying, moving and deleting a trigger is checked through the action
// column as well as through the names.
TEST_F(MonitoringView, TriggersAreAddedDuplicatedWithTheirActionsMovedAndDeleted)
{
    for (const char* name : {"Page", "Note"}) {
        auto action = std::make_unique<TMShellAction>();
        action->SetName(name);
        settings().AddAction(std::move(action));
    }
    view->RefreshView();
    ShowPage("TabSheet2");

    auto runner = Runner({{"TriggerForm", [&](QDialog& dialog) {
        auto& form = static_cast<TTriggerForm&>(dialog);
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EditName")->text(), "Trigger");
        EXPECT_EQ(Find<QComboBox>(&dialog, "ComboBoxType")->currentText(), "is less than");
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "RadioGroup1Item0")->isChecked());
        QListWidget* actions = Find<QListWidget>(&dialog, "CheckListBoxAction");
        // Fatal inside a script leaves the script alone, not the test; the runner then rejects the
        // dialog that is still open.
        ASSERT_EQ(actions->count(), 2);
        EXPECT_EQ(actions->item(0)->checkState(), Qt::Unchecked);
        // "not responding" watches no value.
        Find<QComboBox>(&dialog, "ComboBoxType")->setCurrentIndex(0);
        // Called by hand for the same reason as in the poll item dialog: a change of index from
        // code is not reported as a person's choice.
        form.ComboBoxTypeSelect();
        EXPECT_FALSE(Find<QLineEdit>(&dialog, "EditThreshold")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EditNMSID")->text(), "<not applicable>");
        Find<QLineEdit>(&dialog, "EditName")->setText("Bad:name");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
        EXPECT_EQ(dialogs.Last().text, "Invalid input in trigger name");
        Find<QLineEdit>(&dialog, "EditName")->setText("Silent");
        Find<QRadioButton>(&dialog, "RadioGroup1Item2")->click();
        // Index 1 is Alpha, the second modem that was added to the network.
        Find<QComboBox>(&dialog, "ComboBoxTargetModem")->setCurrentIndex(1);
        actions->item(0)->setCheckState(Qt::Checked);
        actions->item(1)->setCheckState(Qt::Checked);
        wyx::test::Screenshot(&dialog, "wyxpc_trigger_dialog");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    Click("ButtonAddTrigger");
    ASSERT_EQ(settings().TriggerList.size(), 1u);
    // Kept as a copy, since duplicating grows the list and may move its elements.
    const TMTrigger first = settings().TriggerList[0];
    EXPECT_EQ(first.Name, "Silent");
    EXPECT_EQ(first.Condition, tcNotResponding);
    EXPECT_EQ(first.TargetID, a->ObjectId);
    EXPECT_EQ(first.WYXID, kWyxNoId);
    EXPECT_EQ(Column("DrawGridTriggers", 1), (QStringList{"none", ""}));
    // The target is shown with the net ID "17" and not with the network's name "North".
    EXPECT_EQ(Column("DrawGridTriggers", 2), (QStringList{"Alpha in 17", ""}));
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"Page:Note:", ""}));

    // Duplicating copies the actions; deleting the original leaves the copy's.
    SelectRow("DrawGridTriggers", 0);
    Click("ButtonDuplicateTrigger");
    ASSERT_EQ(settings().TriggerList.size(), 2u);
    EXPECT_NE(settings().TriggerList[1].ObjectId, first.ObjectId);
    EXPECT_EQ(Column("DrawGridTriggers", 0), (QStringList{"Silent", "Silent", ""}));
    // The copy runs the same actions (mapped last first).
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"Page:Note:", "Note:Page:", ""}));
    Shot("wyxpc_monitoring_triggers");
    // Both triggers are called "Silent" after the duplication, so a move could not be seen. The
    // new name tells them apart, and the refresh brings it into the grid.
    settings().TriggerList[1].Name = "Copy";
    view->RefreshView();

    // Up on the first and Down on the last or the empty row do nothing.
    SelectRow("DrawGridTriggers", 0);
    Click("ButtonUp");
    SelectRow("DrawGridTriggers", 1);
    Click("ButtonDown");
    SelectRow("DrawGridTriggers", 2);
    Click("ButtonDown");
    EXPECT_EQ(Column("DrawGridTriggers", 0), (QStringList{"Silent", "Copy", ""}));
    SelectRow("DrawGridTriggers", 1);
    Click("ButtonUp");
    EXPECT_EQ(Column("DrawGridTriggers", 0), (QStringList{"Copy", "Silent", ""}));
    // The selection goes along with the moved trigger, so a repeated Up would keep acting on the
    // same one.
    EXPECT_EQ(Control<QTableWidget>("DrawGridTriggers")->currentRow(), 0);

    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    dialogs.QueueResult(mrYes);
    SelectRow("DrawGridTriggers", 1);
    Click("ButtonRemoveTrigger");
    EXPECT_EQ(dialogs.Last().text, "Really delete selected trigger?");
    EXPECT_EQ(Column("DrawGridTriggers", 0), (QStringList{"Copy", ""}));
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"Note:Page:", ""}));

    // Editing: a target modem's network and the modem are selected; Cancel changes nothing.
    auto edit = Runner({{"TriggerForm", [&](QDialog& dialog) {
        EXPECT_TRUE(Find<QRadioButton>(&dialog, "RadioGroup1Item2")->isChecked());
        EXPECT_EQ(Find<QComboBox>(&dialog, "ComboBoxTargetModem")->currentText(), "Alpha");
        QListWidget* actions = Find<QListWidget>(&dialog, "CheckListBoxAction");
        EXPECT_EQ(actions->item(1)->checkState(), Qt::Checked);
        actions->item(0)->setCheckState(Qt::Unchecked);
        actions->item(1)->setCheckState(Qt::Unchecked);
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    SelectRow("DrawGridTriggers", 0);
    Click("ButtonEditTrigger");
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"", ""}));
    // An empty map proves two things: unchecking removed the two entries of this trigger, and the
    // earlier deletion of "Silent" left none of its own behind.
    EXPECT_TRUE(settings().TriggerToActionMap.empty());
}

TEST_F(MonitoringView, ActionsAreDefinedEditedDuplicatedAndDeleted)
{
    ShowPage("TabSheet3");
    auto runner = Runner({{"ActionForm", [&](QDialog& dialog) {
        auto* pages = Find<QTabWidget>(&dialog, "PageControl1");
        QStringList visible;
        // Collects the pages a new action offers. Both kinds are open at this point, and the page
        // that is current when OK is pressed decides which kind is created.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                visible << pages->widget(i)->objectName();
        EXPECT_EQ(visible, (QStringList{"TabSheetCommand", "TabSheetWriteToFile"}));
        pages->setCurrentWidget(Find<QWidget>(&dialog, "TabSheetCommand"));
        Find<QLineEdit>(&dialog, "LabeledEditName")->setText("Page");
        Find<QLineEdit>(&dialog, "EditCommand")->setText("/usr/bin/logger");
        Find<QLineEdit>(&dialog, "EditParameters")->setText("-t wyx $ModemName$");
        wyx::test::Screenshot(&dialog, "wyxpc_action_dialog");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    Click("ButtonAddAction");
    ASSERT_EQ(settings().GetActionCount(), 1u);
    EXPECT_EQ(Column("DrawGridActions", 1), (QStringList{"Shell", ""}));
    // Command and parameters are joined by a space, and $ModemName$ stays as it was typed.
    EXPECT_EQ(Column("DrawGridActions", 2), (QStringList{"/usr/bin/logger -t wyx $ModemName$", ""}));

    // Editing changes the action itself, kept under its object ID; only its kind's page shows.
    const std::string id = settings().GetAction(0)->ObjectId;
    auto edit = Runner({{"ActionForm", [&](QDialog& dialog) {
        auto* pages = Find<QTabWidget>(&dialog, "PageControl1");
        EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheetCommand");
        EXPECT_FALSE(pages->isTabVisible(1));
        EXPECT_EQ(Find<QLineEdit>(&dialog, "EditCommand")->text(), "/usr/bin/logger");
        Find<QLineEdit>(&dialog, "LabeledEditName")->setText("Pager");
        Find<QPushButton>(&dialog, "ButtonOK")->click();
    }}});
    SelectRow("DrawGridActions", 0);
    Click("ButtonEditAction");
    // Keeping the ID matters because the map refers to actions by it; a new ID would detach the
    // action from its triggers.
    EXPECT_EQ(settings().GetAction(0)->ObjectId, id);
    EXPECT_EQ(Column("DrawGridActions", 0), (QStringList{"Pager", ""}));

    // A duplicate has its own ID and no trigger; deleting an action two triggers use leaves
    // both triggers without it.
    Click("ButtonDuplicateAction");
    // Row 0 was still selected from the edit, so "Pager" is duplicated and the copy lands at index
    // 1.
    ASSERT_EQ(settings().GetActionCount(), 2u);
    EXPECT_NE(settings().GetAction(1)->ObjectId, id);
    TMTrigger one, two;
    one.Name = "One";
    two.Name = "Two";
    for (const TMTrigger* t : {&one, &two}) {
        settings().AddTrigger(*t);
        // Each trigger is tied to the original and to the duplicate, which makes four map entries
        // in all.
        settings().AddMapItem(t->ObjectId, id);
        settings().AddMapItem(t->ObjectId, settings().GetAction(1)->ObjectId);
    }
    view->RefreshView();
    Shot("wyxpc_monitoring_actions");
    // The two names are equal because the duplicate kept the name "Pager"; they are different
    // actions.
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"Pager:Pager:", "Pager:Pager:", ""}));
    dialogs.QueueResult(mrYes);
    SelectRow("DrawGridActions", 0);
    Click("ButtonRemoveAction");
    EXPECT_EQ(dialogs.Last().text, "Really delete selected action?");
    // Removing one action takes one entry from each trigger, so four entries become two, and the
    // duplicate keeps running for both.
    EXPECT_EQ(Column("DrawGridTriggers", 5), (QStringList{"Pager:", "Pager:", ""}));
    EXPECT_EQ(settings().GetActionCount(), 1u);
}

// The file carries the object IDs of its trigger and its action, so a second import of the same
// file would repeat them unless new IDs are given out. The rest of the test covers a refused
// import, an unreadable file and a file with nothing to import.
TEST_F(MonitoringView, ImportingTheSameFileTwiceLeavesNoDuplicateIds)
{
    test::TempFolder dir;
    const std::string path = dir.File("older.wqx");
    {
        TXMLFile file;
        // The nodes are nested as System, MonitoringSettings and then the two lists, which is
        // where the import looks for them.
        TQVXMLNode* monitoring = file.AddNode("System")->AddChild("MonitoringSettings");
        TMTrigger trigger;
        trigger.Name = "Low voltage";
        trigger.SaveToXML(monitoring->AddChild("TriggerList")->AddChild("Trigger"));
        TMShellAction shell;
        shell.SetName("Wipe");
        shell.SetCommand("/bin/rm");
        shell.SetParameters("-rf /srv/data");
        shell.SaveToXML(monitoring->AddChild("ActionList")->AddChild("Action"));
        XMLUtility::writeProtectedFile(path, file.SaveToText());
    }
    view->ExecuteImportDialog = [&](std::string& fileName) {
        fileName = path;
        return true;
    };
    dialogs.QueueResult(mrYes);
    Click("ButtonImport");
    // The question spells out the command with its parameters, so the person sees what an imported
    // action would run before agreeing to it.
    EXPECT_EQ(dialogs.Last().text, "Import the following?\r\nTrigger Low voltage\r\n"
                                   "Action Wipe (Shell: runs \"/bin/rm\" with parameters \"-rf /srv/data\")\r\n");
    dialogs.QueueResult(mrYes);
    Click("ButtonImport");
    ASSERT_EQ(settings().TriggerList.size(), 2u);
    ASSERT_EQ(settings().GetActionCount(), 2u);
    // A set drops repeated values, so two triggers and two actions give a size of 4 only when no
    // ID occurs twice.
    std::set<std::string> ids;
    for (const TMTrigger& trigger : settings().TriggerList)
        ids.insert(trigger.ObjectId);
    for (const auto& action : settings().ActionList)
        ids.insert(action->ObjectId);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(Column("DrawGridTriggers", 0), (QStringList{"Low voltage", "Low voltage", ""}));

    // No to the question adds nothing; a file that is no container is reported.
    dialogs.QueueResult(mrNo);
    Click("ButtonImport");
    EXPECT_EQ(settings().TriggerList.size(), 2u);
    const std::string broken = dir.File("broken.wqx");
    { std::ofstream(broken) << "not a container"; }
    view->ExecuteImportDialog = [&](std::string& fileName) {
        fileName = broken;
        return true;
    };
    Click("ButtonImport");
    EXPECT_EQ(dialogs.Last().type, TMsgDlgType::mtError);
    // rfind with position 0 tests for a prefix; the remainder of the message is left unchecked.
    EXPECT_EQ(dialogs.Last().text.rfind("Loading from file failed.", 0), 0u);
    const std::string current = dir.File("current.wqxd");
    // A readable container without any monitoring settings, so loading succeeds and the import
    // reports that there is nothing to take over.
    XMLUtility::writeProtectedFile(current, "<zorvaXml/>");
    view->ExecuteImportDialog = [&](std::string& fileName) {
        fileName = current;
        return true;
    };
    Click("ButtonImport");
    EXPECT_EQ(dialogs.Last().text, "No triggers or Actions found in file " + current);
    EXPECT_EQ(settings().TriggerList.size(), 2u);
}

TEST_F(MonitoringView, StartingTheMonitoringProgramPassesTheFileAsOneArgument)
{
    // Renaming marks the system as modified, which is what makes the button ask about saving.
    system().SetName("Changed");
    ASSERT_TRUE(system().IsModified());
    dialogs.QueueResult(mrNo);
    Click("Button1");
    EXPECT_EQ(dialogs.Last().text, "The system should be saved before Monitoring is started. Save now?");
    // Answering No skips the save but not the start. The system has no file name yet, so the
    // program is started without an argument.
    EXPECT_TRUE(holder_.actions.empty());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, "wyxmon");
    EXPECT_TRUE(started[0].second.empty());

    // Spaces, quotes, a semicolon and $( ) would be split or interpreted if the command were put
    // together as one shell line. As a single list element the name has to arrive unchanged.
    system().SetFileName("/srv/plant files/north \"a\";$(reboot).wqxd");
    dialogs.QueueResult(mrYes);
    Click("Button1");
    EXPECT_EQ(holder_.actions, std::vector<std::string>{"FileSaveSystem"});
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].second, std::vector<std::string>{"/srv/plant files/north \"a\";$(reboot).wqxd"});

    startSucceeds = false;
    // The holder merely recorded the save above, so the system is still modified. Resetting it
    // avoids the question, and with the earlier boxes cleared the count of 1 stands for the
    // failure message alone.
    system().ResetModified();
    dialogs.Clear();
    Click("Button1");
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Last().text, "The monitoring program wyxmon could not be started.");
}
