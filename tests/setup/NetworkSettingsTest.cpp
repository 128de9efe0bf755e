// The network settings page: which groups show for a device model and a master, the handlers
// and their echo guard, redundancy, return routes and the settings common to all modems.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "NetworkViewSupport.h"
#include "Screenshots.h"
#include "foundation/WellKnownIds.h"
#include "model/MNetworkTopology.h"
#include "model/MProperty.h"
#include "setup/FramePropertyNetworkView.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::NetworkViewFixture;

namespace {

// Works on a real settings view over the fixture's network. The base class members are built
// before view_ and destroyed after it, so the services, the id finder and the scripted dialogs are
// there for the whole life of the view.
class SettingsPage : public NetworkViewFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it creates network_ and master_, which are null until then and which
        // every test here uses.
        NetworkViewFixture::SetUp();
        view_.resize(620, 900);
        view_.show();
    }
    void UseModel(TMNetwork* network, const std::string& model)
    {
        // Writes straight into the settings map and tells nobody, so a test has to follow it with
        // Show or Notify before it looks at the view.
        network->GetTopology()->Settings[TMNetworkTopology::kDeviceModelKey] = model;
    }
    void Show(TMNetwork* network) { view_.SetSubject(network->ObjectId); }
    std::string Setting(const std::string& key)
    {
        // Looks the key up with find, since operator[] would insert an empty entry and so change
        // the settings under test. A missing key and an empty value both come back as "".
        auto& settings = network_->GetTopology()->Settings;
        auto it = settings.find(key);
        return it == settings.end() ? std::string() : it->second;
    }
    // Every row of the grid as "id|name|value|access".
    std::vector<std::string> GridRows()
    {
        std::vector<std::string> rows;
        QTableWidget* grid = view_.StringGridVariableIdList;
        for (int r = 0; r < grid->rowCount(); ++r) {
            std::string row;
            // A cell without an item adds an empty part, so a row gets its three bars whatever is
            // missing, as in "id||value|".
            for (int c = 0; c < 4; ++c)
                row += (c ? "|" : "") + (grid->item(r, c) ? FromQString(grid->item(r, c)->text()) : std::string());
            rows.push_back(row);
        }
        return rows;
    }

    TMPropertyNetworkView view_;
};

}  // namespace

TEST_F(SettingsPage, GroupsFollowTheDeviceModelAndTheMaster)
{
    // A ZORVAMAX network with a master: encryption, no ID level, address length or return routes.
    UseModel(network_, "ZORVAMAX VQ");
    master_->GetProperty(TMPropertyNetworkView::kIdEncryption)->SetValue("1");
    Show(network_);
    // The checks use isHidden, which tells whether the widget itself was hidden, and not
    // isVisible, which also depends on its parents being on screen.
    EXPECT_FALSE(view_.GroupBoxEncryption->isHidden());
    EXPECT_TRUE(view_.GroupBoxNetworkIDLevel->isHidden());
    EXPECT_TRUE(view_.GroupBoxTerminalAddressLength->isHidden());
    EXPECT_TRUE(view_.RadioGroupReturnRoutes->isHidden());
    EXPECT_EQ(view_.LabelDeviceModel->text(), "Device Model: ZORVAMAX VQ");
    EXPECT_FALSE(view_.GroupBoxProtocolFilter->isHidden());
    wyx::test::Screenshot(&view_, "network_settings_view_zorvamax");

    // The default model: no encryption, the ID level; return routes by the master's firmware.
    UseModel(network_, "ZORVALINK M4Q WYX");
    master_->GetProperty(kIdFirmware)->SetValue("4.0.13.31");
    // Notify instead of a second Show: the view already on screen has to follow the changed model
    // by itself.
    network_->Notify();
    EXPECT_TRUE(view_.GroupBoxEncryption->isHidden());
    EXPECT_FALSE(view_.GroupBoxNetworkIDLevel->isHidden());
    EXPECT_TRUE(view_.RadioGroupReturnRoutes->isHidden());
    master_->GetProperty(kIdFirmware)->SetValue("4.0.13.32");
    network_->Notify();
    EXPECT_FALSE(view_.RadioGroupReturnRoutes->isHidden());
    // A master never synchronised shows the terminal address length.
    EXPECT_FALSE(view_.GroupBoxTerminalAddressLength->isHidden());
    wyx::test::Screenshot(&view_, "network_settings_view");

    // A synchronised master without the setting hides it.
    TMNetwork* other = holder_.system.AddNetwork(false);
    TMModem* master = other->CreateModem(false);
    other->SetMaster(master);
    master->SetLastSync(46000.5);
    Show(other);
    EXPECT_TRUE(view_.GroupBoxTerminalAddressLength->isHidden());
    // UseModel was not called for this network, so the group must be hidden by the network's own
    // default and not left over from the one shown before.
    EXPECT_TRUE(view_.GroupBoxEncryption->isHidden());
}

// Filling a control can fire the same signal as a person's choice, and its handler would then
// write to the model. The test fills the view twice and compares the model with its state before.
TEST_F(SettingsPage, FillingTheViewWritesNothingBack)
{
    network_->SetRedundantNetID("");
    // The flag is cleared after the redundant ID is set, so that this preparation cannot count as
    // a change. The firmware is set later, so the last check also relies on SetValue leaving the
    // network's flag alone.
    network_->SetModified(false);
    const bool online = network_->IsOnline();
    const bool improved = network_->IsNetIDImproved();
    // With this version the return routes group is shown, so its buttons are among the controls
    // that get filled.
    master_->GetProperty(kIdFirmware)->SetValue("4.0.13.32");
    Show(network_);
    network_->Notify();
    EXPECT_EQ(network_->IsOnline(), online);
    EXPECT_EQ(network_->IsNetIDImproved(), improved);
    EXPECT_EQ(network_->GetRedundantNetID(), "");
    EXPECT_EQ(Setting(TMNetworkTopology::kReturnRoutesKey), "");
    EXPECT_FALSE(master_->GetProperty(TMPropertyNetworkView::kIdTerminalAddressLength)->IsSaveNeeded());
    EXPECT_FALSE(network_->Modified);
}

TEST_F(SettingsPage, RedundancyOffersTheOtherNetworksAndStoresTheChosenOne)
{
    network_->SetName("B");
    TMNetwork* a = holder_.system.AddNetwork(false);
    a->SetName("A");
    TMNetwork* c = holder_.system.AddNetwork(false);
    c->SetName("C");
    // System order: B (made first), A, C.
    Show(network_);
    QStringList items;
    for (int i = 0; i < view_.ComboBoxRedundancy->count(); ++i)
        items << view_.ComboBoxRedundancy->itemText(i);
    // The network on the page is left out of its own list, and "none" stands in front of the
    // others. That puts A at index 1 and C at index 2.
    EXPECT_EQ(items, (QStringList{"none", "A", "C"}));
    view_.ComboBoxRedundancy->setCurrentIndex(2);
    // The ObjectId is stored, not the name shown in the box, and "none" is stored as an empty
    // string.
    EXPECT_EQ(network_->GetRedundantNetID(), c->ObjectId);
    EXPECT_EQ(view_.ComboBoxRedundancy->currentText(), "C");
    view_.ComboBoxRedundancy->setCurrentIndex(0);
    EXPECT_EQ(network_->GetRedundantNetID(), "");
}

TEST_F(SettingsPage, ReturnRoutesOnlineModeAndNetworkIdLevelAreStored)
{
    master_->GetProperty(kIdFirmware)->SetValue("4.0.13.32");
    Show(network_);
    // Cleared only after Show, so that the flag seen below comes from the click alone.
    network_->SetModified(false);
    view_.RadioButtonReturnRoutes->click();
    EXPECT_EQ(Setting(TMNetworkTopology::kReturnRoutesKey), "true");
    EXPECT_TRUE(network_->Modified);
    network_->SetModified(false);
    // The button is checked already, so this click brings no new value and must not mark the
    // network as modified.
    view_.RadioButtonReturnRoutes->click();
    EXPECT_FALSE(network_->Modified);

    view_.PanelOnline->click();
    EXPECT_TRUE(network_->IsOnline());
    EXPECT_TRUE(view_.PanelOnline->isChecked());
    EXPECT_FALSE(view_.LabelOnlineHelp->isHidden());
    view_.PanelOffline->click();
    EXPECT_FALSE(network_->IsOnline());
    EXPECT_TRUE(view_.LabelOnlineHelp->isHidden());

    view_.ComboBoxNetworkIDLevel->setCurrentIndex(1);
    EXPECT_TRUE(network_->IsNetIDImproved());
    // The level reaches the modems too: a_ is a substation, and its own property has to hold the
    // new value.
    EXPECT_EQ(a_->GetProperty(kIdNetworkIdLevel)->GetValue(), "Improved");
}

TEST_F(SettingsPage, CommonSettingsListTheModelsIdsAndEditsGoIntoEveryModem)
{
    UseModel(network_, "ZORVALINK M4Q WYX");
    // The test writes "Plant" into the prototype only, so finding it in the grid shows that the
    // common values are read from there.
    network_->GetPrototype()->GetProperty(kIdNetworkId)->SetValue("Plant");
    Show(network_);
    const auto rows = GridRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3].substr(0, rows[3].find('|')), WyxIdToString(kIdNetworkId));
    // With the bars on both sides the text has to fill a whole cell; a longer value that merely
    // contains it would not match.
    EXPECT_NE(rows[3].find("|Plant|"), std::string::npos) << rows[3];

    std::vector<WyxId> edited;
    // Takes the place of the edit dialog. It records which property it was given, puts the new
    // value into changed as a pair of ID and text, and returns true for an accepted edit.
    view_.EditValue = [&](TMProperty* property, TdWYXValues& changed) {
        edited.push_back(property->GetWyxId());
        changed.emplace_back(property->GetWyxId(), "Field2");
        return true;
    };
    view_.StringGridVariableIdListDblClick(3);
    ASSERT_EQ(edited, (std::vector<WyxId>{kIdNetworkId}));
    // The prototype is in the list as well; the grid shows its value, so the check of row 3 below
    // depends on it.
    for (TMModem* modem : {master_, a_, b_, network_->GetPrototype()})
        EXPECT_EQ(modem->GetProperty(kIdNetworkId)->GetValue(), "Field2");
    EXPECT_NE(GridRows()[3].find("|Field2|"), std::string::npos);

    // A cell without an ID does nothing.
    view_.StringGridVariableIdList->setItem(0, 0, new QTableWidgetItem("WYX ID"));
    view_.StringGridVariableIdListDblClick(0);
    EXPECT_EQ(edited.size(), 1u);
    // Cancel writes nothing.
    view_.EditValue = [&](TMProperty*, TdWYXValues&) { return false; };
    view_.StringGridVariableIdListDblClick(3);
    EXPECT_EQ(a_->GetProperty(kIdNetworkId)->GetValue(), "Field2");
}

TEST_F(SettingsPage, WithoutANetworkOnlyTheIdIsEmptied)
{
    network_->SetNetID("Plant");
    Show(network_);
    EXPECT_FALSE(view_.LabelNetID->text().isEmpty());
    // This matches no network and no modem of the system, so the page is left without a subject.
    view_.SetSubject("no such network");
    EXPECT_TRUE(view_.LabelNetID->text().isEmpty());
    // Both handlers are called directly, with no network behind the page. They have to return
    // quietly, and the check of the scripted dialogs covers the two of them.
    view_.ButtonEncryptionClick();
    view_.StringGridVariableIdListDblClick(1);
    EXPECT_TRUE(dialogs_.Shown().empty());
}
