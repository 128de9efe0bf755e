// The modem page: rows and their order, the "View" menu, clicks and in-place editing, masked
// keys, the basic settings tab, and Send Selected and Change Address end to end against the
// real wyxserial serving the simulated modem network.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "SerialServerFixture.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MServices.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "operations/ModemCommands.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "setup/FrameModemView.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
namespace fs = std::filesystem;

namespace {

// Drives one shown modem page against a small system held in memory, and checks the grid, the
// stored property values and the texts of the dialogs it raised. The base fixture gives the modem
// its values, installs the services and the subject finder, and then hands the page the modem's
// object ID. Dialogs are scripted: an answer is queued before the click that will ask for it, and
// answers are used in the order queued. The second fixture adds a simulated modem and a running
// server, so that its tests can compare what the modem holds, what the model holds and what the
// user was told.
constexpr const char* kSerial = "SN-MV-1";
const WyxId kIdNetworkIdValue = kIdNetworkId;
const WyxId kIdSupplyVoltage = 0x1021;
// The dotted form splits the ID after its top four bits: 0x5 gives 5 and 0x105 gives 261.
const WyxId kIdChannelSpacing = 0x5105;  // 5.261, a maintenance setting

// Stands in for the main window. It hands out its own system by address, so it has to outlive
// whatever keeps that pointer; action names are recorded instead of being carried out.
class Holder : public IMainWindow {
public:
    TMSystem* GetCurrentSystem() override { return &system; }
    void ExecuteAction(const std::string& name) override { actions.push_back(name); }
    void SelectInTree(const std::string&, const std::string&) override {}
    ITerminalAddressDialog* GetTerminalAddressDialog() override { return nullptr; }
    void ShowModemViewFirstPage() override {}
    void SelectModemInDesignView(const std::string&) override {}

    TMSystem system;
    std::vector<std::string> actions;
};

class ModemView : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // Loaded before the network and the modem are created. A fatal failure here also keeps the
        // test body from running, so no test goes on without the definitions.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        network_ = holder_.system.AddNetwork(false);
        modem_ = network_->CreateModem(false);
        modem_->SetName("North");
        modem_->SetAddress(1);
        modem_->SetSerial(kSerial);
        for (auto [id, value] : std::initializer_list<std::pair<WyxId, const char*>>{
                 {kIdModemName, "North"}, {kIdNetworkIdValue, "ZorvaNet"}, {kIdFrequency, "458000000"},
                 {kIdSupplyVoltage, "124"}, {kIdChannelSpacing, "12500"}, {kIdFirmware, "1.0.0.0"}}) {
            // Stores the value as one that came from the modem, which also counts as one
            // reception; the count of 2 in the Get Selected test builds on this.
            modem_->GetProperty(id)->SetReceivedValue(value);
        }
        view_.resize(900, 600);
        // A child widget reports isVisible() only while its window is shown, so the checks on the
        // editor and the buttons depend on this call.
        view_.show();
        view_.SetSubject(modem_->ObjectId);
    }

    // The row of the grid that shows the ID; 0 when none does.
    int GridRowOf(WyxId id)
    {
        // Grid row 0 is the header, so data rows run from 1 up to and including the size of the
        // list, and 0 is free to mean "not found". Category rows are passed over even if their ID
        // matches.
        for (int r = 1; r <= static_cast<int>(view_.List().Rows.size()); ++r)
            if (view_.List().RowAt(r)->ID == id && !view_.List().RowAt(r)->IsCategory)
                return r;
        return 0;
    }
    // Not a plain getter: it brings the Advanced tab to the front and scrolls the grid before it
    // measures, because the rectangle depends on the current top row. The point is in viewport
    // coordinates.
    QPoint CellCentre(int column, int row)
    {
        view_.PageControl1->setCurrentWidget(view_.TabSheetAdvanced);
        // Leaves up to three rows above the wanted one: row 10 puts row 7 on top, while row 2
        // would give -1 and is held at 1. The header, row 0, also ends up with 1.
        view_.DrawGrid1->SetTopRow(std::max(1, row - 3));
        return view_.DrawGrid1->CellRect(column, row).center();
    }
    void ClickCell(int column, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Mouse events of a scroll area arrive at its viewport, so the click goes there and not to
        // the grid widget itself.
        QTest::mouseClick(view_.DrawGrid1->viewport(), Qt::LeftButton, modifiers, CellCentre(column, row));
    }

    // The application comes before the page.
    bool app_ = (App(), true);
    // Members are built from top to bottom and destroyed in reverse. The services store this
    // object's address and the finder searches its system, so it stands before both; the page
    // stands last and is gone before anything it looks up.
    Holder holder_;
    TScopedServices services_{TMServices{&holder_, nullptr}};
    TScopedSubjectFinder finder_{[this](const std::string& id) -> TMSubject* {
        return holder_.system.FindModem(id);
    }};
    TScriptedDialogs dialogs_;
    TMNetwork* network_ = nullptr;
    TMModem* modem_ = nullptr;
    TMModemView view_;
};

}  // namespace

TEST_F(ModemView, RowsAreSortedAtStartAndMaintenanceRowsNeedTheMenu)
{
    view_.PageControl1->setCurrentWidget(view_.TabSheetAdvanced);
    const TMPropertyList& list = view_.List();
    // Every category's rows in name order, Z to A.
    for (size_t i = 1; i < list.Rows.size(); ++i)
        if (!list.Rows[i].IsCategory && !list.Rows[i - 1].IsCategory) {
            // Equal names are allowed. A pair that includes a category row is not compared, as the
            // order starts again with each category.
            EXPECT_GE(list.Rows[i - 1].Name, list.Rows[i].Name);
        }
    EXPECT_EQ(GridRowOf(kIdChannelSpacing), 0);
    EXPECT_NE(GridRowOf(kIdModemName), 0);
    EXPECT_EQ(view_.DrawGrid1->ColCount(), 5);  // ID and Type are off at first
    test::Screenshot(&view_, "modem_view_advanced");

    view_.Maintenance1->trigger();
    EXPECT_NE(GridRowOf(kIdChannelSpacing), 0);
    test::Screenshot(&view_, "modem_view_advanced_maintenance");
    // The action is a toggle, so a second trigger has to hide the row again.
    view_.Maintenance1->trigger();
    EXPECT_EQ(GridRowOf(kIdChannelSpacing), 0);
}

TEST_F(ModemView, ASecondClickOnTheValueOpensTheEditorAndEnterWritesIt)
{
    const int row = GridRowOf(kIdModemName);
    const int valueColumn = view_.List().GetColumnIndex(pcValue);
    // The first click on an unselected row only selects it; the editor opens on a click in the
    // value cell of a row that is already selected.
    ClickCell(valueColumn, row);
    EXPECT_TRUE(view_.List().RowAt(row)->Selected);
    EXPECT_FALSE(view_.MaskEdit1->isVisible());

    ClickCell(valueColumn, row);
    ASSERT_TRUE(view_.MaskEdit1->isVisible());
    EXPECT_EQ(view_.MaskEdit1->text(), "North");
    test::Screenshot(&view_, "modem_view_in_place_editor");
    // With the old text selected, the typed keys replace "North" instead of being added to it.
    view_.MaskEdit1->selectAll();
    QTest::keyClicks(view_.MaskEdit1, "South");
    QTest::keyClick(view_.MaskEdit1, Qt::Key_Return);
    EXPECT_FALSE(view_.MaskEdit1->isVisible());
    EXPECT_EQ(modem_->GetProperty(kIdModemName)->GetValue(), "South");
    EXPECT_TRUE(modem_->GetProperty(kIdModemName)->IsSyncNeeded());

    // Esc closes without writing.
    ClickCell(valueColumn, row);
    // One click was enough this time, because the row is still selected from the clicks above.
    ASSERT_TRUE(view_.MaskEdit1->isVisible());
    QTest::keyClicks(view_.MaskEdit1, "X");
    QTest::keyClick(view_.MaskEdit1, Qt::Key_Escape);
    EXPECT_EQ(modem_->GetProperty(kIdModemName)->GetValue(), "South");
}

TEST_F(ModemView, TheAddressEditorRefusesAFifthDigit)
{
    const int row = GridRowOf(kIdModemAddress);
    const int valueColumn = view_.List().GetColumnIndex(pcValue);
    ClickCell(valueColumn, row);
    ClickCell(valueColumn, row);
    ASSERT_TRUE(view_.MaskEdit1->isVisible());
    // The field opens with the current address, "1". Left in place it would take up one of the
    // four positions, and the expected "1234" could not come out.
    view_.MaskEdit1->clear();
    QTest::keyClicks(view_.MaskEdit1, "12345");
    EXPECT_EQ(view_.MaskEdit1->text(), "1234");
    QTest::keyClick(view_.MaskEdit1, Qt::Key_Escape);
}

TEST_F(ModemView, HeaderClicksSortCtrlAndShiftSelect)
{
    const int nameColumn = view_.List().GetColumnIndex(pcName);
    ClickCell(nameColumn, 0);  // the sort column again: ascending
    // The sort order is a static member of the list class, not a setting of this page's own list,
    // so it is read through the class.
    EXPECT_TRUE(TMPropertyList::Sort.Ascending);
    // Row numbers are looked up only after the sort, since the header click moves the rows.
    const int first = GridRowOf(kIdModemName);
    const int second = GridRowOf(kIdFrequency);
    ClickCell(nameColumn, first);
    ClickCell(nameColumn, second, Qt::ControlModifier);
    EXPECT_EQ(view_.List().SelectedCount(), 2);
    // A click without a modifier drops the earlier selection, so two selected rows become one.
    ClickCell(nameColumn, second);
    EXPECT_EQ(view_.List().SelectedCount(), 1);
}

TEST_F(ModemView, KeyValuesNeverAppearInClearInTheGridItsHintsOrTheChangeList)
{
    const std::string secret = "\\BA\\78\\16\\BF\\8F\\01\\CF\\EA\\41\\41\\40\\DE\\5D\\AE\\22\\23";
    for (WyxId id : {kIdRadioKey, kIdAuxKey, kIdKeyMaterialHash}) {
        modem_->GetProperty(id)->LoadValue(secret);
        modem_->GetProperty(id)->SetSaveNeeded(false);
        // The new value is the loaded one with one more byte, so it differs from what was loaded
        // and the key turns up on the changes page as a waiting change.
        modem_->GetProperty(id)->SetValue(secret + "\\00");
    }
    // The keys got their values after SetUp had filled the page, so the rows are built anew before
    // the list is walked.
    view_.MakePropertyList();
    view_.ViewUpdate();
    const TMPropertyList& list = view_.List();
    int keyRows = 0;
    for (int r = 1; r <= static_cast<int>(list.Rows.size()); ++r) {
        if (!IsCryptoKeyId(list.RowAt(r)->ID))
            continue;
        ++keyRows;
        for (int c = 0; c < view_.DrawGrid1->ColCount(); ++c) {
            // The value begins with "\BA", so finding that text anywhere means that the key itself
            // is showing.
            EXPECT_EQ(list.GetCellText(r, c).find("\\BA"), std::string::npos);
            // The grid has a single tooltip text, not one per cell, so each cell is made current
            // before the hint is read.
            ASSERT_TRUE(view_.DrawGrid1->SetCurrent(c, r));
            EXPECT_EQ(FromQString(view_.DrawGrid1->toolTip()).find("\\BA"), std::string::npos);
        }
        const int valueColumn = list.GetColumnIndex(pcValue);
        EXPECT_EQ(list.GetCellText(r, valueColumn), "********");
    }
    // Guards the loop above, which would also pass if no key had a row at all.
    EXPECT_EQ(keyRows, 3);
    view_.PageControl1->setCurrentWidget(view_.TabSheetChanges);
    const std::string changes = FromQString(view_.MemoChanges->toPlainText());
    EXPECT_EQ(changes.find("\\BA"), std::string::npos);
    EXPECT_NE(changes.find("Radio Encryption Key = ********"), std::string::npos);
    test::Screenshot(&view_, "modem_view_changes_masked_keys");

    // The in-place editor of a key starts empty and masked; confirming it empty keeps the key.
    view_.PageControl1->setCurrentWidget(view_.TabSheetAdvanced);
    int row = 0;
    for (int r = 1; r <= static_cast<int>(list.Rows.size()); ++r)
        if (list.RowAt(r)->ID == kIdRadioKey)
            row = r;
    const int valueColumn = list.GetColumnIndex(pcValue);
    ClickCell(valueColumn, row);
    ClickCell(valueColumn, row);
    ASSERT_TRUE(view_.MaskEdit1->isVisible());
    EXPECT_EQ(view_.MaskEdit1->text(), "");
    EXPECT_EQ(view_.MaskEdit1->echoMode(), QLineEdit::Password);
    QTest::keyClick(view_.MaskEdit1, Qt::Key_Return);
    EXPECT_EQ(modem_->GetProperty(kIdRadioKey)->GetValue(), secret + "\\00");
}

TEST_F(ModemView, BasicSettingsShowTheModemAndThePrototypePageHidesCommands)
{
    view_.PageControl1->setCurrentWidget(view_.TabSheetBasic);
    EXPECT_EQ(view_.LabelModemName2->text(), "North");
    EXPECT_EQ(view_.LabeledEditAddress->text(), "1");
    // Values stored as received do not make a synchronisation by themselves: SetUp stored six of
    // them and the label still says never.
    EXPECT_EQ(view_.LabelLastSync->text(), "Never Synchronized");
    EXPECT_EQ(view_.LabelFrameCaption->text(), "Settings for");
    EXPECT_FALSE(view_.ButtonImport->isVisible());
    test::Screenshot(&view_, "modem_view_basic");

    // The same page object is pointed at the network's prototype, so this also checks that
    // controls shown for a modem go away when the subject changes.
    view_.SetSubject(network_->GetPrototype()->ObjectId);
    EXPECT_EQ(view_.LabelFrameCaption->text(), "Default Modem Settings");
    EXPECT_TRUE(view_.ButtonImport->isVisible());
    EXPECT_FALSE(view_.ButtonSync->isVisible());
    EXPECT_FALSE(view_.GroupBoxRoleAndAddress->isVisible());
    EXPECT_FALSE(view_.PageControl1->isTabVisible(view_.PageControl1->indexOf(view_.TabSheetChanges)));
    test::Screenshot(&view_, "modem_view_prototype");
}

TEST_F(ModemView, TheChangesTabCountsWaitingValues)
{
    // Reads the tab text anew at each call, because an update of the page replaces it.
    const auto caption = [&] { return view_.PageControl1->tabText(view_.PageControl1->indexOf(view_.TabSheetChanges)); };
    // SetUp's own setters may have left values waiting; clearing every flag makes the count start
    // at nothing, so the single change below gives exactly 1.
    for (auto& [id, property] : modem_->Properties.Properties)
        property->SetSyncNeeded(false);
    view_.ViewUpdate();
    EXPECT_TRUE(caption().startsWith("No ")) << caption().toStdString();
    modem_->GetProperty(kIdNetworkIdValue)->SetValue("OtherNet");
    view_.ViewUpdate();
    EXPECT_EQ(caption(), "1 changes since last sync");
}

TEST_F(ModemView, AThresholdOutsideItsRangeIsRefused)
{
    const WyxId threshold = 0x110C;
    modem_->GetProperty(threshold)->SetReceivedValue("-100");
    struct Case {
        const char* input;
        const char* kept;
        bool refused;
    } cases[] = {{"-79", "-100", true}, {"-131", "-100", true}, {"abc", "-100", true},
                 {"-80", "-80", false}, {"-130", "-130", false}};
    // The order of the cases matters, as each starts from the value the one before it left. The
    // refused inputs come first and leave -100 in place; then -80 is stored, and -130 replaces it.
    // Both ends of the range are accepted, and one step beyond either, -79 or -131, is not.
    for (const Case& c : cases) {
        dialogs_.Clear();
        dialogs_.QueueInput(c.input);
        view_.ChangeTresholdButton->click();
        EXPECT_EQ(modem_->GetProperty(threshold)->GetValue(), c.kept) << c.input;
        // One comparison serves both kinds of case: the error text must be the last dialog when
        // the input is refused and must not be when it is taken.
        EXPECT_EQ(dialogs_.Last().text == "Illegal value entered", c.refused) << c.input;
    }
}

TEST_F(ModemView, AnAddressOutOfRangeIsIllegalAndKeepsTheOldOne)
{
    // 70000 does not fit in 16 bits, the width in which the simulated modem keeps its address.
    dialogs_.QueueInput("70000");
    view_.ButtonChangeAddressClick();
    EXPECT_EQ(dialogs_.Last().text, "Illegal address entered");
    EXPECT_EQ(modem_->GetAddress(), 1);

    dialogs_.QueueInput("-1");
    view_.ButtonChangeAddressClick();
    EXPECT_EQ(dialogs_.Last().text, "Illegal address entered");

    dialogs_.QueueInput("abc");
    view_.Button1->click();
    // Text that is no number fails at the conversion, ahead of the range check, and so gets a
    // message of its own.
    EXPECT_EQ(dialogs_.Last().text, "'abc' is not a valid integer value");
    EXPECT_EQ(modem_->GetAddress(), 1);

    // Declined sending: the model keeps the new address.
    dialogs_.QueueInput("12");
    dialogs_.QueueResult(mrNo);
    view_.ButtonChangeAddressClick();
    EXPECT_EQ(modem_->GetAddress(), 12);
}

// The modem's reply may be padded with zeros or blanks and still confirm the address. An empty or
// non-numeric reply confirms nothing; it is not read as 0.
TEST(AddressEcho, IsComparedAsANumber)
{
    EXPECT_TRUE(IsAddressEcho("12", 12));
    EXPECT_TRUE(IsAddressEcho("0012", 12));
    EXPECT_TRUE(IsAddressEcho(" 12", 12));
    EXPECT_FALSE(IsAddressEcho("13", 12));
    EXPECT_FALSE(IsAddressEcho("", 12));
    EXPECT_FALSE(IsAddressEcho("twelve", 12));
}

// ---- over the air ----

namespace {

class ModemViewOverTheAir : public ModemView {
protected:
    void SetUp() override
    {
        // Comes first, because the network whose connection is set up below is created there.
        ModemView::SetUp();
        sim_.SetValue(1, kIdModel, "ZORVALINK M4Q WYX");
        sim_.SetValue(1, kIdFirmware, "1.0.0.0");
        sim_.SetValue(1, kIdSerialNumber, kSerial);
        sim_.SetValue(1, kIdModemName, "North");
        sim_.SetValue(1, kIdNetworkId, "ZorvaNet");
        // Only writing is refused. The value can still be read, which the Send Selected test needs
        // when the refused setting is fetched back.
        sim_.RefuseSet(1, kIdNetworkId);
        TWYXCommModule* comm = network_->GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->Timeout = 2500;
        comm->CommandMode = ccmRaw;
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";
    }
    // Replaces the whole selection by setting the flags directly, without clicks: rows not named
    // are unselected, so an empty list clears everything. An ID that has no row at the moment is
    // silently passed over.
    void Select(std::initializer_list<WyxId> ids)
    {
        for (TMPropertyInfo& row : view_.List().Rows)
            row.Selected = std::find(ids.begin(), ids.end(), row.ID) != ids.end() && !row.IsCategory;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TShownDialog& shown : dialogs_.Shown())
            texts.push_back(shown.text);
        return texts;
    }

    sim::TSimNetwork sim_;
    // The server's COM1 is mapped to the simulator's port path, so the simulator has to exist
    // first; in the reverse order of destruction the server goes before the port does.
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, "Timeout=1500\r\nKeepOpen=0\r\n"};
    std::vector<std::string> notices_;
};

}  // namespace

TEST_F(ModemViewOverTheAir, SendSelectedSendsReportsTheRefusedValueAndWhatItSkipped)
{
    // Channel Spacing has a row only while maintenance settings are shown, and without a row
    // Select could not mark it.
    view_.Maintenance1->trigger();
    modem_->GetProperty(kIdModemName)->SetValue("South");
    modem_->GetProperty(kIdNetworkIdValue)->SetValue("Refused");
    // Takes the place of the notice window, so the notice is kept in its own list and does not
    // appear among the dialog texts.
    view_.ShowNotice = [this](const std::string& caption, const std::string& notice, const std::string& details) {
        notices_.push_back(caption + "|" + notice + "|" + details);
    };
    // Four rows for four outcomes: the name is accepted, the network ID is refused by the modem,
    // the supply voltage is read-only, and the channel spacing is above the access level.
    Select({kIdModemName, kIdNetworkIdValue, kIdSupplyVoltage, kIdChannelSpacing});
    view_.ToolButtonSendSelected->click();

    EXPECT_EQ(sim_.GetValue(1, kIdModemName), "South");
    EXPECT_EQ(sim_.GetValue(1, kIdNetworkId), "ZorvaNet");
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_NE(notices_[0].find("Notice|The modem did not accept some of the settings."), std::string::npos);
    EXPECT_NE(notices_[0].find("Network ID Refused"), std::string::npos);
    EXPECT_EQ(notices_[0].find("Modem Name"), std::string::npos);
    // The refused value was read back from the modem.
    EXPECT_EQ(modem_->GetProperty(kIdNetworkIdValue)->GetValue(), "ZorvaNet");
    EXPECT_FALSE(modem_->GetProperty(kIdModemName)->IsSyncNeeded());
    const auto texts = Texts();
    // The number of dialogs is not fixed, so the first is checked from the front and the closing
    // two are counted from the back.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], modemtexts::kReadOnlyUnselected);
    EXPECT_EQ(texts[texts.size() - 2], modemtexts::kProblemsFixed);
    EXPECT_NE(texts.back().find(modemtexts::kMakePermanent), std::string::npos);
    EXPECT_NE(texts.back().find("Channel Spacing"), std::string::npos);  // above the access level
    // The read-only row was unselected; the maintenance row stays selected but was not sent.
    for (const TMPropertyInfo& row : view_.List().Rows) {
        if (row.ID == kIdSupplyVoltage) {
            EXPECT_FALSE(row.Selected);
        }
        if (row.ID == kIdChannelSpacing) {
            EXPECT_TRUE(row.Selected);
        }
    }
    for (const auto& request : sim_.Requests()) {
        // Reading the setting would be allowed; only a write of it counts as a failure.
        EXPECT_FALSE(request.command == kWyxCmdSetVal && request.id == kIdChannelSpacing);
    }
}

TEST_F(ModemViewOverTheAir, SendSelectedWithNothingToSendClaimsNoSuccess)
{
    Select({});
    view_.ToolButtonSendSelectedClick();
    EXPECT_EQ(dialogs_.Last().text, modemtexts::kNothingSent);
    // Looks through every dialog shown, since a false success message could come before the last
    // one.
    for (const std::string& text : Texts())
        EXPECT_EQ(text.find("Success"), std::string::npos);
}

TEST_F(ModemViewOverTheAir, GetSelectedReadsTheValues)
{
    dialogs_.Clear();
    view_.ToolButtonGetSelectedClick();
    EXPECT_EQ(dialogs_.Last().text, modemtexts::kSelectValueFirst);
    // The simulator now differs from the model's "North", so the new text can only have come over
    // the air.
    sim_.SetValue(1, kIdModemName, "FromModem");
    Select({kIdModemName});
    view_.ToolButtonGetSelectedClick();
    EXPECT_EQ(modem_->GetProperty(kIdModemName)->GetValue(), "FromModem");
    // One reception from SetUp and one from this read; the earlier click with nothing selected
    // added none.
    EXPECT_EQ(modem_->GetProperty(kIdModemName)->ReceivedCount, 2);
}

TEST_F(ModemViewOverTheAir, AConfirmedAddressIsTakenAndTheRequestGoesToTheOldAddress)
{
    sim_.SetValue(1, kIdModemAddress, sim::SimUInt16(1));
    // Typed with leading zeros, so the confirmation has to match by value: "0012" is stored and
    // shown as 12.
    dialogs_.QueueInput("0012");
    dialogs_.QueueResult(mrYes);
    view_.ButtonChangeAddressClick();
    EXPECT_EQ(modem_->GetAddress(), 12);
    // The simulated modem is still filed under address 1, so finding 12 there shows that the
    // request went to the old address.
    EXPECT_EQ(sim_.GetValue(1, kIdModemAddress), sim::SimUInt16(12));
    EXPECT_NE(dialogs_.Last().text.find("New address sent to modem."), std::string::npos);
    EXPECT_EQ(view_.LabeledEditAddress->text(), "12");
}

TEST_F(ModemViewOverTheAir, AResetThatEndsInATimeOutCountsAsDone)
{
    // Shorter than the fixture's 2500, to cut the wait for a reply that never comes.
    network_->GetComm()->Timeout = 700;
    sim_.SetRequestHandler([](const sim::TSimRequest& request, sim::TSimModem*, std::vector<sim::TSimReply>&) {
        // Returning true marks the request as handled, and with no reply added the modem stays
        // silent. For other requests false leaves the simulator to answer as usual.
        return request.command == kWyxCmdSetVal && request.id == kIdResetModem;  // a resetting modem is silent
    });
    dialogs_.QueueResult(mrYes);  // really reset
    dialogs_.QueueResult(mrNo);   // no synchronisation now
    view_.ButtonReset->click();
    const auto texts = Texts();
    // Exactly three dialogs, so no time-out error was shown between the question and "Modem
    // reset".
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Really reset modem North?");
    EXPECT_EQ(texts[1], "Modem reset");
    EXPECT_EQ(texts[2], "You should synchronize this modem now.\r\nSynchronize?");
}

TEST_F(ModemViewOverTheAir, RestoreAndSendCommandReportTheModemsAnswer)
{
    sim_.SetValue(1, kIdRestoreFactorySettings, sim::SimUInt8(0));
    dialogs_.QueueResult(mrYes);
    dialogs_.QueueResult(mrNo);
    view_.ButtonRestore->click();
    auto texts = Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], "Factory settings restored.");

    // The command box lists the write-only settings; a BOOLEAN command preselects its second choice.
    modem_->GetProperty(kIdRestoreFactorySettings);
    // The lookup above is made for its side effect: the modem then holds the setting, and this
    // update can offer it in the command box.
    view_.ViewUpdate();
    const int index = view_.ComboBoxCommands->findText("Restore Factory Settings");
    ASSERT_GE(index, 0);
    view_.ComboBoxCommands->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the signal is sent by hand to fill the value box.
    emit view_.ComboBoxCommands->activated(index);
    EXPECT_EQ(view_.ComboBoxCmdValue->currentIndex(), 1);
    dialogs_.Clear();
    view_.SpeedButtonSendCommand->click();
    // A search that may only match at position 0 is a "starts with" test; the modem's own answer
    // after the prefix is left open.
    EXPECT_EQ(dialogs_.Last().text.rfind("The command completed succesfully.\r\nModem responded: ", 0), 0u)
        << dialogs_.Last().text;
}

TEST_F(ModemViewOverTheAir, ImportFromAModemOfTheNetworkMarksThePrototype)
{
    TMModem* prototype = network_->GetPrototype();
    view_.SetSubject(prototype->ObjectId);
    view_.ChooseOne = [](const std::string&, const std::string&, const std::vector<std::string>& items) {
        return items.front();
    };
    std::string picked = modem_->ObjectId;
    // Captures the variable by reference, so emptying it later makes the same picker act as
    // cancelled.
    view_.PickModem = [&picked](TMNetwork&) { return picked; };
    view_.ButtonImport->click();
    EXPECT_EQ(prototype->GetProperty(kIdNetworkIdValue)->GetValue(), "ZorvaNet");
    // The source modem is called "North", so an empty name here shows that the import leaves the
    // name out.
    EXPECT_EQ(prototype->GetName(), "");
    EXPECT_TRUE(network_->IsSettingsImported());
    EXPECT_EQ(dialogs_.Last().text, "Settings copied");

    // Cancelled in the picker: still marked as imported, the name emptied.
    network_->SetSettingsImported(false);
    // The prototype gets a name and loses its imported mark first, so that both effects of the
    // second click can be seen.
    prototype->GetProperty(kIdModemName)->SetValue("Template");
    picked.clear();
    view_.ButtonImport->click();
    EXPECT_EQ(prototype->GetName(), "");
    EXPECT_TRUE(network_->IsSettingsImported());
}
