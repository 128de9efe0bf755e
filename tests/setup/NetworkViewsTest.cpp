// The design view's graph, link rules, positions, labels, routing tables and
// background picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "NetworkViewSupport.h"
#include "Screenshots.h"
#include "UiTestSupport.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "model/MSubjectLookup.h"
#include "model/MSystem.h"
#include "protocol/WYXIdentifiers.h"
#include "setup/FrameGraphicalNetworkView.h"
#include "ui_common/DrawPanel.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::App;
using wyx::test::NetworkViewFixture;
namespace fs = std::filesystem;

namespace {

// Drives the design view with mouse events sent directly to its panel and compares three things:
// the panel's icons and links, the network's modems and links, and the dialogs shown. The panel
// belongs to the view; panel_ only points to it.
class DesignView : public NetworkViewFixture {
protected:
    void SetUp() override
    {
        NetworkViewFixture::SetUp();
        view_.resize(700, 450);
        view_.show();
        view_.SetSubject(network_->ObjectId);
        panel_ = view_.DrawPanel1;
        ASSERT_NE(panel_, nullptr);
    }
    // The person draws a link from one icon to another: select, free line, release on the target.
    void DrawLink(TMModem* from, TMModem* to)
    {
        // The model's X and Y serve directly as panel coordinates. The last state argument is the
        // buttons held after the event: ssLeft for a press, 0 for a release.
        panel_->MouseDown(TMouseButton::mbLeft, ssLeft, from->X, from->Y);
        panel_->MouseUp(TMouseButton::mbLeft, 0, from->X, from->Y);
        // AddLink starts from the active icon, so the click before it must have selected the
        // source.
        ASSERT_EQ(panel_->ActiveIconName(), from->ObjectId);
        view_.AddLink();
        ASSERT_TRUE(panel_->bFreeLine());
        panel_->MouseDown(TMouseButton::mbLeft, ssLeft, to->X, to->Y);
        panel_->MouseUp(TMouseButton::mbLeft, 0, to->X, to->Y);
    }
    // Every panel link as "source>target" by modem name.
    std::vector<std::string> PanelLinks()
    {
        std::vector<std::string> links;
        for (uint32_t i = 0; i < panel_->u32GetLinkCount(); ++i) {
            const TDPLinkObject* link = panel_->GetLinkObjectByIndex(i);
            links.push_back(NameOf(link->SourceName) + ">" + NameOf(link->TargetName));
        }
        return links;
    }
    std::vector<std::string> ModelLinks()
    {
        std::vector<std::string> links;
        for (const auto& link : network_->GetLinks())
            links.push_back(NameOf(link->Modem1) + ">" + NameOf(link->Modem2));
        return links;
    }
    std::string NameOf(const std::string& id)
    {
        TMModem* modem = network_->FindModem(id);
        // An id without a modem becomes "?" and the id, so a stale link end shows up as a readable
        // difference in the comparison and does not dereference null.
        return modem ? modem->GetName() : "?" + id;
    }
    // Every panel link's ends name an icon of the panel and a modem of the network.
    void ExpectNothingDangling()
    {
        for (uint32_t i = 0; i < panel_->u32GetIconCount(); ++i)
            EXPECT_NE(network_->FindModem(panel_->GetIconObjectByIndex(i)->Name), nullptr);
        for (uint32_t i = 0; i < panel_->u32GetLinkCount(); ++i) {
            const TDPLinkObject* link = panel_->GetLinkObjectByIndex(i);
            EXPECT_TRUE(panel_->IconExists(link->SourceName));
            EXPECT_TRUE(panel_->IconExists(link->TargetName));
            // Asked with the panel's own source and target, so a link that was turned round must
            // have been turned in both places.
            EXPECT_NE(network_->FindLink(link->SourceName, link->TargetName), nullptr);
        }
        for (const std::string& name : panel_->ActiveIconNames().Items())
            EXPECT_TRUE(panel_->IconExists(name));
        // The loops above go from the panel to the model only. Equal counts close the other
        // direction: with no duplicates, no modem lacks its icon and no model link is missing on
        // the panel.
        EXPECT_EQ(panel_->u32GetLinkCount(), network_->GetLinkCount());
        EXPECT_EQ(panel_->u32GetIconCount(), network_->GetModemCount());
    }

    TMGraphicalNetworkView view_;
    TDrawPanel* panel_ = nullptr;
};

using Links = std::vector<std::string>;

}  // namespace

TEST_F(DesignView, ShowsOneIconPerModemAtItsPositionAndTheModelsLinks)
{
    TMLink* link = nullptr;
    // The link is made in the model while the view is already shown, and nothing refreshes the
    // view by hand; the panel has to follow the network's own notification.
    ASSERT_EQ(network_->ConnectModems(master_, a_, &link), crConnected);
    EXPECT_EQ(panel_->u32GetIconCount(), 3u);
    const TDPIconObject* icon = panel_->GetIconObject(b_->ObjectId);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Pos, (TPoint{200, 200}));
    EXPECT_EQ(icon->Label, "B");
    EXPECT_EQ(panel_->GetIconObject(master_->ObjectId)->ImageIndex, 2);
    EXPECT_EQ(PanelLinks(), (Links{"Master>A"}));
    EXPECT_EQ(panel_->GetLinkObject(master_->ObjectId, a_->ObjectId)->Color, 0xFF0000u);
    EXPECT_EQ(view_.GetSelection(), "");
    wyx::test::Screenshot(&view_, "network_design_view");
}

// Drawn as A>Master, kept as Master>A: the link is turned round without a message, and the panel
// must show the turned link in place of the drawn one.
TEST_F(DesignView, ALinkDrawnIntoTheMasterBecomesTheLinkFromTheMaster)
{
    DrawLink(a_, master_);
    EXPECT_EQ(ModelLinks(), (Links{"Master>A"}));
    EXPECT_EQ(PanelLinks(), (Links{"Master>A"}));
    EXPECT_TRUE(dialogs_.Shown().empty());
    ExpectNothingDangling();
}

TEST_F(DesignView, RefusedLinksShowTheirMessageAndLeaveNoLinkOnThePanel)
{
    ASSERT_EQ(network_->ConnectModems(master_, a_, nullptr), crConnected);
    // A second link between linked modems, drawn the other way round.
    DrawLink(a_, master_);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot create duplicate links!"}));
    EXPECT_EQ(PanelLinks(), (Links{"Master>A"}));

    // Into a modem with an incoming link, when the reverse is refused as well.
    ASSERT_EQ(network_->ConnectModems(master_, b_, nullptr), crConnected);
    // Forgets the first message, so that Texts() below holds the second refusal alone.
    dialogs_.Clear();
    // Both directions fail here: A>B because B already has Master>B coming in, and B>A because A
    // already has Master>A. With nothing left to try, the person is told.
    DrawLink(a_, b_);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Only one incoming link per modem allowed."}));
    EXPECT_EQ(ModelLinks(), (Links{"Master>A", "Master>B"}));
    EXPECT_EQ(PanelLinks(), (Links{"Master>A", "Master>B"}));
    ExpectNothingDangling();
    wyx::test::Screenshot(&view_, "network_design_view_links");
}

TEST_F(DesignView, DeletingAModemWhileItsIconIsDraggedLeavesNothingDangling)
{
    ASSERT_EQ(network_->ConnectModems(master_, a_, nullptr), crConnected);
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, a_->X, a_->Y);
    // The move makes this a drag in progress, with the view holding the button state while the
    // modem goes away.
    panel_->MouseMove(ssLeft, a_->X + 20, a_->Y + 20);
    ASSERT_TRUE(view_.LeftButtonDown);
    ASSERT_TRUE(network_->DeleteModem(a_->ObjectId));
    // The modem is gone after DeleteModem, so the pointer is cleared and the rest of the drag uses
    // plain numbers for the position.
    a_ = nullptr;
    panel_->MouseMove(ssLeft, 250, 100);
    panel_->MouseUp(TMouseButton::mbLeft, 0, 250, 100);
    EXPECT_FALSE(view_.LeftButtonDown);
    EXPECT_EQ(view_.GetSelection(), "");
    // The link from the master went together with the modem it led to.
    EXPECT_EQ(PanelLinks(), Links{});
    ExpectNothingDangling();
    // The others kept their places.
    EXPECT_EQ(master_->X, 60);
    EXPECT_EQ(b_->X, 200);
    EXPECT_EQ(b_->Y, 200);
}

TEST_F(DesignView, DeletingAModemWhileALinkIsDrawnFromOrToItLeavesNothingDangling)
{
    // The source goes while the line is drawn.
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, a_->X, a_->Y);
    panel_->MouseUp(TMouseButton::mbLeft, 0, a_->X, a_->Y);
    view_.AddLink();
    ASSERT_TRUE(panel_->bFreeLine());
    ASSERT_TRUE(network_->DeleteModem(a_->ObjectId));
    // A press and release on B would normally finish the link; without its source it must end the
    // free line and create nothing.
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, b_->X, b_->Y);
    panel_->MouseUp(TMouseButton::mbLeft, 0, b_->X, b_->Y);
    EXPECT_EQ(network_->GetLinkCount(), 0u);
    ExpectNothingDangling();

    // The target goes while the line is drawn: released where its icon was.
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, master_->X, master_->Y);
    panel_->MouseUp(TMouseButton::mbLeft, 0, master_->X, master_->Y);
    view_.AddLink();
    // Read before the deletion, since b_ must not be used after it.
    const int bx = b_->X, by = b_->Y;
    ASSERT_TRUE(network_->DeleteModem(b_->ObjectId));
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, bx, by);
    panel_->MouseUp(TMouseButton::mbLeft, 0, bx, by);
    EXPECT_EQ(network_->GetLinkCount(), 0u);
    // Covers both halves: a line that lost one of its ends is dropped without a message.
    EXPECT_TRUE(dialogs_.Shown().empty());
    ExpectNothingDangling();
}

TEST_F(DesignView, MovedIconsWriteTheirPositionsAndANotificationDuringTheDragMovesNothing)
{
    panel_->MouseDown(TMouseButton::mbLeft, ssLeft, b_->X, b_->Y);
    panel_->MouseMove(ssLeft, 300, 250);
    // A notification while the button is held leaves the icon where the person holds it.
    network_->Notify();
    EXPECT_EQ(panel_->GetIconObject(b_->ObjectId)->Pos, (TPoint{300, 250}));
    // During the drag only the panel knows the new place. The model keeps 200 until the button is
    // released, and then takes 300 and 250 in one step.
    EXPECT_EQ(b_->X, 200);
    panel_->MouseUp(TMouseButton::mbLeft, 0, 300, 250);
    EXPECT_EQ(b_->X, 300);
    EXPECT_EQ(b_->Y, 250);
    EXPECT_TRUE(network_->Modified);
    // New modems are placed from the release point.
    EXPECT_EQ(network_->GetPrototype()->X, 300);
    EXPECT_EQ(network_->GetPrototype()->Y, 250);
    EXPECT_EQ(view_.GetSelection(), b_->ObjectId);
}

TEST_F(DesignView, LabelsFollowTheChosenKind)
{
    // Replaces the address 2 given by the fixture, so the labels below must show the current value
    // and not the one the view first saw.
    a_->SetAddress(5);
    view_.RadioButtonAll->click();
    // The full label joins the name, the address and the TAs, whose part stays in place even when
    // it is empty.
    EXPECT_EQ(panel_->GetIconObject(a_->ObjectId)->Label, "A[A:5][TAs:]");
    view_.RadioButtonAddresses->click();
    EXPECT_EQ(panel_->GetIconObject(a_->ObjectId)->Label, "5");
    view_.RadioButtonNames->click();
    EXPECT_EQ(panel_->GetIconObject(a_->ObjectId)->Label, "A");
    // Small icons: the small pictures and thin links.
    view_.ComboBoxIconSizeSelect(0);
    // The chosen size is kept in the network, while the panel's icon size and link width follow
    // from it.
    EXPECT_EQ(network_->GetIconSize(), 0);
    EXPECT_EQ(panel_->IconSize(), (TSize{10, 10}));
    EXPECT_EQ(panel_->Settings().LineWidth_Link, 1);
}

TEST_F(DesignView, RoutingTablesListTheMastersRouteEntries)
{
    master_->GetProperty(kIdRouteCount)->SetValue("3");
    // The part after the colon is a hexadecimal address and the part before it is copied as it
    // stands: "0102:000000FF" becomes the filter's text for 0xFF, then ":0102".
    master_->GetProperty(kIdRouteTableFirst)->SetValue("0102:000000FF");
    // An entry without a colon still takes its row, as an empty one, so the later entries keep
    // their positions.
    master_->GetProperty(kIdRouteTableFirst + 1)->SetValue("no colon");
    master_->GetProperty(kIdRouteTableFirst + 2)->SetValue("FFFF:00000010");
    master_->GetProperty(kIdRouteTableFirst + 3)->SetValue("0405:00000011");  // beyond the count
    view_.CheckBoxShowRoutes->click();
    network_->Notify();
    EXPECT_TRUE(view_.PanelRoutingTables->isVisible());
    ASSERT_EQ(view_.ListBoxRoutingTables->count(), 3);
    // The expected text comes from the network's own filter set, so the test does not depend on
    // how that filter writes an address.
    const std::string filter255 = network_->GetFilterSet()->AddressToText(0xFF, 3);
    EXPECT_EQ(FromQString(view_.ListBoxRoutingTables->item(0)->text()), filter255 + ":0102");
    EXPECT_EQ(view_.ListBoxRoutingTables->item(1)->text(), "");
    EXPECT_EQ(FromQString(view_.ListBoxRoutingTables->item(2)->text()),
              network_->GetFilterSet()->AddressToText(0x10, 3) + ":FFFF");
    EXPECT_EQ(view_.Label2->text(), " Routing Tables of Master [changed]");
    wyx::test::Screenshot(&view_, "network_design_view_routing_tables");
}

namespace {

// Adds a temporary folder of its own to each test, for the pictures and for the place where the
// system file is said to be.
class DesignViewBackground : public DesignView {
protected:
    void SetUp() override
    {
        DesignView::SetUp();
        std::string pattern = (fs::temp_directory_path() / "wyxdesign-XXXXXX").string();
        // mkdtemp writes the unique name over the six X in the buffer, so pattern is copied to
        // dir_ only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code form does not throw when something cannot be removed. It also copes with
        // an empty dir_, since TearDown runs even after a failed SetUp.
        fs::remove_all(dir_, ec);
    }
    std::string WritePicture(const std::string& name)
    {
        QImage picture(120, 60, QImage::Format_RGB32);
        picture.fill(QColor(200, 230, 200));
        const std::string path = (dir_ / name).string();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(picture.save(ToQString(path), "PNG"));
        return path;
    }
    fs::path dir_;
};

}  // namespace

TEST_F(DesignViewBackground, AnUnreadablePictureGivesAClearMessageAndAnEmptyBackground)
{
    const std::string bad = (dir_ / "map.png").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the view opens the file.
    std::ofstream(bad) << "this is no picture";
    network_->BackgroundFilename = bad;
    network_->BackgroundWidth = 400;
    network_->BackgroundHeight = 300;
    view_.SetNetwork(network_);
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_NE(dialogs_.Last().text.find("cannot be read"), std::string::npos) << dialogs_.Last().text;
    EXPECT_NE(dialogs_.Last().text.find(bad), std::string::npos);
    // The stored 400 by 300 must not be used for a picture that did not load: the panel's
    // background stays 0 by 0, while the path is kept in the network.
    EXPECT_EQ(panel_->GetBgSize(), (TSize{0, 0}));
    EXPECT_EQ(network_->BackgroundFilename, bad);
    EXPECT_EQ(panel_->u32GetIconCount(), 3u);
    // Showing the network again does not repeat the message.
    view_.SetNetwork(network_);
    EXPECT_EQ(dialogs_.Shown().size(), 1u);

    // The same file chosen with "Background": a message, the settings unchanged.
    dialogs_.Clear();
    // Takes the place of the file dialog and returns the chosen path.
    view_.ChooseBackgroundFile = [&] { return bad; };
    view_.Button1->click();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_NE(dialogs_.Last().text.find("cannot be used as background"), std::string::npos);
    // A refused choice leaves the stored size at 400, and the wording differs from the message
    // given when a stored picture fails to load.
    EXPECT_EQ(network_->BackgroundWidth, 400);
    EXPECT_EQ(panel_->GetBgSize(), (TSize{0, 0}));
}

TEST_F(DesignViewBackground, APictureIsChosenClearedAndFoundBesideAMovedSystemFile)
{
    const std::string good = WritePicture("site.png");
    view_.ChooseBackgroundFile = [&] { return good; };
    view_.Button1->click();
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(network_->BackgroundFilename, good);
    // Choosing a picture takes over its own size, the 120 by 60 that WritePicture gave it.
    EXPECT_EQ(network_->BackgroundWidth, 120);
    EXPECT_EQ(network_->BackgroundHeight, 60);
    EXPECT_TRUE(view_.AspectRatioCheck->isChecked());
    EXPECT_EQ(panel_->GetBgSize(), (TSize{120, 60}));
    wyx::test::Screenshot(&view_, "network_design_view_background");

    view_.Button2->click();
    EXPECT_EQ(network_->BackgroundFilename, "");
    EXPECT_TRUE(network_->Modified);
    // Clearing empties the path alone; the size stays stored.
    EXPECT_EQ(network_->BackgroundWidth, 120);

    // The system and its picture moved: the stored path names a folder that is gone.
    network_->BackgroundFilename = "/no/such/folder/site.png";
    // Only the folder of this name matters, as plant.wyx itself is never written. The stored
    // folder is missing, so site.png is looked for next to the system file and found in dir_,
    // without a message.
    holder_.system.SetFileName((dir_ / "plant.wyx").string());
    view_.SetNetwork(network_);
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(panel_->GetBgSize(), (TSize{120, 60}));
}
