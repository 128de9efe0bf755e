// The radio change and network test windows driven offscreen: opened from the main window's
// commands, Start refused without a master, the inclusion marks, and runs against the real
// wyxserial serving the simulated modem network.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ModemTimeouts.h"
#include "SerialServerFixture.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "foundation/WYXIds.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MSystem.h"
#include "protocol/WYXCommModule.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormChangeRadioSettings.h"
#include "setup/FormNetworkTest.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameTreeSystemView.h"
#include "setup/ModalRunner.h"
#include "setup/SetupProgram.h"
#include "ui_common/CommandTable.h"
#include "ui_common/QtText.h"

namespace wyx {
namespace {

namespace fs = std::filesystem;
using test::App;

// The point is in viewport coordinates, because visualRect() works in them, so clicks aimed with
// it have to go to grid->viewport() and not to the grid itself. The cell must be laid out and in
// view, which is why the tests show the dialog and process events first.
QPoint CellCentre(QTableView* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// The delegate cuts a row into one band per line of a cell's text: every band of every cell
// holds a line of the grid's font whole.
void ExpectCellLinesFit(const TChangeRadioSettingsForm& form)
{
    // One pixel is added to the font height, so a band that only just equals the font's height
    // does not pass.
    const int lineHeight = form.StringGrid1->fontMetrics().height() + 1;
    for (int row = 0; row < static_cast<int>(form.Rows().size()); ++row) {
        // Column 0 holds only the inclusion mark, so the check begins with the first text column.
        for (int column = 1; column < kRadioGridColumnCount; ++column) {
            const std::string text = form.GridModel().CellText(row, column);
            int lines = 1;
            // Lines are counted by their separators, and the search resumes two characters on,
            // past the "\r\n" just found. "\r\nUnknown" has one separator at position 0 and counts
            // as two lines, the first of them empty; an empty cell counts as one.
            for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
                ++lines;
            // The integer division rounds down, which makes the check stricter: a row of 41 pixels
            // with two lines gives bands of 20.
            EXPECT_GE(form.StringGrid1->rowHeight(row) / lines, lineHeight)
                << "row " << row << ", column " << column << ": " << text;
        }
    }
}

// Holds what the window tests share: a network built by hand, and scripted dialogs whose count and
// last text show which messages a form raised. The forms get a pointer to network_, which outlives
// them because they are locals of the test bodies.
class RadioForms : public ::testing::Test {
protected:
    // The identifiers are loaded here so that they are in place before the members of a derived
    // fixture are built. ASSERT macros cannot be used in a constructor, so the result is kept for
    // SetUp() to check.
    RadioForms() { idsLoaded_ = TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"); }
    void SetUp() override
    {
        App();
        ASSERT_TRUE(idsLoaded_);
    }

    // The modem belongs to network_ and the tests do not delete it. With the simulated network,
    // the address must be one that was also added there, since it is how the two sides are
    // matched.
    TMModem* Add(const std::string& name, uint16_t address)
    {
        TMModem* modem = network_.CreateModem(true);
        modem->SetName(name);
        modem->SetAddress(address);
        return modem;
    }
    // The order matters: the tests pass the modem nearer the master as modem 1 and the farther one
    // as modem 2.
    void Link(TMModem* from, TMModem* to)
    {
        TMLink* link = network_.CreateLink();
        link->SetModem1(from);
        link->SetModem2(to);
    }

    bool idsLoaded_ = false;
    TScriptedDialogs dialogs_;
    TMNetwork network_;
};

// Covers two separate refusals: a null network makes SetNetwork() return false, while a network
// without a master still opens the window, but with nothing to start.
TEST_F(RadioForms, WithoutAMasterThereAreNoRowsAndStartIsDisabled)
{
    TChangeRadioSettingsForm form;
    TdWYXValues list{{kIdModemName, "Old"}};
    // No modal runner is in place yet, so this call has to return without waiting on a window.
    EXPECT_FALSE(form.SetNetwork(nullptr, list));

    network_.CreateModem(false)->SetName("Alone");  // not made the master
    // These begin with the opposite of what is expected, so the test fails if the callback is
    // never run.
    bool enabled = true;
    int lines = 0;
    std::string cells;
    {
        // While it is in scope, the runner takes the place of the modal loop: SetNetwork() calls
        // this function with the dialog, and the returned code serves as the dialog's result.
        // Without it the call would wait for a person.
        TScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            enabled = form.ButtonStart->isEnabled();
            lines = form.GridModel().rowCount();
            // The one line without row data shows nothing, and a click on its mark changes nothing.
            QTest::mouseClick(form.StringGrid1->viewport(), Qt::LeftButton, {}, CellCentre(form.StringGrid1, 0, 0));
            for (int c = 0; c < kRadioGridColumnCount; ++c)
                cells += form.GridModel().CellText(0, c);
            // A mouse click would never get through a disabled button, so the handler is called
            // directly to check its own guard.
            form.ButtonStartClick();  // refused, even when started from code
            test::Screenshot(&dialog, "radio_change_no_master");
            dialog.hide();
            return QDialog::Rejected;
        });
        EXPECT_TRUE(form.SetNetwork(&network_, list));
    }
    EXPECT_FALSE(enabled);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(cells, "");
    // The grid model reports one line although there is no row data, so rowCount() must not be
    // used as the number of modems.
    EXPECT_TRUE(form.Rows().empty());
    // The refused start is silent: no message is shown for it.
    EXPECT_EQ(dialogs_.Count(), 0u);
    EXPECT_EQ(list, (TdWYXValues{{kIdModemName, "Old"}}));  // no rows: the list stays
}

// The rows do not follow the order in which modems were added: A, linked below the master, is row
// 0 and the master M is row 1. Both begin included, and the marks are followed as {true, true},
// {false, true}, {false, false}, {true, true}.
TEST_F(RadioForms, MarksExcludeRowsAndTheHeaderMarkSetsThemAll)
{
    TMModem* m = Add("M", 1);
    network_.SetMaster(m);
    Link(m, Add("A", 2));
    TChangeRadioSettingsForm form;
    TdWYXValues list;
    std::vector<bool> afterRowClick, afterHeaderClick, afterSecondHeaderClick;
    // Returns a copy of the marks, since later clicks change the rows themselves.
    auto marks = [&] {
        std::vector<bool> v;
        for (const TRadioChangeGridData& row : form.Rows())
            v.push_back(row.Included);
        return v;
    };
    TScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(form.ButtonStart->isEnabled());
        QTest::mouseClick(form.StringGrid1->viewport(), Qt::LeftButton, {}, CellCentre(form.StringGrid1, 0, 0));
        // This click lands outside the mark column and must leave row 1 included; only column 0
        // toggles a row.
        QTest::mouseClick(form.StringGrid1->viewport(), Qt::LeftButton, {}, CellCentre(form.StringGrid1, 1, 3));
        afterRowClick = marks();
        EXPECT_EQ(form.GridModel().CellText(0, 5), "Excluded from process");
        test::Screenshot(&dialog, "radio_change_row_excluded");
        QHeaderView* header = form.StringGrid1->horizontalHeader();
        // Section positions are relative to the header's viewport, so the click is sent there.
        // Five pixels in lies inside the first section, off its left edge.
        const QPoint first(header->sectionViewportPosition(0) + 5, header->height() / 2);
        // The marks are mixed at this point, {false, true}. The header sets them all to one value
        // and does not invert each, which would have given {true, false}.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);  // all off
        afterHeaderClick = marks();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);  // all on
        afterSecondHeaderClick = marks();
        dialog.hide();
        return QDialog::Rejected;
    });
    // The callback runs inside this call, so the three snapshots are filled by the time they are
    // compared.
    form.SetNetwork(&network_, list);
    EXPECT_EQ(afterRowClick, (std::vector<bool>{false, true}));  // A (first row) excluded
    EXPECT_EQ(afterHeaderClick, (std::vector<bool>{false, false}));
    EXPECT_EQ(afterSecondHeaderClick, (std::vector<bool>{true, true}));
}

// The windows against the real server and the simulated network.
class RadioFormsOverTheAir : public RadioForms {
protected:
    // The server has to answer before a form uses it. The modems are then described twice, in the
    // model and in the simulator, with the same addresses 1 to 3; a modem added to one side only
    // would break the match.
    void SetUp() override
    {
        RadioForms::SetUp();
        ASSERT_TRUE(server_.Start()) << "wyxserial does not answer";

        TWYXCommModule* comm = network_.GetComm();
        comm->ConnectionStyle = csRemoteServer;
        comm->Address = "127.0.0.1";
        comm->IPPort = server_.Port();
        comm->Timeout = sim::kServerAnswerMs;
        comm->CommandMode = ccmRaw;

        TMModem* m = Add("Hilltop", 1);
        network_.SetMaster(m);
        TMModem* a = Add("Quarry", 2);
        Link(m, a);
        // The links form a chain, Hilltop to Quarry to Ridge, so the run also covers a modem that
        // is not linked directly to the master.
        Link(a, Add("Ridge", 3));
        for (uint16_t address : {1, 2, 3}) {
            sim_.AddModem(address);
            sim_.SetValue(address, kIdModemName, "Old");
            sim_.SetValue(address, kIdLocalRssi, std::string(1, '\xC4'));
            sim_.SetValue(address, kIdFirmware, "4.1.0.0");
            sim_.SetValue(address, kIdSerialNumber, "SN-" + std::to_string(address));
            // These values are seeded with zero bytes of the right width: four for
            // kIdAutoResetTime, one for the others.
            for (uint16_t id : {kIdSaveSettings, kIdInitRadio, kIdResetModem, kIdAutoResetTime})
                sim_.SetValue(address, id, std::string(id == kIdAutoResetTime ? 4 : 1, '\0'));
        }
    }

    // sim_ must stay declared before server_, whose initialiser reads sim_.SlavePath().
    // Destruction runs in reverse, so the server is gone before the simulated port it uses.
    sim::TSimNetwork sim_;
    sim::TSerialServerFixture server_{{{"COM1", sim_.SlavePath()}}, sim::AnsweringServerSettings()};
};

TEST_F(RadioFormsOverTheAir, ANetworkTestFillsTheGridAndShowsTheElapsedTime)
{
    TNetworkTestForm form;
    TdWYXValues list{{kIdRadioStatus, ""}, {kIdFirmware, ""}};
    std::vector<std::string> status, control;
    QString memo, label, total;
    TScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        memo = form.Memo1->toPlainText();
        label = form.Label1->text();
        // The whole run takes place inside this click, which is why the rows can be read straight
        // afterwards.
        QTest::mouseClick(form.ButtonStart, Qt::LeftButton);
        for (size_t i = 0; i < form.Rows().size(); ++i) {
            status.push_back(form.GridModel().CellText(static_cast<int>(i), 5));
            control.push_back(form.GridModel().CellText(static_cast<int>(i), 7));
        }
        ExpectCellLinesFit(form);
        total = form.ProgressLabelTotal->text();
        EXPECT_FALSE(form.Timer1->isActive());
        test::Screenshot(&dialog, "network_test_after_run");
        dialog.hide();
        return QDialog::Rejected;
    });
    ASSERT_TRUE(form.SetNetwork(&network_, list));
    EXPECT_EQ(form.windowTitle(), "Network Connections Test");
    EXPECT_EQ(label, "Test using these settings");
    // The memo has one line per offered setting in the order of the list, so index 1 is the
    // firmware line. It was captured before the run.
    EXPECT_EQ(memo.split('\n').at(1),
              ToQString(TWYXIdentifiers::GetName(kIdFirmware) + " ( 1.650 ) = Current value: \"\" Will not be changed"));
    ASSERT_EQ(dialogs_.Count(), 1u);
    // rfind() from position 0 compared with 0 is a test for a prefix; the seconds that follow
    // differ from run to run.
    EXPECT_EQ(dialogs_.Last().text.rfind("Total elapsed time was 0 hours, 0 minutes, ", 0), 0u) << dialogs_.Last().text;
    ASSERT_EQ(status.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(status[i], "\r\nUnknown");
        EXPECT_EQ(control[i].rfind(TWYXIdentifiers::GetName(kIdLocalRssi) + "=", 0), 0u) << control[i];
    }
    EXPECT_EQ(total, "Finished");
    // The offered settings the default modem does not hold stay on offer after the run.
    EXPECT_EQ(form.CurrentSettings(), (TdWYXValues{{kIdRadioStatus, ""}, {kIdFirmware, ""}}));
    EXPECT_EQ(form.Memo1->toPlainText(), memo);
    // The caller gets what the master answered.
    ASSERT_EQ(list.size(), 1u);
    // The list works in both directions: two settings went in, and the one value left in it is not
    // among them.
    EXPECT_EQ(list[0].ID, kIdLocalRssi);
}

TEST_F(RadioFormsOverTheAir, ARadioChangeSendsTheChosenValuesAndTheMemoFollows)
{
    TChangeRadioSettingsForm form;
    // Stands in for the window where a person picks values. It receives the current values, edits
    // them in place, and returns true to accept them.
    form.Chooser = [](TdWYXValues& values) {
        EXPECT_EQ(values, (TdWYXValues{{kIdModemName, "Old"}}));
        values = {{kIdModemName, "New"}};
        return true;
    };
    TdWYXValues list{{kIdModemName, "Old"}};
    const std::string name = TWYXIdentifiers::GetName(kIdModemName);
    QString chosenMemo, doneMemo;
    std::vector<std::string> values;
    TScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        // This button calls Chooser, so the memo read next already shows the new value, although
        // nothing has been sent yet.
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        chosenMemo = form.Memo1->toPlainText();
        test::Screenshot(&dialog, "radio_change_chosen");
        QTest::mouseClick(form.ButtonStart, Qt::LeftButton);
        doneMemo = form.Memo1->toPlainText();
        for (size_t i = 0; i < form.Rows().size(); ++i) {
            values.push_back(form.GridModel().CellText(static_cast<int>(i), 6));
            EXPECT_GE(form.StringGrid1->rowHeight(static_cast<int>(i)), 80);
        }
        ExpectCellLinesFit(form);
        test::Screenshot(&dialog, "radio_change_after_run");
        dialog.hide();
        return QDialog::Rejected;
    });
    ASSERT_TRUE(form.SetNetwork(&network_, list));
    EXPECT_EQ(chosenMemo, ToQString(name + " ( 1.769 ) = Current value: \"Old\" New value: \"New\""));
    // After the run the current value has moved from "Old" to "New", while the chosen value stays
    // listed beside it.
    EXPECT_EQ(doneMemo, ToQString(name + " ( 1.769 ) = Current value: \"New\" New value: \"New\""));
    EXPECT_EQ(dialogs_.Last().text.rfind("The operation was completely succesful.", 0), 0u) << dialogs_.Last().text;
    // Read from the simulator and not from the model, so it proves that the value reached all
    // three modems.
    for (uint16_t address : {1, 2, 3})
        EXPECT_EQ(sim_.GetValue(address, kIdModemName), "New");
    ASSERT_EQ(values.size(), 3u);
    for (const std::string& v : values)
        EXPECT_EQ(v, name + "=New (Confirmed)");
    // The caller gets the master's answers; the chosen changes stay for the next use.
    EXPECT_NE(std::find(list.begin(), list.end(), TWYXValue(kIdModemName, "New")), list.end());
    EXPECT_EQ(form.ChosenChanges(), (TdWYXValues{{kIdModemName, "New"}}));
}

// The main window opens both windows for the network selected in the tree.
TEST(RadioFormsFromTheMainWindow, TheCommandsOpenTheWindowsForTheSelectedNetwork)
{
    App();
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    TScriptedDialogs dialogs;
    auto program = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc"});
    TSetupMainForm& form = program->MainForm();
    form.show();
    TMNetwork* network = form.GetSystem()->AddNetwork();
    network->SetName("North");
    TMModem* hilltop = network->CreateModem(true);
    hilltop->SetName("Hilltop");
    network->SetMaster(hilltop);
    // The name is set along with the frequency to show that it is left out: the memo checked below
    // holds the frequency line alone.
    network->GetPrototype()->Properties.SetValues({{kIdFrequency, "458000000"}, {kIdModemName, "Default"}});
    network->Notify();
    form.TreeView()->RefreshView();
    QTreeWidget* tree = form.TreeView()->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* north = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "North")
            north = tree->topLevelItem(i);
    ASSERT_NE(north, nullptr);
    QTreeWidgetItem* design = nullptr;
    for (int i = 0; i < north->childCount(); ++i)
        if (north->child(i)->text(0) == "Design")
            design = north->child(i);
    ASSERT_NE(design, nullptr) << FromQString(test::TreeTexts(tree).join('|'));
    // The selected node is a child of North, so the commands have to find the network from an item
    // below it.
    tree->setCurrentItem(design);
    QApplication::processEvents();

    std::vector<std::string> opened;
    std::vector<QString> memos;
    std::vector<size_t> rows;
    TScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        opened.push_back(FromQString(dialog.objectName()));
        // The network test window passes this cast too, as the two memos expected below show, so
        // both windows go through the same checks.
        auto* radioForm = dynamic_cast<TChangeRadioSettingsForm*>(&dialog);
        if (radioForm) {
            memos.push_back(radioForm->Memo1->toPlainText());
            rows.push_back(radioForm->Rows().size());
            // The status of a row ("Initialized" above its empty state) shows whole.
            ExpectCellLinesFit(*radioForm);
            test::Screenshot(&dialog, QStringLiteral("main_window_") + dialog.objectName());
        }
        dialog.hide();
        return QDialog::Rejected;
    });
    EXPECT_TRUE(form.Commands().Execute("NetworkChangeSetting"));
    EXPECT_TRUE(form.Commands().Execute("ActionOpenNetworkTestForm"));
    EXPECT_EQ(opened, (std::vector<std::string>{"ChangeRadioSettingsForm", "NetworkTestForm"}));
    ASSERT_EQ(memos.size(), 2u);
    // The device model's radio settings with the values of the network's default modem.
    EXPECT_EQ(memos[0], ToQString(TWYXIdentifiers::GetName(kIdFrequency) +
                                  " ( 1.256 ) = Current value: \"458000000\" Will not be changed"));
    EXPECT_EQ(memos[1].split('\n').size(), 2);
    EXPECT_TRUE(memos[1].startsWith(ToQString(TWYXIdentifiers::GetName(kIdRadioStatus) + " ( 1.138 )")));
    // The default modem gets no row; only Hilltop is counted in each window.
    EXPECT_EQ(rows, (std::vector<size_t>{1, 1}));
    EXPECT_EQ(dialogs.Count(), 0u);
    // The network was added without being saved, so the modified mark is cleared before the
    // program goes.
    form.GetSystem()->ResetModified();
    // Destroyed explicitly, so that the scripted dialogs and the modal runner are still in place
    // while the program shuts down.
    program.reset();
}

}  // namespace
}  // namespace wyx
