// The link map of wyxmon rendered offscreen over a loaded system: links gray before any result,
// green once the far modem answered, red after more errors in a row than the error limit and
// green again after its next good result; the error limit follows the retry count; a link stored
// the other way round is drawn on the link already there; diagnostics on the labels; alarm
// pictures and their clearing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "MonitorSystem.h"
#include "Screenshots.h"
#include "drawing/DPObjects.h"
#include "foundation/ObjectId.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "model/MTrigger.h"
#include "monitoring/MClock.h"
#include "monitoring/MLinkMap.h"
#include "monitoring/MMonitor.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "ui_common/DrawPanel.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// Runs a real monitor, link map and draw panel together and reads the outcome back as icons,
// links, colours and rendered pixels. The fixture writes a small system file to a temporary
// folder, loads it and draws network N1; loading can be repeated to change the settings under the
// same map. A test then hands log entries to the monitor and refreshes the map before it looks at
// the panel, except for the turn to red, which is expected straight from processing the error. The
// monitor holds a plain pointer to the map, which is taken away again before the map is destroyed.
QApplication& MapApp()
{
    // QApplication keeps references to argc and argv for its whole life, so they must outlive the
    // first call.
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    // A process can have one application object, so one that another test made is reused.
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

// A TColor has red in its low byte and blue in its third, the reverse of QRgb: 0x0000FF becomes
// qRgb(255, 0, 0). The result has full alpha, so it equals an opaque pixel of the picture.
QRgb Rgb(TColor c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

class LinkMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapApp();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxmap-XXXXXX").string();
        // mkdtemp overwrites the six X in the string itself, so the folder's name is taken from
        // pattern afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        Load(5);
        panel_.resize(640, 400);
        panel_.show();
    }
    void TearDown() override
    {
        // The members go in reverse order, the map before the monitor; without this the monitor
        // would be left with a pointer to a destroyed map.
        monitor_.LinkMap = nullptr;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes the system file anew and loads it over the present one, so a test can call it again
    // for another retry count. The poll item needs no answering port, because the tests pass
    // results in by hand.
    void Load(uint16_t retries)
    {
        TMMonitoringSettings settings;
        settings.LogDir = (dir_ / "logs").string() + "/";
        settings.RetryCount = retries;
        TMPollItem item;
        item.TargetID = "B";
        item.MasterPort = "127.0.0.1:1";
        item.WYXID = kIdVoltage;
        settings.AddPollItem(item);
        std::vector<TMonNetwork> networks(2);
        // The third link repeats the second the other way round, and South's modem D must not turn
        // up while North is shown.
        networks[0] = {"N1", "North", "11", "A", "", "127.0.0.1:5000:COM1", 5,
                       {{"A", "Alpha", 5, 80, 150}, {"B", "Beta", 7, 520, 150}, {"C", "Gamma", 9, 300, 320}},
                       {{"A", "B"}, {"C", "A"}, {"A", "C"}}};
        networks[1] = {"N2", "South", "12", "D", "", "127.0.0.1:5001:COM2", 1, {{"D", "Delta", 1, 50, 50}}, {}};
        monitor_.LoadSystemFile(WriteMonitoringSystem((dir_ / "plant.wqxd").string(), settings, networks));
        monitor_.LinkMap = &map_;
        map_.RefreshLinkMap("N1");
    }
    // The target is looked up by its ID in the loaded system, so that system must contain it. For
    // a reading about a link the caller adds LinkAddress and Partner.
    TMMLogEntry Result(const std::string& target, int command, WyxId id, const std::string& value)
    {
        TMMLogEntry e;
        e.Time = clock_.Now();
        e.Target = monitor_.GetModem(target);
        e.CommandType = command;
        e.WYXID = id;
        e.Value = value;
        e.Connection = "127.0.0.1:1";
        return e;
    }
    // The pair has to be given in the direction the panel stores: after Load there is a link from
    // C to A but none from A to C.
    TColor ColourOf(const std::string& a, const std::string& b) { return panel_.GetLinkObject(a, b)->Color; }
    // Whether the rendered map shows the colour on the first quarter of the link from A to B.
    bool LinkShows(TColor colour)
    {
        const QImage picture = panel_.RenderVisibleWindow();
        const TDPIconObject* a = panel_.GetIconObject("A");
        const TDPIconObject* b = panel_.GetIconObject("B");
        // With the positions from Load, x is 80 + 440 / 4 = 190 and the rows searched are 120 to
        // 179. The link between C and A crosses that column near row 235, so its colour is not
        // taken for this one's.
        const int x = a->Pos.X + (b->Pos.X - a->Pos.X) / 4;
        for (int y = std::min(a->Pos.Y, b->Pos.Y) - 30; y < std::max(a->Pos.Y, b->Pos.Y) + 30; ++y)
            if (y >= 0 && y < picture.height() && picture.pixel(x, y) == Rgb(colour))
                return true;
        return false;
    }

    // Members are made in the order they are declared, and Qt does not allow a widget before the
    // application object exists.
    QApplication& app_ = MapApp();  // before the panel
    fs::path dir_;
    TMSystemClock clock_;
    TMMonitor monitor_{clock_};
    TDrawPanel panel_;
    // Built from the monitor and the panel, so it is declared after both and destroyed before
    // them.
    TMLinkMap map_{monitor_, panel_};
};

TEST_F(LinkMap, LinksTurnGreenThenRedUnderErrorsAndGreenAgain)
{
    ASSERT_EQ(panel_.u32GetIconCount(), 3u) << "only the shown network's modems";
    ASSERT_TRUE(panel_.LinkExists("A", "B"));
    // The label has one half for each end of the link, and both are empty until a level is known.
    EXPECT_EQ(panel_.GetLinkObject("A", "B")->Label, "/");
    EXPECT_EQ(ColourOf("A", "B"), kLinkGray);
    EXPECT_TRUE(LinkShows(kLinkGray));

    // The timer step that processed the result refreshes the map.
    monitor_.ProcessResult(Result("B", kWyxCmdValue, kIdVoltage, "12"));
    map_.RefreshLinkMap("N1");
    EXPECT_EQ(ColourOf("A", "B"), kLinkGreen);
    EXPECT_TRUE(LinkShows(kLinkGreen));
    Screenshot(&panel_, "link_map_green");

    // With five retries the limit is five: errors 1 to 5 leave the link green and the sixth turns
    // it red. The colour is read without a refresh in between.
    for (int i = 1; i <= 6; ++i) {
        monitor_.ProcessResult(Result("B", kWyxCmdError, kIdVoltage, "No Response"));
        EXPECT_EQ(ColourOf("A", "B"), i <= 5 ? kLinkGreen : kLinkRed) << i << " errors in a row, limit 5";
    }
    EXPECT_TRUE(LinkShows(kLinkRed));
    EXPECT_FALSE(LinkShows(kLinkGreen));
    Screenshot(&panel_, "link_map_red");

    // One good result is enough to end the run of errors, however long it was.
    monitor_.ProcessResult(Result("B", kWyxCmdValue, kIdVoltage, "12"));
    map_.RefreshLinkMap("N1");
    EXPECT_EQ(ColourOf("A", "B"), kLinkGreen);
}

TEST_F(LinkMap, ErrorLimitFollowsTheRetryCount)
{
    // Neither 0 nor 1 retries brings the limit below three: the third error in a row still leaves
    // the link green and the fourth turns it red.
    for (uint16_t retries : {0, 1}) {
        Load(retries);
        // The link must be green before the errors start, or the first three checks would find
        // another colour.
        monitor_.ProcessResult(Result("B", kWyxCmdValue, kIdVoltage, "12"));
        map_.RefreshLinkMap("N1");
        for (int i = 1; i <= 4; ++i) {
            monitor_.ProcessResult(Result("B", kWyxCmdError, kIdVoltage, "No Response"));
            EXPECT_EQ(ColourOf("A", "B"), i <= 3 ? kLinkGreen : kLinkRed) << retries << ": " << i;
        }
    }
}

TEST_F(LinkMap, ReverseLinksLabelsDiagnosticsAndAlarms)
{
    // The links C->A and A->C are one link on the map, the one made first.
    EXPECT_TRUE(panel_.LinkExists("C", "A"));
    EXPECT_FALSE(panel_.LinkExists("A", "C"));
    // Three links were in the file; two are drawn, A to B and C to A.
    EXPECT_EQ(panel_.u32GetLinkCount(), 2u);

    TMMLogEntry level = Result("A", kWyxCmdValue, kIdRssi, "-71 from 7");
    // 7 is the address of modem B, which is also named as the partner, so the level belongs to the
    // link between A and B.
    level.LinkAddress = "7";
    level.Partner = monitor_.GetModem("B");
    // This entry takes the queued way into the monitor: it is added as pending and then processed,
    // where the other tests call ProcessResult.
    monitor_.AddPendingResult(level);
    monitor_.ProcessPendingResults();
    map_.RefreshLinkMap("N1");
    // A measured the level and is the link's first modem, so -71 stands before the slash and B's
    // half stays empty.
    EXPECT_EQ(panel_.GetLinkObject("A", "B")->Label, "-71/");

    map_.AdditionalInfo = true;
    monitor_.ProcessResult(Result("A", kWyxCmdValue, kIdVoltage, "12.5"));
    monitor_.ProcessResult(Result("A", kWyxCmdValue, kIdLocalNoise, "-110"));
    map_.RefreshLinkMap("N1");
    const std::string label = panel_.GetIconObject("A")->Label;
    EXPECT_EQ(label.rfind("Alpha ", 0), 0u) << label;
    // The expected text comes from the monitor's own latest value, so the check follows its
    // formatting instead of assuming how 12.5 is written.
    std::string voltage;
    for (const auto& [key, entry] : monitor_.LatestValues)
        if (entry.Target.ID == "A" && entry.WYXID == kIdVoltage)
            voltage = entry.GetStatusValueText();
    EXPECT_NE(label.find(" " + voltage), std::string::npos) << label;
    EXPECT_EQ(label.find("-110"), std::string::npos) << "no noise on labels: " << label;

    // Picture 1 is set by hand to have a known start: the alarm changes it to 5, and clearing must
    // bring back 1.
    panel_.GetIconObject("A")->ImageIndex = 1;
    map_.MarkAlarmOnMap(Result("A", kWyxCmdValue, kIdVoltage, "1"));
    EXPECT_EQ(panel_.GetIconObject("A")->ImageIndex, 5);
    map_.ClearAlarmMarks();
    EXPECT_EQ(panel_.GetIconObject("A")->ImageIndex, 1);
    // Clearing also leaves the link in the colour from the panel's settings.
    EXPECT_EQ(ColourOf("A", "B"), panel_.Settings().Color_Link);

    // Another network empties the map first.
    map_.RefreshLinkMap("N2");
    // South has one modem and no links, so a higher count would mean something of North was left.
    EXPECT_EQ(panel_.u32GetIconCount(), 1u);
    EXPECT_EQ(panel_.u32GetLinkCount(), 0u);
}

// A link-quality trigger in its bad state turns its own link yellow, never a link whose modem IDs
// run together the same way (A1 to 2B, A12 to B).
TEST_F(LinkMap, AFlaggedLinkIsKnownByBothItsModems)
{
    TMMonitoringSettings settings;
    settings.LogDir = (dir_ / "logs").string() + "/";
    std::vector<TMonNetwork> networks(1);
    // Joined without a separator, both pairs read A12B; a flag kept under such a key would colour
    // both links.
    networks[0] = {"N1", "North", "11", "A1", "", "127.0.0.1:5000:COM1", 5,
                   {{"A1", "Alpha", 5, 80, 100}, {"2B", "Bravo", 7, 520, 100}, {"A12", "Charlie", 9, 80, 300},
                    {"B", "Delta", 11, 520, 300}},
                   {{"A1", "2B"}, {"A12", "B"}}};
    monitor_.LoadSystemFile(WriteMonitoringSystem((dir_ / "runs.wqxd").string(), settings, networks));
    TMTrigger weak;
    weak.Name = "Weak link";
    // The trigger is aimed at the system object, not at a modem, and still has to catch A1's
    // reading.
    weak.TargetID = MakeObjectId(otSystem);
    weak.WYXID = kIdRssi;
    weak.Condition = tcDropsBelow;
    weak.Threshold = "-80";
    // Added to the settings already in use, after loading, so it must work without another load.
    monitor_.Settings->AddTrigger(weak);
    map_.RefreshLinkMap("N1");
    ASSERT_TRUE(panel_.LinkExists("A1", "2B"));
    ASSERT_TRUE(panel_.LinkExists("A12", "B"));

    // -90 lies below the threshold of -80, and this first reading is enough: no good one has to
    // come before it.
    TMMLogEntry level = Result("A1", kWyxCmdValue, kIdRssi, "-90");
    level.LinkAddress = "7";
    level.Partner = monitor_.GetModem("2B");
    monitor_.ProcessResult(level);
    map_.RefreshLinkMap("N1");
    EXPECT_EQ(ColourOf("A1", "2B"), kLinkYellow);
    EXPECT_EQ(ColourOf("A12", "B"), kLinkGray);
}

TEST_F(LinkMap, ABackgroundThatIsNoPictureIsToldOnceAndReadOnceItIsOne)
{
    const fs::path file = dir_ / "plan.png";
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the map reads it.
    std::ofstream(file) << "not a picture";
    // One entry for each network, chosen by SelectedIndex; the second stays empty for South.
    monitor_.MapBackgrounds.assign(2, {});
    monitor_.MapBackgrounds[0] = {file.string(), 300, 150, true};
    map_.SelectedIndex = 0;
    EXPECT_THROW(map_.RefreshLinkMap("N1"), Exception);
    EXPECT_NO_THROW(map_.RefreshLinkMap("N1")) << "the same file is not tried again";
    EXPECT_FALSE(panel_.Settings().UseBackgroundImage);

    // A real picture now replaces the text under the same name, so having failed once must not bar
    // the file for good.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
    map_.RefreshLinkMap("N1");
    EXPECT_TRUE(panel_.Settings().UseBackgroundImage);
    // The picture is 200 by 100, but the size set for the network wins.
    EXPECT_EQ(panel_.GetBgSize(), (TSize{300, 150}));
    // The failed attempt is not counted as a picture read.
    EXPECT_EQ(panel_.BackgroundPicturesRead(), 1u);

    // A size changed on the map goes back to the network's at the next refresh, without reading.
    panel_.BGSize(TSize{100, 100}, false, true);
    map_.RefreshLinkMap("N1");
    EXPECT_EQ(panel_.GetBgSize(), (TSize{300, 150}));
    EXPECT_EQ(panel_.BackgroundPicturesRead(), 1u);

    // A network without a picture shows none.
    map_.SelectedIndex = 1;
    // The index chooses the background and the ID chooses the modems, so the two are changed
    // together.
    map_.RefreshLinkMap("N2");
    EXPECT_FALSE(panel_.Settings().UseBackgroundImage);
}

}  // namespace
}  // namespace wyx::test
