// The trend series of a loaded system without a window: one per poll item key, arranged on one
// panel or one per WYX ID, the selected series forgotten when the series go, numeric results as
// points, and a day's log read back into the series, history and latest values.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "MonitorFixtures.h"
#include "MonitorSystem.h"
#include "foundation/WYXIds.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MMonitor.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// The hex digits carry both parts of the ID text: the top digit is the part before the dot and the
// low digits the part after it, so 0x1002 reads "1.2" and 0x1003, used further down, reads "1.3".
const WyxId kId12 = 0x1002;  // "1.2"
const WyxId kId45 = 0x4005;  // "4.5"

// Stands in for a window. The link between panel and series runs both ways: the series gets the
// panel through AddPanel, and the panel keeps plain pointers to series it does not own. A test
// must fill in both sides itself.
struct Panel : IScopePanel {
    int paints = 0;
    int removals = 0;
    void ManualPaint() override { ++paints; }
    void RemoveAllSeries() override
    {
        ++removals;
        // Each series drops its pointer to this panel while the list still names it; clearing the
        // list first would leave the series pointing at a panel they could no longer be detached
        // from.
        for (TScopeSeries* s : series)
            s->RemovePanel(this);
        series.clear();
    }
    std::vector<TScopeSeries*> series;
};

// Gives each test its own temporary folder, a system file written there and a monitor that has
// loaded it. The clock is declared before the monitor because the monitor is constructed with it,
// and members are built in declaration order and destroyed in reverse.
class Graphs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        // mkdtemp overwrites the six X characters in place, so the string holds the real folder
        // name only after the call.
        std::string pattern = (fs::temp_directory_path() / "wyxgraphs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        TMMonitoringSettings settings;
        settings.LogDir = (dir_ / "logs").string() + "/";
        fs::create_directory(dir_ / "logs");
        // The three pairs leave ID 1.2 shared by two modems and ID 4.5 with one, which gives the
        // arrangement and visibility tests groups of different sizes.
        for (auto [target, id] : {std::pair{"A", kId12}, {"A", kId45}, {"B", kId12}}) {
            TMPollItem item;
            item.TargetID = target;
            item.MasterPort = "127.0.0.1:1";
            item.WYXID = id;
            settings.AddPollItem(item);
        }
        std::vector<TMonNetwork> networks(1);
        networks[0] = {"N1", "North", "11", "A", "", "127.0.0.1:5000:COM1", 5,
                       {{"A", "Alpha", 5, 10, 20}, {"B", "Beta", 7, 50, 20}}, {{"A", "B"}}};
        system_ = WriteMonitoringSystem((dir_ / "plant.wqxd").string(), settings, networks);
        monitor_.LoadSystemFile(system_);
    }
    void TearDown() override
    {
        // The error_code form keeps a failed clean-up from throwing out of the tear-down.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Builds a value result stamped with the fake clock's present time, so the caller spaces
    // results by advancing the clock between calls. The modem is looked up by its ID, and the
    // entry therefore carries the name from the system file: "A" gives Alpha.
    TMMLogEntry Value(const std::string& target, WyxId id, const std::string& value)
    {
        TMMLogEntry e;
        e.Time = clock_.Now();
        e.Target = monitor_.GetModem(target);
        e.CommandType = kWyxCmdValue;
        e.WYXID = id;
        e.Value = value;
        e.Connection = "127.0.0.1:1";
        return e;
    }

    fs::path dir_;
    std::string system_;
    TFakeClock clock_{EncodeDateTime(2026, 3, 14, 9, 0, 0, 0)};
    TMMonitor monitor_{clock_};
};

TEST_F(Graphs, OneSeriesPerKeyArrangedInOnePanelOrOnePerWyxId)
{
    auto& byKey = monitor_.Graphs.SeriesByKey;
    ASSERT_EQ(byKey.size(), 3u);
    EXPECT_EQ(byKey.begin()->first, "A1.2");
    // Rows 1 to 3 select the three series, so the count is one more than the number of series.
    // Without series it is 2, not 1, as the next test shows.
    EXPECT_EQ(monitor_.Graphs.RowCount(), 4);
    const TScopeSeries& first = *byKey.begin()->second;
    EXPECT_TRUE(first.GetShowHilites());
    EXPECT_EQ(first.GetHiliteColor(), first.GetLineColor());
    EXPECT_NE(first.GetLineColor(), 0xFFFFFFu);
    EXPECT_EQ(first.GetMaxPoints(), monitor_.Settings->DataCacheSize);

    const auto all = monitor_.Graphs.Arrange(false);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].ScopeKey, "ScopeAll");
    EXPECT_EQ(all[0].Series.size(), 3u);

    const auto byId = monitor_.Graphs.Arrange(true);
    ASSERT_EQ(byId.size(), 2u);
    EXPECT_EQ(byId[0].ScopeKey, "Scope1.2");
    ASSERT_EQ(byId[0].Series.size(), 2u);
    EXPECT_EQ(byId[0].Series[0]->Name, "A1.2");
    EXPECT_EQ(byId[0].Series[1]->Name, "B1.2");
    EXPECT_EQ(byId[1].ScopeKey, "Scope4.5");
    ASSERT_EQ(byId[1].Series.size(), 1u);
    EXPECT_EQ(byId[1].Series[0]->Name, "A4.5");
}

TEST_F(Graphs, TheSelectedSeriesIsForgottenWhenTheSeriesGo)
{
    TMGraphs& graphs = monitor_.Graphs;
    Panel panel;
    for (auto& [key, s] : graphs.SeriesByKey) {
        s->AddPanel(&panel);
        panel.series.push_back(s.get());
    }
    graphs.SelectRow(1);
    // This plain pointer stays usable only while the system is loaded; it is not touched again
    // after ClearSystem deletes the series.
    TScopeSeries* a = graphs.SelectedSeries;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetLineWidth(), 3);
    graphs.SelectRow(2);
    EXPECT_EQ(a->GetLineWidth(), 1) << "the first goes back to width 1 before the second is widened";
    EXPECT_EQ(graphs.SelectedSeries->GetLineWidth(), 3);
    // A row past the last series clears the selection instead of keeping the old one.
    graphs.SelectRow(9);
    EXPECT_EQ(graphs.SelectedSeries, nullptr);

    // Selects again because row 9 left nothing selected, and the clearing below needs a selection
    // to forget.
    graphs.SelectRow(3);
    ASSERT_NE(graphs.SelectedSeries, nullptr);
    monitor_.ClearSystem();
    EXPECT_EQ(graphs.SelectedSeries, nullptr);
    EXPECT_TRUE(graphs.SeriesByKey.empty());
    EXPECT_TRUE(panel.series.empty()) << "the panel let go of the series before they were deleted";
    EXPECT_EQ(graphs.RowCount(), 2);
    graphs.SelectRow(1);  // nothing to select, nothing touched
    EXPECT_EQ(graphs.SelectedSeries, nullptr);

    monitor_.LoadSystemFile(system_);
    graphs.SelectRow(1);
    ASSERT_NE(graphs.SelectedSeries, nullptr);
    // The keys are the same after a reload but the objects are not, so a selection kept across it
    // would point at a deleted series.
    monitor_.LoadSystemFile(system_);  // a reload builds new series
    EXPECT_EQ(graphs.SelectedSeries, nullptr);
}

TEST_F(Graphs, VisibilityCommands)
{
    TMGraphs& graphs = monitor_.Graphs;
    graphs.ShowAll(false);
    graphs.ShowModem("A");
    EXPECT_TRUE(graphs.Find("A1.2")->Visible);
    EXPECT_TRUE(graphs.Find("A4.5")->Visible);
    EXPECT_FALSE(graphs.Find("B1.2")->Visible);
    // Hides what ShowModem made visible, so that A4.5 staying hidden below depends on ShowWyxId
    // alone.
    graphs.ShowAll(false);
    graphs.ShowWyxId(kId12);
    EXPECT_TRUE(graphs.Find("B1.2")->Visible);
    EXPECT_FALSE(graphs.Find("A4.5")->Visible);
}

TEST(SeriesList, TextsTooWideForTheirColumnEndInTwoDots)
{
    // Every byte 6 pixels wide, so a column of w pixels holds (w - 5) / 6 of them.
    const auto width = [](const std::string& t) { return static_cast<int>(t.size()) * 6; };
    // At 34 pixels the room is 29: "Alph" takes 24 and fits, then gives up its last character for
    // the dots. At 65 the room is 60, ten characters fit and nine remain. An empty text stays
    // empty even where the room is negative, while other text shrinks to the bare dots. The last
    // literal is split before "e" because a hex escape would otherwise swallow that letter as
    // another digit.
    const struct {
        const char* text;
        int column;
        const char* shown;
    } cases[] = {
        {"Alpha", 35, "Alpha"},           // exactly column - 5
        {"Alpha", 34, "Alp.."},           // "Alph" fits, one more character goes
        {"Relay station north", 65, "Relay sta.."},
        {"", 3, ""},
        {"Alpha", 5, ".."},               // nothing fits
        {"Alpha", -20, ".."},
        {"Gr\xC3\xBC\xC3\x9F" "e", 29, "Gr.."},  // "Gr" and u-umlaut fit; a cut never splits a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitTextToWidth(c.text, c.column, width), c.shown) << c.text << " in " << c.column;
}

TEST(SeriesList, TheLastColumnTakesWhatTheOthersLeave)
{
    std::vector<int> widths{18, 20, 50, 60, 40};
    // The first two columns become 12 wide, which leaves 185 - 12 - 12 - 50 - 60 = 51; the last
    // column gets 3 less than that, 48.
    FitGridColumnWidths(185, widths);
    EXPECT_EQ(widths, (std::vector<int>{12, 12, 50, 60, 48}));
    // Here the first four columns need 204 of the 185 pixels, so the remainder is negative.
    widths = {12, 12, 90, 90, 40};
    FitGridColumnWidths(185, widths);
    EXPECT_EQ(widths, (std::vector<int>{12, 12, 90, 90, 40})) << "nothing left: the last column keeps its width";
}

TEST_F(Graphs, NumericResultsBecomePointsAndAKeyWithoutSeriesRaises)
{
    monitor_.AddValueToGraph(Value("A", kId12, "-71"), false);
    // Text that is not a number adds no point, yet it still replaces -71 as the latest value.
    monitor_.AddValueToGraph(Value("A", kId12, "Timeout"), false);
    EXPECT_EQ(monitor_.Graphs.Find("A1.2")->Count(), 1u);
    EXPECT_EQ(monitor_.LatestValues["A1.2"].Value, "Timeout");
    try {
        monitor_.AddValueToGraph(Value("A", 0x1003, "5"), false);
        // Reached only when the call above returns normally, so a missing exception fails the
        // test.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Graph does not exist!");
    }
    EXPECT_EQ(monitor_.LatestValues["A1.3"].Value, "5") << "the latest value comes before the series look-up";
}

TEST_F(Graphs, ReloadingADaysLogRestoresThePoints)
{
    // A day of results goes through processing, and so into the day's main log.
    for (int i = 0; i < 20; ++i) {
        monitor_.AddPendingResult(Value("A", kId12, std::to_string(-60 - i)));
        monitor_.AddPendingResult(Value("B", kId12, std::to_string(-80 + i)));
        monitor_.AddPendingResult(Value("A", kId45, std::to_string(i * 3)));
        clock_.Advance(std::chrono::seconds(30));
    }
    // Processing comes before the flush: pending results have to become log lines first, and the
    // file is then read from disk.
    monitor_.ProcessPendingResults();
    monitor_.FlushLogs();
    // The points are copied, since loading the system again replaces the series that hold them.
    std::map<std::string, std::vector<TSeriesValue>> before;
    for (auto& [key, s] : monitor_.Graphs.SeriesByKey)
        before[key] = s->Values;
    ASSERT_EQ(before["A1.2"].size(), 20u);
    const std::string log = monitor_.GetLogFileName(lkMain);
    ASSERT_TRUE(fs::exists(log));

    // Damaged and foreign lines join it: skipped, never fatal.
    {
        TMMLogEntry damaged = Value("A", kId12, "-1");
        std::string line = damaged.ToLogLine();
        // Alpha's address is 5, so its line has a field holding just that digit. Spelling it out
        // as a word keeps the tabs and makes the line unreadable as an entry.
        const size_t at = line.find("\t5\t");
        ASSERT_NE(at, std::string::npos);
        line.replace(at, 3, "\tfive\t");
        TMMLogEntry stranger = Value("A", kId12, "-50");
        stranger.Target.Name = "Gamma";
        stranger.Target.Address = 9;
        std::ofstream out(log, std::ios::app | std::ios::binary);
        out << line << "\r\n";
        out << "not a line at all\r\n";
        out << stranger.ToLogLine() << "\r\n";
        out << Value("A", 0x1003, "-50").ToLogLine() << "\r\n";
        // A second line for the same unknown graph, which must not produce a second message.
        out << Value("A", 0x1003, "-51").ToLogLine() << "\r\n";
    }

    monitor_.LoadSystemFile(system_);
    for (auto& [key, s] : monitor_.Graphs.SeriesByKey)
        EXPECT_EQ(s->Count(), 0u) << key;
    // Taken before the load, because loading raises the limit by the number of lines it adds.
    const size_t limit = monitor_.LogMemo.Limit();
    const std::vector<std::string> problems = monitor_.LoadLogFile(log);

    for (auto& [key, s] : monitor_.Graphs.SeriesByKey) {
        const auto& was = before[key];
        ASSERT_EQ(s->Count(), was.size()) << key;
        for (size_t i = 0; i < was.size(); ++i) {
            EXPECT_DOUBLE_EQ(s->Values[i].value, was[i].value) << key << " " << i;
            // Times count in days, so 0.001 / 86400 is one millisecond, the resolution of the
            // stamps in the log.
            EXPECT_NEAR(s->Values[i].time, was[i].time, 0.001 / 86400) << key << " " << i;
        }
    }
    EXPECT_EQ(monitor_.LatestValues["A1.2"].Value, "-79");
    // The 60 results are joined by the three added lines that parse: Gamma's and the two for 1.3.
    // The damaged line and the plain text do not appear.
    EXPECT_EQ(monitor_.LogMemo.Lines().size(), 60u + 3u);
    EXPECT_EQ(monitor_.LogMemo.Limit(), limit + 63);
    EXPECT_LE(monitor_.EarliestTime, before["A1.2"].front().time);
    // Gamma's single line yields two messages, one for the modem and one for the graph. Alpha is a
    // known modem, so its two lines for 1.3 yield only the graph message, once.
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Modem \"Gamma\" in log file not found in loaded system. ",
                            "Log file contains graph Gamma - " + TWYXIdentifiers::GetName(kId12) +
                                " which does not appear in system file",
                            "Log file contains graph Alpha - " + TWYXIdentifiers::GetName(0x1003) +
                                " which does not appear in system file",
                        }));

    // A file that is not there changes nothing.
    EXPECT_TRUE(monitor_.LoadLogFile((dir_ / "none.log").string()).empty());
    EXPECT_EQ(monitor_.LogMemo.Lines().size(), 63u);
}

}  // namespace
}  // namespace wyx::test
