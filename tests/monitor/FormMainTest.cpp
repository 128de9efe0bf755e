// The main window of wyxmon in-process: monitoring a simulated network behind the real wyxserial
// from the command-line system, the status grid, the alarm panel and its page; Open of a file
// that fails leaves no network of the system before in the selector.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "ModemTimeouts.h"
#include "MonitorSystem.h"
#include "QtEventSupport.h"
#include "Screenshots.h"
#include "WheelSupport.h"
#include "SimNetwork.h"
#include "SimServer.h"
#include "foundation/Processes.h"
#include "foundation/WellKnownIds.h"
#include "model/MAction.h"
#include "model/MMonitoringSettings.h"
#include "monitor/FormMonitorMain.h"
#include "monitor/FrameGraphs.h"
#include "monitor/ScopePanel.h"
#include "monitoring/MClock.h"
#include "monitoring/MLinkMap.h"
#include "monitoring/MMonitor.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "ui_common/DrawPanel.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// The directory is fixed when the tests are built. The wyxserial program and the ID definition
// file are looked for there.
const std::string kProgramDir = WYX_PROGRAM_DIR;

// A process may have only one QApplication, so an existing one is reused and otherwise one is made
// at the first call and kept until the process ends. QApplication holds on to references to argc
// and argv, which therefore have to be static as well.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

// Looks a widget or action up by its object name, so renaming one in the window breaks these
// tests. A miss is recorded as a failure but null is still returned, because the ASSERT macros
// cannot be used in a function that returns a value.
template <typename T>
T* Find(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs the window against a whole chain: a simulated network, a real wyxserial process serving its
// port, and a system file that points at that server. SetUp brings up the network and the server.
// Each test then writes its system file and calls MakeForm.
class MonitorWindow : public ::testing::Test {
protected:
    // How long the server waits for a modem; a poll item waits twice as long.
    explicit MonitorWindow(int serverMs = sim::kModemAnswerMs) : serverMs_(serverMs) {}
    void SetUp() override
    {
        App();
        // Skipping leaves SetUp before the directory and the server exist, and TearDown still
        // runs, so it has to cope with both missing.
        if (!fs::exists(kProgramDir + "/wyxserial"))
            GTEST_SKIP() << "wyxserial is not built";
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxmon-gui-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable
        // string and is read back afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        fs::create_directory(temp_ / "logs");
        // These are the addresses of the plant's three modems. Each one answers with a name like
        // "North 7", which differs from the name the system file gives it, "Seven".
        for (int a : {5, 7, 12})
            net_.SetValue(static_cast<uint16_t>(a), kIdModemName, "North " + std::to_string(a));
        server_ = std::make_unique<sim::TSimServer>(
            kProgramDir + "/wyxserial", std::vector<sim::TSimServedPort>{{"COM1", net_.SlavePath(), true}},
            "Timeout=" + std::to_string(serverMs_) + "\r\n");
        // The number of the port is known only from the running server, so this comes after its
        // start and before a poll item or network is built from port_.
        port_ = "127.0.0.1:" + std::to_string(server_->RawPort("COM1"));
    }
    void TearDown() override
    {
        // The window goes first because its monitor uses the server, and the directory last
        // because the logs are written into it.
        form_.reset();
        server_.reset();
        std::error_code ec;
        // The path is empty when SetUp was left early. The form of remove_all with an error code
        // does not throw out of TearDown.
        if (!temp_.empty())
            fs::remove_all(temp_, ec);
    }
    // The plant's settings: its three modems asked for their names in turn, cycleDelay seconds
    // between the rounds, and a trigger on the third one not answering.
    void FillPlantSettings(TMMonitoringSettings& s, const std::string& netName, int32_t cycleDelay = 1)
    {
        s.LogDir = (temp_ / "logs").string() + "/";
        s.MsgDelay = 0;
        s.CycleDelay = cycleDelay;
        s.RetryCount = 1;
        for (const char* modem : {"A5", "A7", "A12"}) {
            TMPollItem item;
            item.NetworkName = netName;
            item.MasterPort = port_;
            item.TargetID = modem;
            item.WYXID = kIdModemName;
            // Longer than the server's own wait, so that the server gives up on a silent modem
            // before the poll item does.
            item.Timeout = static_cast<uint32_t>(2 * serverMs_);
            item.RetryCount = 1;
            s.AddPollItem(item);
        }
        TMTrigger silent;
        silent.Name = "Silent";
        silent.TargetID = "A12";
        silent.Condition = tcNotResponding;
        s.AddTrigger(silent);
    }
    TMonNetwork PlantNetwork(const std::string& netName)
    {
        // A5 is the master, and the only link is the one from A5 to A7. The names "Five", "Seven"
        // and "Twelve" are those of the system file; alarms and action arguments show them.
        return {"N-" + netName, netName, "11", "A5", "", port_, 1,
                {{"A5", "Five", 5, 80, 120}, {"A7", "Seven", 7, 320, 120}, {"A12", "Twelve", 12, 560, 120}},
                {{"A5", "A7"}}};
    }
    std::string WritePlant(const std::string& name, const std::string& netName)
    {
        TMMonitoringSettings s;
        FillPlantSettings(s, netName);
        return WriteMonitoringSystem((temp_ / name).string(), s, {PlantNetwork(netName)});
    }
    // The command line has to be set before show(): tests find the system loaded and monitored as
    // soon as this returns, without any events run in between. tickMs is the period of the
    // window's timer, and a very long one leaves the steps to the test.
    void MakeForm(const std::string& commandLine, int tickMs = 50)
    {
        form_ = std::make_unique<TFormMain>(SystemClock(), tickMs);
        form_->CommandLineText = commandLine;
        form_->show();
    }

    int serverMs_;
    fs::path temp_;
    // Members are destroyed in reverse order, so the network whose port the server serves outlives
    // the server, and both outlive the window.
    sim::TSimNetwork net_;
    std::unique_ptr<sim::TSimServer> server_;
    std::string port_;
    std::unique_ptr<TFormMain> form_;
};

// A silent modem costs each round the server's whole wait: its test waits briefly, so that it
// stays quick.
class MonitorWindowSilence : public MonitorWindow {
protected:
    // The server waits 800 ms and each poll item therefore 1600 ms.
    MonitorWindowSilence() : MonitorWindow(800) {}
};

TEST_F(MonitorWindowSilence, MonitorsTheCommandLineSystemAndRaisesTheAlarmOfASilentModem)
{
    sim::TSimModemConfig quiet;
    quiet.silent = true;
    // Set before the window is made, so modem 12 is silent from the first round on.
    net_.Configure(12, quiet);
    MakeForm(WritePlant("plant.wqxd", "North"));
    auto* start = Find<QAction>(form_.get(), "Start1");
    auto* stop = Find<QAction>(form_.get(), "Stop1");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(Find<QComboBox>(form_.get(), "ComboBoxNet")->currentText(), "North");
    EXPECT_TRUE(form_->windowTitle().startsWith("North - ZORVA WYX Monitoring "));
    auto* grid = Find<QTableWidget>(form_.get(), "StringGrid1");
    auto* panel = Find<QPushButton>(form_.get(), "PanelAlarms");
    EXPECT_EQ(panel->text(), "NO ALARMS");

    // Two independent events are awaited: the alarm, which comes from modem 12, and a row with the
    // answer of modem 7. Cells can be without an item, hence the check before the text is read.
    ASSERT_TRUE(WaitUntil([&] {
        if (panel->text() != "ALARM!" || grid->rowCount() < 2)
            return false;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 5) && grid->item(r, 5)->text() == "North 7")
                return true;
        return false;
    }));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Network");
    EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), "Value");
    auto* pages = Find<QTabWidget>(form_.get(), "PageControl1");
    // Pages are picked by index: 0 is the link map, 1 the graphs, 2 the log, 3 the status grid and
    // 4 the alarms. Changing the order of the tabs breaks these tests.
    pages->setCurrentIndex(3);
    Screenshot(form_.get(), "monitor_main_status");
    pages->setCurrentIndex(2);
    Screenshot(form_.get(), "monitor_main_log");

    // The panel leads to the alarms page; moving the alarms on lowers it.
    panel->click();
    EXPECT_EQ(pages->currentIndex(), 4);
    auto* alarms = Find<QPlainTextEdit>(form_.get(), "MemoAlarms");
    // The tabs on both sides make sure that the name fills a column of its own.
    EXPECT_TRUE(alarms->toPlainText().contains("\tTwelve\t"));
    Screenshot(form_.get(), "monitor_alarm_panel");
    // Nothing runs the event loop between this click and the checks after it, so a timer step
    // cannot raise the alarm of the still silent modem again in the meantime.
    Find<QPushButton>(form_.get(), "ButtonClearNewAlarms")->click();
    EXPECT_EQ(panel->text(), "NO ALARMS");
    EXPECT_TRUE(alarms->toPlainText().isEmpty());
    EXPECT_TRUE(Find<QPlainTextEdit>(form_.get(), "MemoOldAlarms")->toPlainText().contains("\tTwelve\t"));

    form_->SetMonitoring(false);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(Find<QAction>(form_.get(), "Monitoring1")->text(), "Monitoring off");
}

// The action's program writes each argument it got on a line of its own between brackets, and
// "end" after the last.
TEST_F(MonitorWindowSilence, TheActionLogLineNamesTheArgumentsTheProgramGot)
{
    sim::TSimModemConfig quiet;
    quiet.silent = true;
    net_.Configure(12, quiet);
    const fs::path script = temp_ / "record.sh";
    const fs::path recorded = temp_ / "args.txt";
    std::ofstream(script) << "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo end; } >> '"
                          << recorded.string() << "'\n";
    // The file is started as a program, so it needs the execute permission.
    fs::permissions(script, fs::perms::owner_all);
    TMMonitoringSettings s;
    FillPlantSettings(s, "North");
    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Record");
    shell->SetCommand(script.string());
    // "$" signs that are no placeholders, and one inside a quoted argument.
    shell->SetParameters("pay $5 to \"$ModemName$ now\" cost$ $TriggerName$");
    // Ties the trigger to the new action through their object IDs. TriggerList.back() is the
    // "Silent" trigger, so FillPlantSettings has to run first. The settings take over the action,
    // and its ID is read from the pointer that AddAction returns.
    s.AddMapItem(s.TriggerList.back().GetObjectId(), s.AddAction(std::move(shell))->GetObjectId());
    MakeForm(WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {PlantNetwork("North")}));

    auto* memo = Find<QPlainTextEdit>(form_.get(), "MemoActions");
    // Returns the arguments of the first run only, because the script appends and later rounds may
    // add more. Until the "end" line is there the result is empty, so a file that is still being
    // written keeps the wait going.
    auto firstRun = [&] {
        std::ifstream in(recorded);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) {
            if (line == "end")
                return args;
            // Takes off the brackets: "[pay]" becomes "pay". A shorter line is kept as it is.
            args.push_back(line.size() >= 2 ? line.substr(1, line.size() - 2) : line);
        }
        return std::vector<std::string>{};
    };
    // The file is written by another process and the memo by the window, so either can come first
    // and both are awaited.
    ASSERT_TRUE(WaitUntil([&] { return !firstRun().empty() && !memo->toPlainText().isEmpty(); }));
    form_->SetMonitoring(false);
    const std::vector<std::string> args = firstRun();
    // "$5" and "cost$" stay as they are, and their signs do not use up the opening "$" of the
    // placeholder that follows. The quotes keep "Twelve now" together as one argument and do not
    // reach the program.
    EXPECT_EQ(args, (std::vector<std::string>{"pay", "$5", "to", "Twelve now", "cost$", "Silent"}));

    const std::string line = memo->toPlainText().split('\n').first().toStdString();
    const std::string marker = " Record " + script.string() + " ";
    const size_t at = line.find(marker);
    ASSERT_NE(at, std::string::npos) << line;
    const std::string ran = line.substr(at + marker.size());
    // The log line keeps the quotes, so splitting it again gives the same six arguments.
    EXPECT_EQ(ran, "pay $5 to \"Twelve now\" cost$ Silent");
    EXPECT_EQ(SplitCommandLine(ran), args);
    Find<QTabWidget>(form_.get(), "PageControl1")->setCurrentWidget(Find<QWidget>(form_.get(), "TabSheet2"));
    Screenshot(form_.get(), "monitor_action_log_arguments");

    // The action log file holds the same line.
    std::ifstream log(form_->Monitor().GetLogFileName(lkAction));
    std::string logged;
    std::getline(log, logged);
    // Lines of the log file may end in CR LF; getline takes only the LF away.
    if (!logged.empty() && logged.back() == '\r')
        logged.pop_back();
    EXPECT_EQ(logged, line);
}

TEST_F(MonitorWindow, AnOpenThatFailsLeavesNoNetworkOfTheSystemBefore)
{
    // With an empty command line the window opens without a system, so the selector starts out
    // empty.
    MakeForm("");
    auto* combo = Find<QComboBox>(form_.get(), "ComboBoxNet");
    EXPECT_EQ(combo->count(), 0);
    const std::string good = WritePlant("plant.wqxd", "North");
    std::ofstream((temp_ / "broken.wqxd").string()) << "not a system file";
    std::string next = good;
    // Takes the place of the file dialog. It hands out whatever next holds at that moment, so the
    // test chooses the file by changing next before it triggers Open, and true means that a file
    // was chosen.
    form_->ExecuteOpenDialog = [&](std::string& fileName, const std::string& filter, const std::string&) {
        EXPECT_EQ(filter, "Zorva WYX PC files|*.wqx;*.wqxd");
        fileName = next;
        return true;
    };
    auto* open = Find<QAction>(form_.get(), "Open1");
    open->trigger();
    EXPECT_EQ(combo->count(), 1);
    // Without a person to answer "Start Monitoring?" the answer is No.
    EXPECT_FALSE(form_->Monitor().IsMonitoring());
    EXPECT_TRUE(Find<QAction>(form_.get(), "Start1")->isEnabled());

    next = (temp_ / "broken.wqxd").string();
    // The load fails, yet the system from before is gone: no entry in the selector, no network in
    // the monitor and no row in the grid. Open stays enabled, so that another file can be chosen.
    open->trigger();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_TRUE(open->isEnabled());
    EXPECT_TRUE(form_->Monitor().NetworkIDs.empty());
    EXPECT_EQ(Find<QTableWidget>(form_.get(), "StringGrid1")->rowCount(), 0);
}

}  // namespace
}  // namespace wyx::test

namespace wyx::test {
namespace {

// A picture of one colour, written as a PNG file.
void WritePicture(const fs::path& file, int width, int height, QColor colour)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    // PNG keeps colours exactly, so the tests can compare a pixel with the colour written here. A
    // failed save leaves only this function, not the test that called it.
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
}

TEST_F(MonitorWindow, TheBackgroundIsReadOnceAndAgainOnlyWhenItsFileChanges)
{
    const fs::path north = temp_ / "north.png";
    const fs::path south = temp_ / "south.png";
    WritePicture(north, 400, 300, QColor(200, 40, 40));
    WritePicture(south, 300, 300, QColor(40, 200, 40));
    // The modems are asked round after round without a pause.
    TMMonitoringSettings s;
    FillPlantSettings(s, "North", 0);
    TMonNetwork northNet = PlantNetwork("North");
    northNet.backgroundFile = north.string();
    // Unlike the picture's own 400 x 300, so the size checks below show that the network's size is
    // used and not that of the file.
    northNet.backgroundWidth = 600;
    northNet.backgroundHeight = 450;
    // No poll item names this network, so all the results in this test come from North.
    TMonNetwork southNet{"N-South", "South", "12", "S1", "", "", 1, {{"S1", "One", 1, 10, 10}}, {}};
    southNet.backgroundFile = south.string();
    southNet.backgroundWidth = 500;
    southNet.backgroundHeight = 500;
    // The steps are taken here, each once results are waiting: the window's timer never fires.
    MakeForm(WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {northNet, southNet}), 600000);
    ASSERT_TRUE(form_->Monitor().IsMonitoring());
    TDrawPanel& map = form_->LinkMapPanel();
    ASSERT_EQ(map.BackgroundPicturesRead(), 1u) << "the first network's picture, when the system was loaded";
    EXPECT_EQ(map.GetBgSize(), (TSize{600, 450}));
    // The pixel (400, 300) falls inside both backgrounds, 600 x 450 and 500 x 500, so the same
    // point serves for either network.
    auto shownColour = [&] { return QColor(map.RenderVisibleWindow().pixel(400, 300)); };
    EXPECT_EQ(shownColour(), QColor(200, 40, 40));

    // The whole map is gone through at every step with results while the graphs are shown.
    Find<QTabWidget>(form_.get(), "PageControl1")->setCurrentIndex(1);
    ASSERT_TRUE(form_->GraphsPageActive);
    TMMonitor& monitor = form_->Monitor();
    // Does one timer step by hand once a result is waiting. ProcessedResults must grow, since
    // steps without results would not show that the map update leaves the picture alone.
    auto stepWithResults = [&] {
        ASSERT_TRUE(monitor.PendingResults.WaitForCount(1, std::chrono::seconds(30)));
        const uint64_t before = monitor.ProcessedResults;
        form_->Timer1Timer();
        ASSERT_GT(monitor.ProcessedResults, before);
    };
    // After these steps the count must still be the 1 from loading, however often the map was
    // updated.
    for (int step = 0; step < 50; ++step)
        stepWithResults();
    EXPECT_EQ(map.BackgroundPicturesRead(), 1u) << "50 steps with results read the picture again";
    EXPECT_EQ(map.GetBgSize(), (TSize{600, 450}));
    EXPECT_TRUE(map.GetLinkObject("A5", "A7") != nullptr);

    // A new picture in the file is read at the next step, at the network's size.
    WritePicture(north, 200, 150, QColor(40, 40, 200));
    stepWithResults();
    EXPECT_EQ(map.BackgroundPicturesRead(), 2u);
    EXPECT_EQ(map.GetBgSize(), (TSize{600, 450}));
    EXPECT_EQ(shownColour(), QColor(40, 40, 200));
    stepWithResults();
    EXPECT_EQ(map.BackgroundPicturesRead(), 2u);

    // Each network keeps its picture: going back and forth reads each file once.
    auto* networks = Find<QComboBox>(form_.get(), "ComboBoxNet");
    // South is shown for the first time, which is the third read after the two of north.png. The
    // three switches below add none, because each network's picture is kept.
    networks->setCurrentIndex(1);
    EXPECT_EQ(map.BackgroundPicturesRead(), 3u);
    EXPECT_EQ(map.GetBgSize(), (TSize{500, 500}));
    EXPECT_EQ(shownColour(), QColor(40, 200, 40));
    networks->setCurrentIndex(0);
    networks->setCurrentIndex(1);
    networks->setCurrentIndex(0);
    // A step after coming back to North, to show that its kept picture is not taken for a changed
    // one.
    stepWithResults();
    EXPECT_EQ(map.BackgroundPicturesRead(), 3u);
    EXPECT_EQ(map.GetBgSize(), (TSize{600, 450}));
    EXPECT_EQ(shownColour(), QColor(40, 40, 200));
}

TEST_F(MonitorWindow, AFirstAnswerTurnsItsLinksGreenOnTheLinkMapPage)
{
    MakeForm(WritePlant("plant.wqxd", "North"));
    ASSERT_EQ(Find<QTabWidget>(form_.get(), "PageControl1")->currentIndex(), 0);
    TDrawPanel& map = form_->LinkMapPanel();
    ASSERT_NE(map.GetLinkObject("A5", "A7"), nullptr);
    // Checked before the wait below, which lets events and so the timer's steps run. Until then no
    // answer has been processed and the link is grey.
    EXPECT_EQ(map.GetLinkObject("A5", "A7")->Color, kLinkGray);
    ASSERT_TRUE(WaitUntil([&] { return map.GetLinkObject("A5", "A7")->Color == kLinkGreen; }));
    Screenshot(form_.get(), "monitor_link_map_first_answer");
}

}  // namespace
}  // namespace wyx::test

namespace wyx::test {
namespace {

// The main window over a loaded system, monitoring off: the trend graphs page as it is laid out.
class MonitorGraphsLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxmon-layout-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        // The period of ten minutes keeps the timer from firing during a test.
        form_ = std::make_unique<TFormMain>(SystemClock(), 600000);
        form_->show();
        // Lets the first layout finish, because the tests measure sizes right away.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form_.reset();
        std::error_code ec;
        fs::remove_all(temp_, ec);
    }
    // Loads a system of one network whose poll list asks each modem for each WYX ID.
    void Load(const std::vector<TMonModem>& modems, const std::vector<WyxId>& ids)
    {
        // One poll item is made for each pair of modem and ID, so one modem with seven IDs gives
        // seven series and four modems with one ID give four.
        TMMonitoringSettings s;
        s.LogDir = (temp_ / "logs").string() + "/";
        for (const TMonModem& modem : modems)
            for (WyxId id : ids) {
                TMPollItem item;
                item.MasterPort = "127.0.0.1:1";
                item.TargetID = modem.id;
                item.WYXID = id;
                s.AddPollItem(item);
            }
        // The first modem is the network's master, so the list must not be empty.
        TMonNetwork net{"N1", "North", "11", modems.front().id, "", "127.0.0.1:1:COM1", modems.front().address,
                        modems, {}};
        form_->LoadSystemFile(WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {net}));
        // The graphs page is brought to the front and its events are run, so that its widgets have
        // real sizes when this returns.
        Find<QTabWidget>(form_.get(), "PageControl1")->setCurrentIndex(1);
        QApplication::processEvents();
    }

    fs::path temp_;
    std::unique_ptr<TFormMain> form_;
};

TEST_F(MonitorGraphsLayout, ByWyxIdScrollsItsPanelsInsideThePageAndTheWindowKeepsItsSize)
{
    Load({{"A", "Alpha", 5, 10, 10}},
         {kIdVoltage, kIdTemperature, kIdTxPower, kIdLocalRssi, kIdLocalNoise, kIdInputVoltage, kIdModemName});
    // Taken before the arrangement changes, as seven stacked panels could otherwise push the
    // window larger without notice.
    const QSize size = form_->size();
    auto* arrange = Find<QComboBox>(form_.get(), "ComboBoxArrange");
    arrange->setCurrentIndex(1);
    const auto& panels = form_->GraphsPage().ScopePanels();
    // One panel for each of the seven IDs asked for.
    ASSERT_EQ(panels.size(), 7u);
    // Once the panels are laid out one below the other.
    ASSERT_TRUE(WaitUntil([&] { return panels.back()->y() == 6 * 200 && panels.back()->height() == 200; }));
    QApplication::processEvents();
    EXPECT_EQ(form_->size(), size) << form_->width() << " x " << form_->height();
    auto* scroll = Find<QScrollArea>(form_.get(), "ScrollBoxScopes");
    ASSERT_NE(scroll, nullptr);
    // The seven panels need 1400 pixels together, so the area has to be lower than that for
    // scrolling to be needed.
    EXPECT_LT(scroll->height(), 7 * 200);
    for (TScopePanel* panel : panels)
        EXPECT_EQ(panel->height(), 200);
    // The last panel is reached by scrolling.
    QScrollBar* bar = scroll->verticalScrollBar();
    // The bar covers just what does not fit: with a viewport 400 pixels high it would end at 1000.
    EXPECT_EQ(bar->maximum(), 7 * 200 - scroll->viewport()->height());
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Fully scrolled down, the lower edge of the last panel, 200 pixels below its own top, has to
    // meet the lower edge of the viewport.
    EXPECT_EQ(panels.back()->mapTo(scroll->viewport(), QPoint(0, 200)).y(), scroll->viewport()->height());
    bar->setValue(0);
    Screenshot(form_.get(), "monitor_graphs_by_wyxid");

    // Back to the first arrangement, where a single panel takes the whole viewport and the window
    // is still as large as before.
    arrange->setCurrentIndex(0);
    QApplication::processEvents();
    ASSERT_EQ(form_->GraphsPage().ScopePanels().size(), 1u);
    EXPECT_EQ(form_->size(), size);
    EXPECT_EQ(form_->GraphsPage().ScopePanels()[0]->size(), scroll->viewport()->size()) << "one panel fills the page";
}

// The window keeps its design width (a 1024-pixel screen holds it) from the start, on the graphs
// page and with a system loaded; the tool bar's controls wrap onto further rows of the bar, each
// whole inside the window, in their order and tab order.
TEST_F(MonitorGraphsLayout, TheWindowKeepsItsDesignWidthAndEveryToolBarControlIsReachable)
{
    constexpr int kDesignWidth = 813;
    EXPECT_EQ(form_->width(), kDesignWidth) << "at start";
    // A larger minimum would let the layout force the window beyond its design width.
    EXPECT_LE(form_->minimumSizeHint().width(), kDesignWidth);
    auto* pages = Find<QTabWidget>(form_.get(), "PageControl1");
    pages->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(form_->width(), kDesignWidth) << "on the graphs page";
    Load({{"A", "Alpha", 5, 10, 10}}, {kIdVoltage, kIdTemperature});
    EXPECT_EQ(form_->width(), kDesignWidth) << "with a system loaded";

    // The order of this list is what the checks below hold the controls to, both on the screen and
    // for the tab key.
    const char* const names[] = {"ComboBoxViewLength", "DatePicker",     "TimePicker",  "ButtonScopeSettings",
                                 "CheckBoxAutoscroll", "CheckBoxCursor", "LabelCursor", "ComboBoxArrange"};
    auto* bar = Find<QWidget>(form_.get(), "Panel3");
    ASSERT_NE(bar, nullptr);
    auto* graphs = Find<QWidget>(form_.get(), "Panel4");
    std::vector<QWidget*> controls;
    for (const char* name : names) {
        QWidget* control = Find<QWidget>(bar, name);
        ASSERT_NE(control, nullptr);
        controls.push_back(control);
    }
    // Once the bar is laid out at the page's width.
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(controls.begin(), controls.end(), [&](QWidget* c) {
            // geometry() is relative to the bar, so it serves for the check against the bar as it
            // is, while the check against the window needs the position mapped first.
            const QRect r(c->mapTo(form_.get(), QPoint(0, 0)), c->size());
            return c->isVisible() && form_->rect().contains(r) && bar->rect().contains(c->geometry());
        });
    })) << "every control whole inside the window and its bar";
    for (size_t i = 0; i < controls.size(); ++i) {
        QWidget* c = controls[i];
        EXPECT_GE(c->width(), c->minimumSizeHint().width()) << names[i] << " is not squeezed";
        // The bar and the graphs are compared in the coordinates of the graphs' parent, since
        // c->geometry() alone counts from the bar.
        EXPECT_LE(bar->mapTo(graphs->parentWidget(), c->geometry().bottomLeft()).y(), graphs->y())
            << names[i] << " stays above the graphs";
        // Looks only at the controls before this one, which covers each pair once.
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(c->geometry().intersects(controls[j]->geometry())) << names[i] << " over " << names[j];
        if (i > 0) {
            // Reading order: on the row of the one before it and to its right, or on a row below.
            const QRect before = controls[i - 1]->geometry();
            // A control further right must begin above the lower edge of the one before it, which
            // puts it on the same row; any other must begin below that edge. If the one before
            // ends at y = 27, a control to its right may start at 4, and one back at the left
            // margin has to start at 28 or lower.
            EXPECT_TRUE(c->x() > before.x() ? c->y() < before.bottom() : c->y() > before.bottom())
                << names[i] << " follows " << names[i - 1];
        }
    }
    // The tab key goes through the controls that take focus in their order.
    std::vector<QWidget*> tabbed;
    for (QWidget* c : controls)
        if (c->focusPolicy() & Qt::TabFocus)
            tabbed.push_back(c);
    ASSERT_GE(tabbed.size(), 2u);
    std::vector<QWidget*> chain{tabbed.front()};
    // The focus chain is a ring through the whole window. The walk goes round once from the first
    // control and keeps just the controls of the bar, which gives their tab order whatever lies
    // between them.
    for (QWidget* w = tabbed.front()->nextInFocusChain(); w != tabbed.front(); w = w->nextInFocusChain())
        if (std::find(tabbed.begin(), tabbed.end(), w) != tabbed.end())
            chain.push_back(w);
    EXPECT_EQ(chain, tabbed);
    Screenshot(form_.get(), "monitor_graphs_tool_bar");
}

TEST_F(MonitorGraphsLayout, TheSeriesListShowsWholeNamesOfItsModems)
{
    std::vector<TMonModem> modems;
    for (int n = 1; n <= 4; ++n)
        modems.push_back({"M" + std::to_string(n), "North " + std::to_string(n), n, 10 * n, 10});
    Load(modems, {kIdVoltage});
    auto* grid = Find<QTableWidget>(form_.get(), "DrawGrid1");
    // Four modems with one ID each give four rows.
    ASSERT_EQ(grid->rowCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(grid->item(r, 2)->text(), "North " + QString::number(r + 1));
        // The expected name comes from the definition file loaded in SetUp, so the test does not
        // depend on its wording.
        EXPECT_EQ(grid->item(r, 3)->text().toStdString(), TWYXIdentifiers::GetName(kIdVoltage));
    }
    EXPECT_GE(grid->columnWidth(4), 50) << "the value column keeps room";
    Screenshot(form_.get(), "monitor_series_list_north");
}

// Over a drop-down or number box without the keyboard focus the wheel changes nothing, on every
// page of the window: not the network shown, the icon size, the view length or the time of the
// graphs. One with the focus takes it.
TEST_F(MonitorGraphsLayout, TheWheelChangesOnlyAControlWithTheFocusOnEveryPage)
{
    TMMonitoringSettings s;
    s.LogDir = (temp_ / "logs").string() + "/";
    TMPollItem item;
    item.MasterPort = "127.0.0.1:1";
    item.TargetID = "A";
    item.WYXID = kIdVoltage;
    s.AddPollItem(item);
    // Built here instead of with Load, which makes a single network: with two in the selector, a
    // wheel turn would have something to change.
    const std::vector<TMonNetwork> networks = {
        {"N1", "North", "11", "A", "", "127.0.0.1:1:COM1", 5, {{"A", "Alpha", 5, 10, 10}}, {}},
        {"N2", "South", "12", "B", "", "127.0.0.1:2:COM1", 7, {{"B", "Beta", 7, 10, 10}}, {}}};
    form_->LoadSystemFile(WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, networks));
    auto* pages = Find<QTabWidget>(form_.get(), "PageControl1");
    ASSERT_EQ(Find<QComboBox>(form_.get(), "ComboBoxNet")->count(), 2);
    // A widget can get the keyboard focus only in the active window.
    form_->activateWindow();

    int tested = 0;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QApplication::processEvents();
        SCOPED_TRACE(pages->widget(page)->objectName().toStdString());
        // Puts the focus on the tab bar, so that none of the controls tried on this page has it.
        pages->tabBar()->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == pages->tabBar(); }));
        const QString network = Find<QComboBox>(form_.get(), "ComboBoxNet")->currentText();
        for (QWidget* control : WheelControls(form_.get(), true)) {
            SCOPED_TRACE(ControlName(control).toStdString());
            // Qt::WheelFocus is made of several bits and includes those of tab and click focus.
            // Comparing with the whole value lets a control take focus by key or click and refuses
            // only the one that also takes it by wheel.
            EXPECT_NE(control->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
            const QString shown = ShownValue(control);
            // Turns in both directions, so a control at one end of its range is also pushed the
            // way it could move. The turns add up to zero, which is why the value is checked after
            // each one.
            for (int notches : {-1, 1, 1, -1}) {
                TurnWheel(control, notches);
                EXPECT_EQ(ShownValue(control), shown) << notches;
            }
            ++tested;
        }
        EXPECT_EQ(Find<QComboBox>(form_.get(), "ComboBoxNet")->currentText(), network);
    }
    // Keeps the test from passing when hardly any controls were found.
    EXPECT_GE(tested, 6);

    for (const char* name : {"ComboBoxIconSize", "ComboBoxViewLength"}) {
        SCOPED_TRACE(name);
        auto* box = Find<QComboBox>(form_.get(), name);
        // A box on a hidden page cannot take the focus, so the page that holds it is shown first.
        for (int page = 0; page < pages->count(); ++page)
            if (pages->widget(page)->isAncestorOf(box))
                pages->setCurrentIndex(page);
        const int index = box->currentIndex();
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
        TurnWheel(box, -1);
        // One notch down moves to the next entry, so the box must not stand on its last entry at
        // this point.
        EXPECT_EQ(box->currentIndex(), index + 1);
    }
}

}  // namespace
}  // namespace wyx::test
