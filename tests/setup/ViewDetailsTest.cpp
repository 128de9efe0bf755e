// Details of the main window's views and commands: the modem list export without a network, the
// property grid's column widths from modem to modem, the communication view's line steps, the
// radio change rows behind a link to no modem, and the key editor's pass phrase code page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "ChainNetwork.h"
#include "MainWindowSupport.h"
#include "ModalDialogSupport.h"
#include "model/MCryptoKeys.h"
#include "model/MLink.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MNetworkTopology.h"
#include "model/MSystem.h"
#include "operations/RadioChange.h"
#include "protocol/WYXValue.h"
#include "setup/FormChangeRadioSettings.h"
#include "setup/FormWyxIdEditor.h"
#include "setup/FrameCryptoEditor.h"
#include "setup/FrameModemView.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/QtText.h"

using namespace wyx;

namespace {

class ViewDetails : public test::MainWindowTest {
protected:
    // North: the master Hilltop, Quarry behind it, and Harbour behind Quarry.
    TMNetwork* AddNorth()
    {
        system().SetName("Plant");
        TMNetwork* north = test::AddChainNetwork(system(), "North", {"Hilltop", "Quarry", "Harbour"});
        system().ResetModified();
        form().TreeView()->RefreshView();
        return north;
    }
    void ClickModem(const char* name) { Click(Node(name, Node("Modems", Node("North")))); }
};

}  // namespace

TEST_F(ViewDetails, ExportingTheModemListWithoutANetworkSaysSo)
{
    ASSERT_EQ(system().GetNetworkCount(), 0u);
    form().ExecuteAction("NetworkExport");
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().text, "No network selected");
}

TEST_F(ViewDetails, ColumnWidthsThePersonSetStayWhenAnotherModemIsShown)
{
    AddNorth();
    ClickModem("Hilltop");
    auto* view = form().findChild<TMModemView*>("MModemView1");
    ASSERT_NE(view, nullptr);
    view->PageControl1->setCurrentWidget(view->TabSheetAdvanced);
    QApplication::processEvents();
    TDrawGrid* grid = view->DrawGrid1;
    const int before = grid->ColWidth(1);

    // The border between the second and the third column, dragged 60 pixels to the right.
    const int border = grid->ColWidth(0) + grid->ColWidth(1);
    const int y = grid->DefaultRowHeight() / 2;
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(grid->viewport(), QPoint(border + 60, y));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, QPoint(border + 60, y));
    ASSERT_EQ(grid->ColWidth(1), before + 60);

    ClickModem("Quarry");
    EXPECT_EQ(view->LabelModemName->text(), "Quarry");
    EXPECT_EQ(grid->ColWidth(1), before + 60);
    ClickModem("Hilltop");
    EXPECT_EQ(grid->ColWidth(1), before + 60);
}

TEST_F(ViewDetails, TheCommunicationViewsLinesStepByAHundred)
{
    AddNorth();
    Click(Node("CommLog", Node("North")));
    auto* view = form().findChild<QWidget*>("MCommNetworkView1");
    ASSERT_TRUE(view && view->isVisible());
    auto* lines = view->findChild<QLineEdit*>("EditLines");
    ASSERT_EQ(lines->text(), "1000");
    view->findChild<QAbstractButton*>("ButtonUpDownUp")->click();
    EXPECT_EQ(lines->text(), "1100");
    view->findChild<QAbstractButton*>("ButtonUpDownDown")->click();
    view->findChild<QAbstractButton*>("ButtonUpDownDown")->click();
    EXPECT_EQ(lines->text(), "900");
}

TEST_F(ViewDetails, ARowWhoseLinkLeadsToNoModemCountsInTheRadioChangeWalk)
{
    // Hilltop's first link leads to no modem of the network; Quarry and Harbour follow.
    TMNetwork* north = AddNorth();
    TMModem* hilltop = north->GetMaster();
    TMLink* nowhere = north->CreateLink();
    nowhere->SetModem1(hilltop);
    std::rotate(north->Links.begin(), north->Links.end() - 1, north->Links.end());
    form().TreeView()->RefreshView();
    Click(Node("North"));

    std::map<QString, QString> distances;  // name -> "Dist"
    std::string autoreset;
    test::WhenModal<TChangeRadioSettingsForm>([&](TChangeRadioSettingsForm& dialog) {
        const QAbstractItemModel* model = dialog.StringGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            distances[model->index(row, 1).data().toString()] = model->index(row, 3).data().toString();
        TWYXValue value;
        RequiredAutoresetTime(dialog.Rows(), value);
        autoreset = value.Value;
        dialog.reject();
    });
    form().ExecuteAction("NetworkChangeSetting");
    EXPECT_EQ(distances["Hilltop"], "0");
    EXPECT_EQ(distances["<NULL>"], "1");
    EXPECT_EQ(distances["Quarry"], "1");
    EXPECT_EQ(distances["Harbour"], "3");
    EXPECT_EQ(autoreset, "15000");
}

TEST_F(ViewDetails, TheKeyEditorTurnsAPassPhraseIntoBytesAsPeersDo)
{
    // A model whose networks encrypt their radio traffic.
    AddNorth()->GetTopology()->Settings[TMNetworkTopology::kDeviceModelKey] = "ZORVAMAX VQ";
    Click(Node("Settings", Node("North")));
    auto* keys = form().findChild<QPushButton*>("ButtonCrypto");
    ASSERT_TRUE(keys && keys->isVisible());

    // The euro sign, the OE ligature and curly quotes: Windows-1252 0x80, 0x8C, 0x93 and 0x94.
    const QString phrase = QString::fromUtf8("\xE2\x82\xAC\xC5\x92\xE2\x80\x9Cx\xE2\x80\x9D");
    TGeneratedKeyTexts shown;
    test::WhenModal<TMWyxIdEditorForm>([&](TMWyxIdEditorForm& dialog) {
        auto* editor = dialog.findChild<TMFrameCryptoEditor*>();
        ASSERT_NE(editor, nullptr);
        editor->LabeledEditPasswd->setText(phrase);
        editor->ButtonGenerateKey->click();
        shown = {FromQString(editor->LabeledEditRadioKey->text()),
                 FromQString(editor->LabeledEditAuxKey->text()),
                 FromQString(editor->LabeledEditKeyMaterialHash->text())};
        dialog.findChild<QPushButton*>("ButtonCancel")->click();
    });
    keys->click();
    const TGeneratedKeyTexts peer = GenerateKeyTexts(std::string("\x80\x8C\x93x\x94", 5));
    EXPECT_EQ(shown.RadioKey, peer.RadioKey);
    EXPECT_EQ(shown.AuxKey, peer.AuxKey);
    EXPECT_EQ(shown.KeyMaterialHash, peer.KeyMaterialHash);
    EXPECT_NE(shown.KeyMaterialHash, GenerateKeyTexts("?????").KeyMaterialHash);
}

// A character that Windows-1252 cannot carry would turn into "?" ("aЖ" would give the keys of
// "a?"): the editor says which ones and makes no keys of it; "a?" itself is a password.
TEST_F(ViewDetails, APassPhraseWithCharactersTheCodePageLacksIsRefused)
{
    AddNorth()->GetTopology()->Settings[TMNetworkTopology::kDeviceModelKey] = "ZORVAMAX VQ";
    Click(Node("Settings", Node("North")));
    auto* keys = form().findChild<QPushButton*>("ButtonCrypto");
    ASSERT_TRUE(keys && keys->isVisible());

    struct Case {
        QString phrase;
        const char* refusal;  // none when the keys are made
    } cases[] = {
        {QString::fromUtf8("a\xD0\x96"),
         "The password cannot be used: character 2 is not in the Windows-1252 code page, so the keys would be those "
         "of the same password with \"?\" in place of it.\r\nPlease use other characters."},
        {QString::fromUtf8("\xD0\x96x\xF0\x9F\x94\x91y\xE2\x82\xAC"),  // Cyrillic, a key emoji, the euro sign
         "The password cannot be used: characters 1, 3 are not in the Windows-1252 code page, so the keys would be "
         "those of the same password with \"?\" in place of them.\r\nPlease use other characters."},
        {QStringLiteral("a?"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase.toStdString());
        dialogs_.Clear();
        TGeneratedKeyTexts shown;
        test::WhenModal<TMWyxIdEditorForm>([&](TMWyxIdEditorForm& dialog) {
            auto* editor = dialog.findChild<TMFrameCryptoEditor*>();
            ASSERT_NE(editor, nullptr);
            editor->LabeledEditPasswd->setText(c.phrase);
            editor->ButtonGenerateKey->click();
            shown = {FromQString(editor->LabeledEditRadioKey->text()),
                     FromQString(editor->LabeledEditAuxKey->text()),
                     FromQString(editor->LabeledEditKeyMaterialHash->text())};
            dialog.findChild<QPushButton*>("ButtonCancel")->click();
        });
        keys->click();
        if (c.refusal) {
            ASSERT_EQ(dialogs_.Count(), 1u);
            EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
            EXPECT_EQ(dialogs_.Last().text, c.refusal);
            EXPECT_EQ(shown.RadioKey, "");
            EXPECT_EQ(shown.AuxKey, "");
            EXPECT_NE(shown.KeyMaterialHash, GenerateKeyTexts("a?").KeyMaterialHash);
        } else {
            EXPECT_EQ(dialogs_.Count(), 0u);
            EXPECT_EQ(shown.RadioKey, GenerateKeyTexts("a?").RadioKey);
        }
    }
}
