// The main window of wyxmon while its log folder cannot be written: a notice under the alarm panel,
// on every page, says which logs are held, since when and how many lines until they are written;
// ending the program meanwhile (File > Exit, the window's close button) keeps every held line in
// a file of its own, named in a message shown before the window closes and on standard error.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "LogOutage.h"
#include "ModemTimeouts.h"
#include "MonitorSystem.h"
#include "QtEventSupport.h"
#include "Screenshots.h"
#include "SimNetwork.h"
#include "SimServer.h"
#include "foundation/ScriptedDialogs.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "monitor/FormMonitorMain.h"
#include "monitoring/MClock.h"
#include "monitoring/MMonitor.h"
#include "protocol/WYXIdentifiers.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgramDir = WYX_PROGRAM_DIR;
// The outage runs through several poll cycles and retries of the log writer.
constexpr int kWaitMs = 60000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

// Records every box as the scripted dialogs do, and whether the main window was still shown.
class TBoxWitness : public TScriptedDialogs {
public:
    int MessageDlg(const TMessageBox& box) override
    {
        windowShown.push_back(window && window->isVisible());
        return TScriptedDialogs::MessageDlg(box);
    }
    QWidget* window = nullptr;
    std::vector<bool> windowShown;
};

// The window monitoring three modems of a simulated network behind the real wyxserial, round
// after round, with its logs in a temp folder and the user's data folder there too.
class MonitorLogOutage : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        if (!fs::exists(kProgramDir + "/wyxserial"))
            GTEST_SKIP() << "wyxserial is not built";
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxmon-outage-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        fs::create_directory(temp_ / "logs");
        for (int a : {5, 7, 12})
            net_.SetValue(static_cast<uint16_t>(a), kIdModemName, "North " + std::to_string(a));
        server_ = std::make_unique<sim::TSimServer>(
            kProgramDir + "/wyxserial", std::vector<sim::TSimServedPort>{{"COM1", net_.SlavePath(), true}},
            "Timeout=" + std::to_string(sim::kModemAnswerMs) + "\r\n");
        const std::string port = "127.0.0.1:" + std::to_string(server_->RawPort("COM1"));
        settings_.LogDir = (temp_ / "logs").string() + "/";
        settings_.MsgDelay = 0;
        settings_.CycleDelay = 0;
        settings_.RetryCount = 1;
        for (const char* modem : {"A5", "A7", "A12"}) {
            TMPollItem item;
            item.NetworkName = "North";
            item.MasterPort = port;
            item.TargetID = modem;
            item.WYXID = kIdModemName;
            item.Timeout = static_cast<uint32_t>(2 * sim::kModemAnswerMs);
            item.RetryCount = 1;
            item.DirectIP = 1;
            settings_.AddPollItem(item);
        }
        plant_ = WriteMonitoringSystem(
            (temp_ / "plant.wqxd").string(), settings_,
            {{"N-North", "North", "11", "A5", "", port, 1,
              {{"A5", "Five", 5, 80, 120}, {"A7", "Seven", 7, 320, 120}, {"A12", "Twelve", 12, 560, 120}},
              {{"A5", "A7"}, {"A7", "A12"}}}});
    }
    void TearDown() override
    {
        form_.reset();
        server_.reset();
        std::error_code ec;
        if (!temp_.empty())
            fs::remove_all(temp_, ec);
    }
    // A new window monitoring the plant; the network's requests counted from here.
    void StartMonitoring()
    {
        net_.ClearRequests();
        form_ = std::make_unique<TFormMain>(SystemClock(), 50);
        form_->CommandLineText = plant_;
        form_->show();
        ASSERT_TRUE(form_->Monitor().IsMonitoring());
    }
    fs::path MainLog() const { return settings_.GetLogFileName(lkMain, SystemClock().Now()); }
    size_t HeldLines() { return form_->Monitor().LogFiles.HeldLines(); }

    fs::path temp_;
    sim::TSimNetwork net_;
    std::unique_ptr<sim::TSimServer> server_;
    TMMonitoringSettings settings_;
    std::string plant_;
    std::unique_ptr<TFormMain> form_;
};

TEST_F(MonitorLogOutage, TheNoticeShowsWhileLinesAreHeldAndGoesWhenTheyAreWritten)
{
    StartMonitoring();
    auto* notice = form_->findChild<QLabel*>("LabelLogOutage");
    ASSERT_NE(notice, nullptr);
    auto* pages = form_->findChild<QTabWidget*>("PageControl1");
    ASSERT_EQ(pages->currentIndex(), 0) << "the window opens on the link map";
    ASSERT_TRUE(WaitUntil([&] { return LogFileLines(MainLog()).size() >= 6; }, kWaitMs));
    EXPECT_FALSE(notice->isVisible()) << "nothing is held";

    TLogFolderOutage outage(temp_ / "logs");
    ASSERT_TRUE(outage.Started());
    ASSERT_TRUE(WaitUntil([&] { return notice->isVisible() && HeldLines() >= 12; }, kWaitMs));
    // The notice as the last step left it: the log, since when, how many lines.
    const std::vector<TMHeldLog> held = form_->Monitor().LogFiles.HeldLogs();
    ASSERT_EQ(held.size(), 1u);
    const std::string text = notice->text().toStdString();
    EXPECT_EQ(text, form_->Monitor().LogOutageText());
    EXPECT_NE(text.find(MainLog().string() + " since " + LineStamp(held[0].since) + ", " +
                        std::to_string(held[0].lines) + " lines"),
              std::string::npos)
        << text;
    EXPECT_EQ(LineStamp(held[0].since).substr(0, 10), LineStamp(SystemClock().Now()).substr(0, 10));
    Screenshot(form_.get(), "monitor_log_outage_notice");
    // It stays, whatever the page and however many lines the log memo has dropped.
    pages->setCurrentIndex(2);
    EXPECT_TRUE(notice->isVisible());
    pages->setCurrentIndex(0);

    // The folder comes back: the held lines are written and the notice goes.
    outage.End();
    ASSERT_TRUE(WaitUntil([&] { return !notice->isVisible(); }, kWaitMs));
    EXPECT_EQ(HeldLines(), 0u);
    EXPECT_TRUE(notice->text().isEmpty());
    form_->Shutdown();
    EXPECT_EQ(form_->ExitStatus(), 0);
    EXPECT_EQ(CompareWithNetwork(LogFileLines(MainLog()), net_), "") << "every line written, late ones in order";
}

// Every way the window ends keeps the held lines: each route is taken during an outage.
TEST_F(MonitorLogOutage, EndingTheWindowDuringAnOutageKeepsEveryLineInANamedFile)
{
    struct Route {
        const char* name;
        std::function<void(TFormMain&)> end;
    };
    const Route routes[] = {
        {"File > Exit", [](TFormMain& form) { form.findChild<QAction*>("Exit1")->trigger(); }},
        {"the window's close button", [](TFormMain& form) { form.close(); }},
    };
    int n = 0;
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const fs::path data = temp_ / ("data" + std::to_string(++n));
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        fs::remove_all(temp_ / "logs");
        fs::create_directory(temp_ / "logs");
        TBoxWitness boxes;
        StartMonitoring();
        boxes.window = form_.get();
        ASSERT_TRUE(WaitUntil([&] { return LogFileLines(MainLog()).size() >= 6; }, kWaitMs));
        TLogFolderOutage outage(temp_ / "logs");
        ASSERT_TRUE(outage.Started());
        ASSERT_TRUE(WaitUntil([&] { return HeldLines() >= 12; }, kWaitMs));

        ::testing::internal::CaptureStderr();
        route.end(*form_);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(form_->isVisible());
        EXPECT_EQ(form_->ExitStatus(), TMMonitor::kEndKeptElsewhere);

        // The box came while the window was still shown and names the file, as standard error does.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.windowShown, std::vector<bool>{true});
        const TShownDialog box = boxes.Last();
        EXPECT_EQ(box.type, TMsgDlgType::mtWarning);
        const fs::path folder = data / "Zorva" / "wyxmon" / "unwritten-logs";
        ASSERT_TRUE(fs::is_directory(folder));
        std::vector<fs::path> ends;
        for (const auto& entry : fs::directory_iterator(folder))
            ends.push_back(entry.path());
        ASSERT_EQ(ends.size(), 1u);
        const fs::path kept = ends[0] / MainLog().filename();
        EXPECT_NE(box.text.find(kept.string()), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(MainLog().string()), std::string::npos) << box.text;
        EXPECT_NE(told.find(kept.string()), std::string::npos) << told;

        // What was written before and what was kept are, line for line, what the network answered.
        std::vector<std::string> lines = LogFileLines(outage.Aside() / MainLog().filename());
        const std::vector<std::string> late = LogFileLines(kept);
        EXPECT_GE(late.size(), 12u);
        lines.insert(lines.end(), late.begin(), late.end());
        EXPECT_EQ(CompareWithNetwork(lines, net_), "");
        form_.reset();
    }
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wyx::test
