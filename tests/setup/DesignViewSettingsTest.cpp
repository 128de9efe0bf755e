// The design view's background settings in the main window: a picture chosen in the real file
// dialog is a change the close asks about, and a click on a view whose picture is missing on
// this machine keeps the network's stored size and changes nothing.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <string>

#include "../filter/TestSupport.h"
#include "ChainNetwork.h"
#include "ModalDialogSupport.h"
#include "MainWindowSupport.h"
#include "files/MXMLHandler.h"
#include "files/XMLUtility.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MSystem.h"
#include "setup/FrameGraphicalNetworkView.h"
#include "ui_common/DrawPanel.h"
#include "ui_common/QtText.h"

using namespace wyx;
using wyx::test::TempFolder;

namespace {

class DesignViewSettings : public test::MainWindowTest {
protected:
    // The network North of the system Plant with the master Hilltop.
    static void BuildNorth(TMSystem& system)
    {
        system.SetName("Plant");
        TMModem* hilltop = test::AddChainNetwork(system, "North", {"Hilltop"})->GetMaster();
        hilltop->X = 60;
        hilltop->Y = 60;
    }
    void Open(const std::string& path)
    {
        test::ChooseInNextFileDialog(ToQString(path));
        form().ExecuteAction("FileOpen");
    }
    TMGraphicalNetworkView* ShowDesign()
    {
        Click(Node("Design", Node("North")));
        auto* view = form().findChild<TMGraphicalNetworkView*>("MGraphicalNetworkView1");
        EXPECT_TRUE(view && view->isVisible());
        return view;
    }

    TempFolder dir_;
};

}  // namespace

TEST_F(DesignViewSettings, AChosenPictureIsAChangeTheCloseAsksAbout)
{
    BuildNorth(system());
    system().ResetModified();
    form().TreeView()->RefreshView();
    TMGraphicalNetworkView* view = ShowDesign();
    ASSERT_NE(view, nullptr);
    QImage picture(160, 80, QImage::Format_RGB32);
    picture.fill(QColor(210, 230, 210));
    const std::string file = dir_.File("site.png");
    ASSERT_TRUE(picture.save(ToQString(file), "PNG"));

    test::ChooseInNextFileDialog(ToQString(file));
    view->findChild<QPushButton*>("Button1")->click();
    TMNetwork* north = system().GetNetwork(0);
    EXPECT_EQ(north->BackgroundFilename, file);
    EXPECT_EQ(north->BackgroundWidth, 160);
    EXPECT_EQ(north->BackgroundHeight, 80);
    EXPECT_TRUE(north->BackgroundAspectRatio);
    EXPECT_TRUE(view->findChild<QCheckBox*>("AspectRatioCheck")->isChecked());
    EXPECT_TRUE(system().IsModified());

    // Closing right away asks; Cancel keeps the window and the choice.
    dialogs_.QueueResult(mrCancel);
    EXPECT_FALSE(form().close());
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().text.rfind("The system Plant has been changed.", 0), 0u)
        << dialogs_.Last().text;
    EXPECT_EQ(north->BackgroundFilename, file);
}

TEST_F(DesignViewSettings, AClickWithoutAPictureKeepsTheStoredSizeAndChangesNothing)
{
    // The picture was on another machine: the file names a folder that is not here.
    TMSystem source;
    BuildNorth(source);
    TMNetwork* stored = source.GetNetwork(0);
    stored->BackgroundFilename = "/no/such/folder/site.png";
    stored->BackgroundWidth = 400;
    stored->BackgroundHeight = 300;
    const std::string path = dir_.File("plant.wqxd");
    XMLUtility::writeProtectedFile(path, MXMLHandler::saveSystem(source, nullptr));
    Open(path);
    ASSERT_EQ(system().GetFileName(), path);
    TMGraphicalNetworkView* view = ShowDesign();
    ASSERT_NE(view, nullptr);
    TDrawPanel* panel = view->findChild<TDrawPanel*>("DrawPanel1");
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->Settings().UseBackgroundImage);

    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(200, 150));
    TMNetwork* north = system().GetNetwork(0);
    EXPECT_EQ(north->BackgroundWidth, 400);
    EXPECT_EQ(north->BackgroundHeight, 300);
    EXPECT_EQ(north->BackgroundFilename, "/no/such/folder/site.png");
    EXPECT_FALSE(system().IsModified());
    // The click still tells where new modems go.
    EXPECT_EQ(north->GetPrototype()->X, 200 + panel->HScrollPos());
}
