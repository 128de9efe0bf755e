// The drawing control's window: pixels of links, arrows, icons, labels and frames at their
// computed points, scrolling, pictures, saving the plane, and mouse gestures driven through Qt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Screenshots.h"
#include "platform/Exception.h"
#include "ui_common/DrawPanel.h"

using namespace wyx;
using wyx::test::Screenshot;

namespace {

// Creates the application on the first call and leaves it alive for the tests that follow.
void EnsureApp()
{
    // QApplication keeps references to argc and argv, so they need static storage to outlive this
    // call.
    static int argc = 1;
    static char name[] = "ui_common_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

// Red sits in the lowest byte of a TColor, then green, then blue: 0x008000 becomes (0, 128, 0).
QColor Color(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Gives each test a fresh panel of 400 x 300 pixels. Until a test scrolls, window pixels and plane
// coordinates are the same numbers, which is why icon positions can be used directly as pixel
// positions.
class DrawPanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        panel = std::make_unique<TDrawPanel>();
        panel->resize(400, 300);
        panel->show();
        // show() alone does not mean the window is up. The visibility checks and the mouse events
        // need an exposed window, so the setup stops here if that fails.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    // The worked example: A at (100, 100), B at (300, 200), the link A->B.
    void AddWorkedLink()
    {
        panel->CreateIcon("A", "", 100, 100, 0);
        panel->CreateIcon("B", "", 300, 200, 0);
        ASSERT_TRUE(panel->CreateLink("A", "B", "x"));
    }

    // Takes a new picture on each call, so it reflects changes made since the last one. The
    // coordinates count from the window's corner: after scrolling to (1300, 1050), the plane point
    // (1500, 1200) is read at (200, 150).
    QColor PixelAt(int x, int y) { return QColor(panel->RenderVisibleWindow().pixel(x, y)); }

    std::unique_ptr<TDrawPanel> panel;
};

TEST_F(DrawPanelWindow, LinkLineAndArrowWingsWhereTheGeometryPutsThem)
{
    AddWorkedLink();
    // The points below hold only for this radius. The centres are 223.6 apart, so 28 along the
    // link is 25.04 across and 12.52 down. That gives (125.04, 112.52) and (274.96, 187.48), cut
    // to (125, 112) and (274, 187).
    ASSERT_EQ(panel->GetMaxRadius(), 28);
    const QImage image = Screenshot(panel.get(), "draw_panel_link_with_arrow");
    ASSERT_EQ(image.size(), QSize(400, 300));
    const QColor link = Color(panel->Settings().Color_Link);
    const QColor background = Color(panel->Settings().Color_Background);

    // The line from (125, 112) to (274, 187), the tip at (274, 187), the wings at (255, 189) and
    // (265, 170); the points between tip and wing lie on the wing strokes.
    const QPoint onLink[] = {{125, 112}, {155, 127}, {250, 175}, {274, 187}, {255, 189}, {265, 170},
                             {264, 188}, {269, 178}};
    for (const QPoint& p : onLink)
        EXPECT_EQ(image.pixelColor(p), link) << p.x() << "," << p.y();
    // Inside the icons' circles the line stops; the arrow's inside stays empty.
    const QPoint empty[] = {{115, 100}, {285, 195}, {262, 185}, {200, 60}};
    // (115, 100) is 15 from A's centre, which is outside the icon's own box, half a side being 10,
    // but inside the radius of 28 that the line keeps clear.
    for (const QPoint& p : empty)
        EXPECT_EQ(image.pixelColor(p), background) << p.x() << "," << p.y();
    // The default icon: a red disc centred on the icon.
    EXPECT_EQ(image.pixelColor(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 200), QColor(255, 0, 0));
}

TEST_F(DrawPanelWindow, LabelsAndSelectionFrames)
{
    AddWorkedLink();
    panel->GetIconObject("A")->Label = "Hilltop";
    // The label has to be opaque, because the checks below find its extent by its background
    // colour.
    panel->vSetIconLabelBgTransparent(false);
    panel->vSetActiveLink("A", "B");
    const QImage linkSelected = Screenshot(panel.get(), "draw_panel_selected_link_and_opaque_label");

    const TDPLinkObject& link = *panel->GetLinkObject("A", "B");
    const TRect box = panel->LinkLabelRect(link);
    const int d = panel->Settings().HiLiteDistance + 2;
    const QColor hilite = Color(panel->Settings().Color_HiLite);
    // The frame d pixels outside the label box, on its left edge and its top edge.
    EXPECT_EQ(linkSelected.pixelColor(box.Left - d, (box.Top + box.Bottom) / 2), hilite);
    EXPECT_EQ(linkSelected.pixelColor((box.Left + box.Right) / 2, box.Top - d), hilite);
    // The label's box is filled with the label background up to its corner.
    EXPECT_EQ(linkSelected.pixelColor(box.Left, box.Top), Color(panel->Settings().Color_LinkLabelBg));

    // The icon label ends r below the centre, on its opaque background, centred under the icon.
    const int r = panel->GetMaxRadius();
    // With a radius of 28, row 127 still belongs to the label and row 129 no longer does.
    const QColor labelBg = Color(panel->Settings().Color_IconLabelBg);
    EXPECT_EQ(linkSelected.pixelColor(100, 100 + r - 1), labelBg);
    EXPECT_NE(linkSelected.pixelColor(100, 100 + r + 1), labelBg);

    // A selected icon's frame: m = distance + width outside the 20 x 20 box.
    panel->vSetActiveIcon("B");
    const QImage iconSelected = Screenshot(panel.get(), "draw_panel_selected_icon");
    // B's box starts 10 left of and 10 above its centre, at (290, 190), so the frame's top edge is
    // looked for at y = 190 - m and its left edge at x = 290 - m.
    const int m = panel->Settings().HiLiteDistance + panel->Settings().LineWidth_HiLite;
    EXPECT_EQ(iconSelected.pixelColor(300, 190 - m), hilite);
    EXPECT_EQ(iconSelected.pixelColor(290 - m, 200), hilite);
    // The earlier picture was taken while the link was selected, so it proves that the colour at
    // this pixel comes from selecting B and not from the icon itself.
    EXPECT_NE(linkSelected.pixelColor(300, 190 - m), hilite);
}

TEST_F(DrawPanelWindow, ScrollingShowsAnotherWindowOfThePlane)
{
    panel->CreateIcon("far", "", 1500, 1200, 0);
    // Before scrolling, this pixel shows the plane's point (200, 150), which is empty. Without
    // this check the later red pixel would prove little.
    EXPECT_NE(PixelAt(200, 150), QColor(255, 0, 0));
    // The range ends where the window's right edge meets the plane's: 3000 wide less the 400
    // shown.
    EXPECT_EQ(panel->HScrollBar()->maximum(), 3000 - 400);
    EXPECT_TRUE(panel->HScrollBar()->isVisible());
    // The values are chosen to bring the icon to the middle of the window: 1500 - 1300 = 200 and
    // 1200 - 1050 = 150.
    panel->HScrollBar()->setValue(1300);
    panel->VScrollBar()->setValue(1050);
    EXPECT_EQ(panel->HScrollPos(), 1300);
    EXPECT_EQ(PixelAt(200, 150), QColor(255, 0, 0));
    Screenshot(panel.get(), "draw_panel_scrolled");
}

TEST_F(DrawPanelWindow, FreeLineDrawnWithTheMouseCreatesTheLink)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 300, 200, 0);
    std::vector<std::string> created;
    // Collecting the labels checks two things at once: that the callback comes exactly once, and
    // that a link drawn by hand is labelled from its two ends.
    panel->OnLinkCreated = [&](TDPLinkObject* link) { created.push_back(link->Label); };

    // The free line starts at the active icon, so A has to be selected before the mode is switched
    // on.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(panel->ActiveIconName(), "A");
    panel->vSetFreeLine(true);
    QTest::mouseMove(panel.get(), QPoint(250, 250));
    EXPECT_EQ(panel->GetMousePosOnBackPlane(), (TPoint{250, 250}));
    // The rubber line follows the pointer.
    const QImage rubber = Screenshot(panel.get(), "draw_panel_free_line");
    // (175, 175) is halfway between A at (100, 100) and the pointer at (250, 250), so it must lie
    // on the line.
    EXPECT_EQ(rubber.pixelColor(175, 175), Color(panel->Settings().Color_Link));

    // The click on B finishes the line: the link runs in the direction drawn, B becomes the active
    // icon and the mode ends by itself.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(panel->LinkExists("A", "B"));
    EXPECT_FALSE(panel->LinkExists("B", "A"));
    EXPECT_EQ(created, (std::vector<std::string>{"A:B"}));
    EXPECT_EQ(panel->ActiveIconName(), "B");
    EXPECT_FALSE(panel->bFreeLine());
}

TEST_F(DrawPanelWindow, DragAndRubberBandWithTheMouse)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 200, 150, 0);
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(panel.get(), QPoint(150, 220));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(150, 220));
    // The icon was gripped at its centre, so its new position equals the point of release.
    EXPECT_EQ(panel->GetIconObject("A")->Pos, (TPoint{150, 220}));

    // This press hits empty plane, so the moves that follow open a selection band instead of
    // dragging an icon.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(20, 20));
    // The small first move matters: the band's left edge is looked for at x = 21 below, not at 20
    // where the button went down.
    QTest::mouseMove(panel.get(), QPoint(21, 21));
    QTest::mouseMove(panel.get(), QPoint(250, 250));
    EXPECT_TRUE(panel->bGroupSelecting());
    const QImage band = Screenshot(panel.get(), "draw_panel_rubber_band");
    // A dotted frame: some of its pixels on the left edge carry the frame colour.
    int dots = 0;
    // A dotted line leaves gaps, so no single pixel is tested. Of the 210 rows from 30 to 239,
    // more than 20 must carry the colour.
    for (int y = 30; y < 240; ++y)
        dots += band.pixelColor(21, y) == Color(panel->Settings().Color_MultiSelect);
    EXPECT_GT(dots, 20);
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(250, 250));
    // The band reaches to (250, 250) and so holds both B at (200, 150) and A, which the drag above
    // left at (150, 220).
    EXPECT_EQ(panel->u32GetActiveIconCount(), 2u);
    Screenshot(panel.get(), "draw_panel_group_selected");
}

TEST_F(DrawPanelWindow, DoubleClickOnAnIconIsReportedOnce)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    int active = 0;
    std::vector<std::string> doubled;
    panel->OnIconActive = [&](TDrawPanelCore*) { ++active; };
    // Names are collected instead of counted, so the check covers which icon was reported as well
    // as how often.
    panel->OnIconDoubleClicked = [&](TDPIconObject* icon) { doubled.push_back(icon->Name); };
    // The platform's order: press, release, the second press as a double click, release.
    QTest::mouseDClick(panel.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(doubled, (std::vector<std::string>{"A"}));
    // The release that ends the pair must also clear the pending state, so that it does not carry
    // over into the next click.
    EXPECT_FALSE(panel->bDblClickPending());
    EXPECT_LE(active, 1);  // only the first release of the pair, if the platform sends one
}

TEST_F(DrawPanelWindow, HeldButtonNearTheEdgeScrollsAFreeLine)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->vSetActiveIcon("A");
    panel->vSetFreeLine(true);
    // x = 390 is 10 pixels from the right edge of the 400 wide window, close enough to start
    // scrolling.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(390, 150));
    QTest::mouseMove(panel.get(), QPoint(392, 150));
    // The steps come from the event loop, so the test has to wait for them. Two steps' distance,
    // with the pointer at rest, shows that scrolling repeats while the button is held. The 20
    // seconds are only an upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->HScrollPos() >= 2 * panel->Settings().PanelScrollSpeed; }, 20000));
    // y = 150 is halfway down the window, far from both horizontal edges, so nothing may scroll
    // vertically.
    EXPECT_EQ(panel->VScrollPos(), 0);
    Screenshot(panel.get(), "draw_panel_free_line_scrolling");
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(392, 150));
    // The release ends the steps.
    const int stopped = panel->HScrollPos();
    // Three intervals are long enough for a step to show if the scrolling were still running.
    QTest::qWait(3 * TDrawPanel::AutoScrollInterval);
    EXPECT_EQ(panel->HScrollPos(), stopped);
}

TEST_F(DrawPanelWindow, RightClickOpensTheIconMenu)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    QMenu menu;
    menu.addAction("Properties");
    panel->IconPopupMenu = &menu;
    QTest::mouseClick(panel.get(), Qt::RightButton, {}, QPoint(100, 100));
    // Getting here with the menu still open shows that the panel does not block until an entry is
    // chosen.
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(DrawPanelWindow, BackgroundPictureAndItsHandle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    const QString file = folder.filePath("map.png");
    ASSERT_TRUE(picture.save(file));

    // A failed load must throw and also leave the setting off, so the panel does not count on a
    // picture it never got.
    EXPECT_THROW(panel->LoadBackgroundImage(folder.filePath("missing.png").toStdString()), Exception);
    EXPECT_FALSE(panel->Settings().UseBackgroundImage);

    EXPECT_EQ(panel->LoadBackgroundImage(file.toStdString()), (TSize{200, 100}));
    panel->CreateIcon("A", "", 300, 200, 0);
    Screenshot(panel.get(), "draw_panel_background");
    EXPECT_EQ(PixelAt(50, 50), QColor(0, 0, 255));
    // The handle sits at the picture's lower right corner, (200, 100), which is also where the
    // drag below takes hold.
    EXPECT_EQ(PixelAt(196, 99), QColor(0, 0, 0));  // the handle's frame

    // Drag the handle with the mouse, keeping the picture's shape.
    panel->bKeepBgAspectRatio = true;
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(panel.get(), QPoint(300, 120));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(300, 120));
    // The pointer went 100 right but only 20 down. The width of 300 is taken over and the height
    // follows from the picture's 2:1 shape, giving 150 instead of 120.
    EXPECT_EQ(panel->GetBgSize(), (TSize{300, 150}));
    // This point lies outside the original 200 x 100, so blue here means that the picture was
    // stretched and not just given a new size.
    EXPECT_EQ(PixelAt(280, 140), QColor(0, 0, 255));

    panel->ClearBackgroundImage();
    EXPECT_EQ(PixelAt(50, 50), Color(panel->Settings().Color_Background));
}

TEST_F(DrawPanelWindow, ImageListPicturesAndTheirTransparentColour)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 255));  // the lower left pixel's colour: transparent
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            picture.setPixelColor(x, y, QColor(0, 128, 128));
    const QList<QImage> images{picture};
    panel->SetIconImageList(&images);
    EXPECT_EQ(panel->IconSize(), (TSize{32, 32}));
    // The first term fits half the diagonal of a 32 x 32 picture, 22.6 rounded up to 23. The
    // radius therefore grows with the picture size.
    EXPECT_EQ(panel->GetMaxRadius(), 23 + 10 + 1 + 2);

    panel->CreateIcon("A", "", 100, 100, 0);
    // The list holds one picture, so index 7 has none. The icon must still be created, with
    // nothing drawn at its place.
    panel->CreateIcon("missing picture", "", 200, 100, 7);
    Screenshot(panel.get(), "draw_panel_image_list");
    EXPECT_EQ(PixelAt(100, 100), QColor(0, 128, 128));
    // The picture covers 84 to 115 in both directions, so (86, 86) is its pixel (2, 2), part of
    // the transparent border.
    EXPECT_EQ(PixelAt(86, 86), Color(panel->Settings().Color_Background));
    EXPECT_EQ(PixelAt(200, 100), Color(panel->Settings().Color_Background));
    // The box follows the picture size.
    EXPECT_EQ(panel->strGetIconName(84, 84), "A");
    EXPECT_EQ(panel->strGetIconName(83, 84), "");
}

TEST_F(DrawPanelWindow, SavingThePlaneAndTheVisibleWindow)
{
    // The icon lies far outside the 400 x 300 window, so only the picture of the whole plane can
    // contain it.
    panel->CreateIcon("far", "", 2500, 2500, 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString whole = folder.filePath("plane.bmp");
    const QString visible = folder.filePath("visible.bmp");
    panel->SaveDrawPanelAs(whole.toStdString());
    panel->SaveVisibleDrawPanelAs(visible.toStdString());

    const QImage plane(whole);
    ASSERT_EQ(plane.size(), QSize(3000, 3000));
    // Drawn afresh, also far outside the window shown so far.
    EXPECT_EQ(plane.pixelColor(2500, 2500), QColor(255, 0, 0));
    EXPECT_EQ(QImage(visible).size(), QSize(400, 300));

    // A file that cannot be written must be reported as an exception, not passed over silently.
    EXPECT_THROW(panel->SaveDrawPanelAs(folder.filePath("no/such/folder/x.bmp").toStdString()), Exception);
}

TEST_F(DrawPanelWindow, SizeFollowsThePlaneRules)
{
    panel->resize(3500, 100);
    QApplication::processEvents();
    // The window may not grow beyond the plane, so 3500 is cut to 3000, while the height of 100 is
    // raised to the minimum.
    EXPECT_EQ(panel->width(), 3000);
    EXPECT_EQ(panel->height(), 156);

    // Without the virtual plane, the plane takes the window's size. Nothing is left to scroll, so
    // the bars disappear.
    panel->vSetVirtualBackPlane(false);
    EXPECT_FALSE(panel->HScrollBar()->isVisible());
    panel->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(panel->GetBackPlaneWidth(), 500);
    EXPECT_EQ(panel->GetBackPlaneHeight(), 400);
    Screenshot(panel.get(), "draw_panel_fixed_plane");
}

}  // namespace
