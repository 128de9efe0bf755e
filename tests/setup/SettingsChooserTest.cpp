// The settings chooser driven offscreen: marks by row position, the title mark, the two
// frequencies marked and edited together, Cancel, and the value editor it opens.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WYXIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetwork.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FormChangeRadioSettings.h"
#include "setup/FormWYXIDSelect.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/ModalRunner.h"
#include "ui_common/QtText.h"

namespace wyx {
namespace {

using test::App;

// Shows one chooser form through its modal call and checks which settings come back to the caller.
// A test hands a list to Run, which answers the dialog with clicks and a result while Execute is
// running, then Execute rewrites the list. The form is a fixture member, so its marks carry over
// from one Run to the next inside a test, and the first test depends on that. Row numbers count
// the title as row 0, so setting n of a list is row n.
class SettingsChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names and titles the tests compare with are read from the definition file, so a
        // failed load stops the test here.
        App();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
    }
    // Shows the chooser through Execute; inside, act works the dialog, then it closes with the
    // given result. The value editor, when act opens it, is answered by editorAct.
    bool Run(TdWYXValues& values, const std::function<void()>& act, int result,
             const std::function<int(TMWyxIdEditorForm&)>& editorAct = {})
    {
        // The same lambda answers both dialogs: a click inside act can open the value editor, and
        // the runner is then entered a second time before act returns.
        TScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QApplication::processEvents();
            if (auto* editor = dynamic_cast<TMWyxIdEditorForm*>(&dialog)) {
                const int r = editorAct ? editorAct(*editor) : int(QDialog::Rejected);
                // The result code alone does not hand over a value: the editor's GetValue stays
                // empty until its OK handler has run. Without an editorAct the editor is rejected.
                if (r == QDialog::Accepted)
                    editor->ButtonOkClick();
                dialog.hide();
                return r;
            }
            act();
            dialog.hide();
            return result;
        });
        return form_.Execute(values);
    }
    // Index 0 is the title mark, so a list of six settings needs rows = 7.
    std::vector<bool> Marks(int rows) const
    {
        std::vector<bool> marks;
        for (int r = 0; r < rows; ++r)
            marks.push_back(form_.Mark(r));
        return marks;
    }
    void ClickMark(int gridRow)
    {
        // The title row is the table's header and not a row of its model, so the click must go to
        // the header's viewport, a few pixels inside the left edge of section 0.
        if (gridRow == 0) {
            QHeaderView* header = form_.StringGrid1->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            return;
        }
        // Model rows start below the title: gridRow 4 is model row 3.
        QTableWidget* grid = form_.StringGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(gridRow - 1, 0)).center());
    }

    // The application comes before the dialog.
    bool app_ = (App(), true);
    TScriptedDialogs dialogs_;
    // Declared after dialogs_, so it is built later and destroyed first.
    TWYXIDSelectForm form_;
};

// Both frequencies start with the same value, so an edit that reaches just one of them shows up.
// The order matters, as tests address these entries by row.
const TdWYXValues kSix{{kIdFrequency, "458000000"}, {kIdSecondFrequency, "458000000"}, {0x110E, "1"},
                       {kIdNetworkId, "ZorvaNet"}, {kIdNetworkIdLevel, "0"}, {kIdModemName, "North"}};

TEST_F(SettingsChooser, MarksStartClearedTheTitleMarkSetsAllAndMarksStayByRow)
{
    TdWYXValues values = kSix;
    std::vector<bool> first, allOn, allOff;
    std::vector<std::string> cells;
    EXPECT_TRUE(Run(values, [&] {
        first = Marks(7);
        // Column 0 holds the mark; columns 1 to 3 hold the name, the number and the value.
        for (int c = 1; c < 4; ++c)
            cells.push_back(FromQString(form_.StringGrid1->item(0, c)->text()));
        ClickMark(0);
        allOn = Marks(7);
        test::Screenshot(&form_, "settings_chooser_all_marked");
        ClickMark(0);
        allOff = Marks(7);
    }, QDialog::Accepted));
    EXPECT_EQ(form_.windowTitle(), "Choose and edit settings");
    EXPECT_EQ(first, std::vector<bool>(7, false));
    EXPECT_EQ(cells, (std::vector<std::string>{TWYXIdentifiers::GetName(kIdFrequency), "1.256", "458000000"}));
    EXPECT_EQ(allOn, std::vector<bool>(7, true));
    EXPECT_EQ(allOff, std::vector<bool>(7, false));
    EXPECT_TRUE(values.empty());  // OK with nothing marked

    // Row 4 marked, then a call with another list: the mark stays with row 4.
    values = kSix;
    // The list is refilled first because the OK before it emptied it. Row 4 is kSix[3], the
    // network ID.
    EXPECT_TRUE(Run(values, [&] { ClickMark(4); }, QDialog::Accepted));
    EXPECT_EQ(values, (TdWYXValues{kSix[3]}));
    TdWYXValues other{{kIdModemName, "a"}, {0x110E, "b"}, {kIdNetworkId, "c"}, {kIdFrequency, "d"}};
    // Nothing is clicked this time. Row 4 is still marked from the last call and now holds the
    // frequency, so "d" comes back although the setting marked before was the network ID, here in
    // row 3.
    EXPECT_TRUE(Run(other, [] {}, QDialog::Accepted));
    EXPECT_EQ(other, (TdWYXValues{{kIdFrequency, "d"}}));

    // An empty list shows the title row and one empty row; OK gives nothing back.
    TdWYXValues none;
    int lines = 0;
    EXPECT_TRUE(Run(none, [&] { lines = form_.StringGrid1->rowCount(); }, QDialog::Accepted));
    // rowCount leaves out the title, which is the header, so 1 is the empty row alone.
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(none.empty());
}

TEST_F(SettingsChooser, RowsPastTheTenthStartMarked)
{
    TdWYXValues many;
    for (uint16_t i = 0; i < 12; ++i)
        many.emplace_back(static_cast<uint16_t>(0x1200 + i), std::to_string(i));
    TdWYXValues values = many;
    EXPECT_TRUE(Run(values, [] {}, QDialog::Accepted));
    // With the title as row 0, rows 10 to 12 come back without a click and rows 1 to 9 do not:
    // many[9] is row 10.
    EXPECT_EQ(values, (TdWYXValues{many[9], many[10], many[11]}));
}

TEST_F(SettingsChooser, TheFrequenciesAreMarkedAndEditedTogether)
{
    TdWYXValues values = kSix;
    std::vector<bool> marks;
    TdWYXValues edited;
    std::string editorTitle;
    EXPECT_TRUE(Run(
        values,
        [&] {
            ClickMark(1);  // 1.256 marks 1.257 as well
            marks = Marks(7);
            QTableWidget* grid = form_.StringGrid1;
            // Model row 1, column 3 is the value cell of the second frequency. The editor opens
            // and closes inside this click, so the next line already reads the edited list.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 3)).center());
            edited = form_.Values();
        },
        QDialog::Accepted,
        [&](TMWyxIdEditorForm& editor) {
            editorTitle = FromQString(editor.windowTitle());
            auto* edit = editor.findChild<QLineEdit*>("EditValue");
            EXPECT_NE(edit, nullptr);
            // EXPECT_NE does not leave the lambda, so this return keeps a missing edit field from
            // being used.
            if (!edit)
                return int(QDialog::Rejected);
            edit->setText("459000000");
            test::Screenshot(&editor, "settings_chooser_value_editor");
            return int(QDialog::Accepted);
        }));
    EXPECT_EQ(marks, (std::vector<bool>{false, true, true, false, false, false, false}));
    EXPECT_EQ(editorTitle, "Editing " + TWYXIdentifiers::GetName(kIdSecondFrequency));
    // The edit was made on row 2, yet row 1 has to change with it.
    EXPECT_EQ(edited[0], TWYXValue(kIdFrequency, "459000000"));
    EXPECT_EQ(edited[1], TWYXValue(kIdSecondFrequency, "459000000"));
    EXPECT_EQ(values, (TdWYXValues{{kIdFrequency, "459000000"}, {kIdSecondFrequency, "459000000"}}));
}

TEST_F(SettingsChooser, CancelLeavesTheCallersListAndTheEditorGivesNothingBack)
{
    TdWYXValues values = kSix;
    EXPECT_FALSE(Run(
        values,
        [&] {
            // Everything is marked, so a Cancel that wrote back the marked settings, or emptied
            // the list, could be told apart from one that leaves it alone only by comparing the
            // whole list below.
            ClickMark(0);
            QTableWidget* grid = form_.StringGrid1;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(5, 1)).center());
        },
        QDialog::Rejected, [](TMWyxIdEditorForm&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(values, kSix);
    EXPECT_EQ(form_.Values(), kSix);  // the editor's Cancel changed nothing

    TMWyxIdEditorForm editor;
    editor.SetValue(TWYXValue(kIdModemName, "North"));
    // Before OK the editor answers with kWyxNoId and empty text, even though a value has been set.
    EXPECT_EQ(editor.GetValue(), TWYXValue(kWyxNoId, ""));
    EXPECT_EQ(editor.ButtonOk->text(), "&OK");
    editor.ButtonOkClick();
    EXPECT_EQ(editor.GetValue(), TWYXValue(kIdModemName, "North"));
    EXPECT_TRUE(editor.GetValues().empty());
}

// The radio change window's "Choose..." opens the chooser on the offered settings and shows the
// chosen changes in its memo.
TEST_F(SettingsChooser, TheRadioChangeWindowTakesWhatTheChooserGivesBack)
{
    TMNetwork network;
    TChangeRadioSettingsForm window;
    // The window is given the fixture's chooser, so the runner can tell the two dialogs apart by
    // address.
    window.SelectForm = &form_;
    TdWYXValues list{{kIdModemName, "Old"}, {kIdFrequency, "458000000"}};
    QString memo;
    TScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        QApplication::processEvents();
        if (&dialog == &form_) {
            ClickMark(2);
            dialog.hide();
            return int(QDialog::Accepted);
        }
        // The click returns only after the chooser has closed, so the memo read next already shows
        // the choice.
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        memo = window.Memo1->toPlainText();
        dialog.hide();
        return int(QDialog::Rejected);
    });
    window.SetNetwork(&network, list);
    // The window itself was rejected, but the changes picked in the chooser can still be read from
    // it.
    EXPECT_EQ(window.ChosenChanges(), (TdWYXValues{{kIdFrequency, "458000000"}}));
    EXPECT_EQ(memo.split('\n').at(1),
              ToQString(TWYXIdentifiers::GetName(kIdFrequency) +
                        " ( 1.256 ) = Current value: \"458000000\" New value: \"458000000\""));
}

}  // namespace
}  // namespace wyx
