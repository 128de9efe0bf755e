// The "Trend Graphs" page over a loaded system: "By WYXID" makes one panel per WYX ID in the
// order the IDs first occur among the keys, "All in one" one panel; the series list follows the
// series and selecting rows widens one series at a time; "Fit all" without history, view lengths,
// the time pickers and autoscroll; a double-click zooms in.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAction>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimeEdit>
#include <filesystem>

#include "MonitorSystem.h"
#include "Screenshots.h"
#include "model/MMonitoringSettings.h"
#include "monitor/FrameGraphs.h"
#include "monitor/ScopePanel.h"
#include "monitoring/MClock.h"
#include "monitoring/MMonitor.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// Reuses the application if another test in the process has already made one, since a second
// QApplication is not allowed. The static argc and argv outlive it, as Qt requires.
QApplication& PageApp()
{
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

// Gives each test its own temporary directory, loaded monitor and visible page. The member order
// matters: monitor_ is built from clock_, and page_ is built on monitor_, so destruction in
// reverse order takes the users down first.
class GraphsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        PageApp();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and dir_
        // can only be taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "wyxpage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        TMMonitoringSettings settings;
        settings.LogDir = (dir_ / "logs").string() + "/";
        // Three series on two targets, with one ID shared. In series names 0x1002 appears as 1.2
        // and 0x4005 as 4.5, which gives A1.2, A4.5 and B1.2; the tests rely on this order for
        // rows and panels.
        for (auto [target, id] : {std::pair{"A", WyxId(0x1002)}, {"A", WyxId(0x4005)}, {"B", WyxId(0x1002)}}) {
            TMPollItem item;
            item.TargetID = target;
            item.MasterPort = "127.0.0.1:1";
            item.WYXID = id;
            settings.AddPollItem(item);
        }
        std::vector<TMonNetwork> networks(1);
        networks[0] = {"N1", "North", "11", "A", "", "127.0.0.1:5000:COM1", 5,
                       {{"A", "Alpha", 5, 10, 20}, {"B", "Beta", 7, 50, 20}}, {{"A", "B"}}};
        // The system is loaded before the page is constructed, so the page starts with the three
        // series already there.
        monitor_.LoadSystemFile(WriteMonitoringSystem((dir_ / "plant.wqxd").string(), settings, networks));
        page_ = std::make_unique<TFrameGraphs>(monitor_);
        page_->resize(1000, 600);
        page_->show();
    }
    void TearDown() override
    {
        // The page goes before the monitor it was built on. The error code overload of remove_all
        // keeps a failed cleanup from throwing out of the teardown.
        page_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A missing widget is reported under its name, but the test goes on and the caller receives
    // null.
    template <typename T>
    T* Find(const char* name)
    {
        T* w = page_->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Adds values 20 seconds apart, in a saw-tooth of seven steps of 5: a base of -90 gives -90,
    // -85 and so on up to -60, then -90 again. TDateTime counts days, hence the division by 86400.
    // The target must be one the monitor knows, and the monitor's time range is widened here by
    // hand for each entry.
    void AddValues(const std::string& target, WyxId id, TDateTime from, int count, double base)
    {
        for (int i = 0; i < count; ++i) {
            TMMLogEntry e;
            e.Time = from + i * 20 / 86400.0;
            e.Target = monitor_.GetModem(target);
            e.CommandType = kWyxCmdValue;
            e.WYXID = id;
            e.Value = std::to_string(static_cast<int>(base + (i % 7) * 5));
            monitor_.AddValueToGraph(e, true);
            monitor_.LatestTime = std::max(monitor_.LatestTime, e.Time);
            monitor_.EarliestTime = std::min(monitor_.EarliestTime, e.Time);
        }
    }

    fs::path dir_;
    TMSystemClock clock_;
    TMMonitor monitor_{clock_};
    std::unique_ptr<TFrameGraphs> page_;
};

TEST_F(GraphsPage, ByWyxIdGivesOnePanelPerIdAllInOneGivesOne)
{
    auto* arrange = Find<QComboBox>("ComboBoxArrange");
    ASSERT_EQ(page_->ScopePanels().size(), 1u) << "nothing chosen arranges all in one";
    EXPECT_EQ(page_->ScopePanels()[0]->objectName(), "Scope0");
    EXPECT_EQ(page_->ScopePanels()[0]->ScopeKey, "ScopeAll");

    // Changing the index is enough to rebuild the panels. Index 1 groups by ID: A1.2 and B1.2
    // share the first panel, and A4.5 gets the second, because 1.2 occurs first among the keys.
    arrange->setCurrentIndex(1);
    const auto& panels = page_->ScopePanels();
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0]->objectName(), "Scope0");
    EXPECT_EQ(panels[0]->ScopeKey, "Scope1.2");
    ASSERT_EQ(panels[0]->Series.size(), 2u);
    EXPECT_EQ(panels[0]->Series[0]->Name, "A1.2");
    EXPECT_EQ(panels[0]->Series[1]->Name, "B1.2");
    EXPECT_EQ(panels[1]->objectName(), "Scope1");
    EXPECT_EQ(panels[1]->ScopeKey, "Scope4.5");
    ASSERT_EQ(panels[1]->Series.size(), 1u);
    EXPECT_EQ(panels[1]->Series[0]->Name, "A4.5");
    // The lookup by object name has to find the new panel, so no earlier widget of that name may
    // answer in its place.
    EXPECT_EQ(page_->findChild<TScopePanel*>("Scope1"), panels[1]);

    // 0.002 days is about 173 seconds, while twelve values 20 seconds apart span 220, so each
    // series runs across the current time.
    const TDateTime now = clock_.Now();
    AddValues("A", 0x1002, now - 0.002, 12, -90);
    AddValues("B", 0x1002, now - 0.002, 12, -60);
    AddValues("A", 0x4005, now - 0.002, 12, 20);
    page_->RefreshGraphs();
    Screenshot(page_.get(), "graphs_page_by_wyxid");

    // Going back to index 0 rebuilds the list again, so the panels are fetched anew rather than
    // through the earlier pointers.
    arrange->setCurrentIndex(0);
    ASSERT_EQ(page_->ScopePanels().size(), 1u);
    EXPECT_EQ(page_->ScopePanels()[0]->Series.size(), 3u);
    page_->RefreshGraphs();
    Screenshot(page_.get(), "graphs_page_all_in_one");
}

TEST_F(GraphsPage, SeriesListSelectsOneSeriesAndForgetsItWhenTheSeriesGo)
{
    auto* grid = Find<QTableWidget>("DrawGrid1");
    ASSERT_EQ(grid->rowCount(), 3);
    AddValues("A", 0x1002, clock_.Now(), 1, -77);
    page_->RefreshSeriesList();
    EXPECT_EQ(grid->item(0, 2)->text(), "Alpha");
    EXPECT_EQ(grid->item(0, 4)->text().toStdString(), monitor_.LatestValues["A1.2"].GetStatusValueText());
    EXPECT_EQ(grid->item(2, 2)->text(), "Beta") << "the seeded latest value names the modem";

    // Making a row current selects its series and widens its line to 3. Moving to another row has
    // to put the old width of 1 back, so that one series at most stands out.
    grid->setCurrentCell(0, 2);
    TScopeSeries* first = monitor_.Graphs.SelectedSeries;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLineWidth(), 3);
    grid->setCurrentCell(2, 2);
    EXPECT_EQ(first->GetLineWidth(), 1);
    EXPECT_EQ(monitor_.Graphs.SelectedSeries->Name, "B1.2");

    // Hiding everything first makes the next step visible: only the series of the current row's
    // modem come back, so B1.2 shows and A1.2 does not.
    page_->NoneClick();
    page_->ButtonSameModemClick();  // the current row is B's
    EXPECT_TRUE(monitor_.Graphs.Find("B1.2")->Visible);
    EXPECT_FALSE(monitor_.Graphs.Find("A1.2")->Visible);
    // The argument counts from 1, unlike the grid's own rows: 1 means the first series, A1.2,
    // which is in grid row 0.
    page_->ToggleVisible(1);
    EXPECT_TRUE(monitor_.Graphs.Find("A1.2")->Visible);

    // Clearing the system has to drop the selection as well, or it would point at a series that is
    // gone. The page follows only when SyncSeries is called; the grid then keeps one empty row.
    monitor_.ClearSystem();
    EXPECT_EQ(monitor_.Graphs.SelectedSeries, nullptr);
    page_->SyncSeries();
    EXPECT_EQ(grid->rowCount(), 1);
    for (TScopePanel* panel : page_->ScopePanels())
        EXPECT_TRUE(panel->Series.empty());
    grid->setCurrentCell(0, 3);  // a row without a series
    page_->SetStyleOfCurrentRow(ssFLAT_LINE);
    EXPECT_EQ(monitor_.Graphs.SelectedSeries, nullptr);
}

TEST_F(GraphsPage, SeriesListColumnsFitTheGridAndLongNamesEndInTwoDots)
{
    auto* grid = Find<QTableWidget>("DrawGrid1");
    auto* splitter = Find<QSplitter>("Splitter2");
    // The first two columns stay at 12 pixels and the last takes up what is left, so the sum is
    // always the viewport width less 3.
    auto lastColumnFills = [&] {
        EXPECT_EQ(grid->columnWidth(0), 12);
        EXPECT_EQ(grid->columnWidth(1), 12);
        int sum = 0;
        for (int c = 0; c < grid->columnCount(); ++c)
            sum += grid->columnWidth(c);
        EXPECT_EQ(sum, grid->viewport()->width() - 3);
    };
    lastColumnFills();
    // QSplitter does not signal a move when setSizes is called from code, so the page's handler is
    // called directly.
    splitter->setSizes({320, 680});
    page_->Splitter2Moved();
    lastColumnFills();
    EXPECT_GT(grid->columnWidth(4), 150);

    const std::string name = "Relay station on the northern ridge";
    AddValues("A", 0x1002, clock_.Now(), 1, -77);
    // The list takes the modem's name from the latest value, so the long name is put there after
    // AddValues, which would otherwise supply its own.
    monitor_.LatestValues["A1.2"].Target.Name = name;
    page_->RefreshSeriesList();
    const QString shown = grid->item(0, 2)->text();
    EXPECT_TRUE(shown.endsWith("..")) << shown.toStdString();
    // Without its two dots the shown text must be an unchanged beginning of the name.
    EXPECT_TRUE(QString::fromStdString(name).startsWith(shown.chopped(2)));
    // The whole text, dots included, lies inside the cell's text margins.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    EXPECT_LE(grid->fontMetrics().horizontalAdvance(shown), grid->columnWidth(2) - 2 * margin);
    EXPECT_EQ(grid->item(0, 2)->toolTip().toStdString(), name);
    EXPECT_EQ(grid->item(2, 2)->text(), "Beta");
    Screenshot(page_.get(), "graphs_page_series_list");

    // A wider column shows the whole name; the list still never scrolls sideways.
    grid->setColumnWidth(2, 400);
    // The text is fitted again as soon as the column width changes, with no call to
    // RefreshSeriesList.
    EXPECT_EQ(grid->item(0, 2)->text().toStdString(), name);
    // The scroll bar's range is updated by the pending layout events. Without a range above zero,
    // the check that the bar stays at 0 would prove nothing.
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0) << "the columns are wider than the grid";
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(grid->columnAt(1), 0) << "the first column stays at the left edge";
}

// Every command that works on a row or a series is called with no series present, and each has to
// return without effect.
TEST_F(GraphsPage, AnEmptySeriesListOnlyTogglesTheDotsMark)
{
    monitor_.ClearSystem();
    page_->SyncSeries();
    auto* grid = Find<QTableWidget>("DrawGrid1");
    ASSERT_EQ(grid->rowCount(), 1) << "the header and one empty row";
    EXPECT_TRUE(grid->item(0, 2) == nullptr || grid->item(0, 2)->text().isEmpty());
    auto* dots = page_->findChild<QAction*>("Dots");
    ASSERT_NE(dots, nullptr);
    const bool before = dots->isChecked();
    page_->DotsClick();
    EXPECT_NE(dots->isChecked(), before);
    page_->ButtonAllClick();
    page_->NoneClick();
    page_->ButtonSameModemClick();
    page_->ButtonSameIDClick();
    page_->SetStyleOfCurrentRow(ssSMALL_BAR);
    page_->ToggleVisible(1);
    // A lookup that inserted a missing key while searching would leave an entry here.
    EXPECT_TRUE(monitor_.Graphs.SeriesByKey.empty());
    EXPECT_EQ(monitor_.Graphs.SelectedSeries, nullptr);
}

TEST_F(GraphsPage, ViewLengthsPickersAndZoom)
{
    auto* length = Find<QComboBox>("ComboBoxViewLength");
    auto* autoscroll = Find<QCheckBox>("CheckBoxAutoscroll");
    auto* time = Find<QTimeEdit>("TimePicker");
    EXPECT_EQ(length->currentIndex(), 2);
    // Stops before the first element is taken from an empty list. The same panel is used to the
    // end, as nothing here rearranges the page.
    ASSERT_FALSE(page_->ScopePanels().empty());
    TScopePanel* panel = page_->ScopePanels()[0];

    // "Fit all" with no history: a window that ends now, of some length, and the panel paints.
    page_->ComboBoxViewLengthSelect(0);
    // With no entries there is no first or last time to fit, yet the window must have a length
    // above zero. The picker is disabled because the window follows from the data.
    EXPECT_TRUE(panel->FitAll);
    EXPECT_LT(panel->StartTime(), panel->EndTime());
    EXPECT_FALSE(time->isEnabled());

    const TDateTime start = clock_.Now() - 0.1;
    // Thirty values 20 seconds apart cover 580 seconds, starting 0.1 days, or 2 hours 24 minutes,
    // ago. The fitted window must begin and end exactly on the first and last value.
    AddValues("A", 0x1002, start, 30, -80);
    page_->ComboBoxViewLengthSelect(0);
    EXPECT_DOUBLE_EQ(panel->StartTime(), start);
    EXPECT_DOUBLE_EQ(panel->EndTime(), monitor_.History.rbegin()->second.Time);

    page_->ComboBoxViewLengthSelect(4);  // 1 hour keeps the right edge
    EXPECT_FALSE(panel->FitAll);
    EXPECT_NEAR(panel->EndTime() - panel->StartTime(), 1.0 / 24, 1e-9);
    EXPECT_TRUE(time->isEnabled());

    ASSERT_TRUE(autoscroll->isChecked());
    const TDateTime end = panel->EndTime();
    // Setting the time counts as a choice by the user: it moves the window's end ten minutes back
    // and switches autoscroll off, since scrolling would undo the choice at the next refresh. The
    // end is compared to within two seconds, not exactly.
    time->setTime(time->time().addSecs(-600));
    EXPECT_FALSE(autoscroll->isChecked());
    EXPECT_NEAR(panel->EndTime(), end - 600 / 86400.0, 2 / 86400.0);
    const TDateTime kept = panel->EndTime();
    page_->RefreshGraphs();
    EXPECT_DOUBLE_EQ(panel->EndTime(), kept) << "without autoscroll the graphs stay";

    // The old edges and the time under the middle pixel are read before the double-click, which
    // changes the scale that XToDate uses.
    const TDateTime before = panel->StartTime();
    const int middle = (panel->i32GetDrawAreaLeft() + panel->i32GetDrawAreaRight()) / 2;
    const TDateTime tx = panel->XToDate(middle);
    page_->ScopeDblClick(panel, middle);
    // Zooming starts the window at the clicked time and halves its length. A one-hour window
    // clicked in the middle becomes the 30 minutes from there to the old right edge.
    EXPECT_NEAR(panel->StartTime(), tx, 1e-9);
    EXPECT_NEAR(panel->EndTime() - panel->StartTime(), (kept - before) / 2, 1e-9);
}

}  // namespace
}  // namespace wyx::test
