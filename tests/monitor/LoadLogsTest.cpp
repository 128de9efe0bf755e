// "Load logs..." with a log of another system: the box of problems fits the screen and scrolls,
// its texts as they were found, one a line, and its OK button is on the screen and ends it; the log
// page shows every line read back.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "MonitorSystem.h"
#include "QtEventSupport.h"
#include "Screenshots.h"
#include "foundation/WellKnownIds.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "monitor/FormMonitorMain.h"
#include "monitoring/MClock.h"
#include "platform/DateTime.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "ui_common/QtUserDialogs.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// Writes a log of modems unknown to the loaded system, opens it through the main window's own
// action and compares what the user sees with texts gathered while writing. The file dialog is
// replaced by a function that returns the log's name, and a handler is set up in advance for the
// modal box. Both must be in place before the action is triggered, because the trigger does not
// return until the box has ended. The handler therefore copies what it sees into locals, and the
// checks run afterwards.
const std::string kProgramDir = WYX_PROGRAM_DIR;

QApplication& App()
{
    // Static because QApplication refers to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "monitor_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qobject_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

TEST(MonitorLoadLogs, AnotherSystemsLogShowsItsProblemsInABoxThatFitsTheScreenAndScrolls)
{
    App();
    ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
    std::string pattern = (fs::temp_directory_path() / "wyxmon-loadlogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path temp = pattern;
    // Real Qt dialogs are used here, since the test measures the box and presses its button.
    TQtUserDialogs qt;
    TScopedUserDialogs scope(&qt);
    TFormMain form(SystemClock(), 600000);
    qt.SetMainWindow(&form);
    form.show();

    // The system knows one modem, A5 at address 5 in North, so nothing in the log can match it.
    TMMonitoringSettings s;
    s.LogDir = (temp / "logs").string() + "/";
    TMPollItem item;
    item.MasterPort = "127.0.0.1:1";
    item.TargetID = "A5";
    item.WYXID = kIdVoltage;
    s.AddPollItem(item);
    form.LoadSystemFile(WriteMonitoringSystem((temp / "plant.wqxd").string(), s,
                                              {{"N1", "North", "11", "A5", "", "127.0.0.1:1:COM1", 5,
                                                {{"A5", "Five", 5, 10, 10}}, {}}}));

    // 630 values of three modems the system does not have: one problem a line, and one for each
    // modem's graph the first time.
    const fs::path log = temp / "other.log";
    std::vector<std::string> expected;
    std::vector<std::string> logLines;
    {
        std::ofstream out(log, std::ios::binary);
        for (int i = 0; i < 630; ++i) {
            TMMLogEntry entry;
            // Times are counted in days, so i / 86400.0 puts the entries one second apart, from
            // 10:00:00 to 10:10:29.
            entry.Time = EncodeDateTime(2026, 5, 31, 10, 0, 0, 0) + i / 86400.0;
            entry.Target.NetworkName = "South";
            // The remainder goes round the three modems: i = 0, 1, 2 give addresses 1, 2, 3, and i
            // = 3 gives 1 again.
            entry.Target.Address = static_cast<uint16_t>(1 + i % 3);
            entry.Target.Name = "Other " + std::to_string(1 + i % 3);
            entry.CommandType = kWyxCmdValue;
            entry.WYXID = kIdVoltage;
            entry.Value = std::to_string(120 + i % 7);
            logLines.push_back(entry.ToLogLine());
            // The stream is binary so that the line ends reach the file exactly as written here;
            // the expected lines are kept without them.
            out << logLines.back() << "\r\n";
            // The order matters, as the texts are compared whole: a modem's first line gives its
            // missing modem and then its graph, later lines the modem alone. That makes 630 + 3 =
            // 633 texts.
            expected.push_back("Modem \"" + entry.Target.Name + "\" in log file not found in loaded system. ");
            if (i < 3)
                expected.push_back("Log file contains graph " + entry.Target.Name + " - " +
                                   TWYXIdentifiers::GetName(kIdVoltage) + " which does not appear in system file");
        }
    }
    // Line breaks go between the texts and not after the last, which is how the text view returns
    // its content.
    std::string expectedText;
    for (const std::string& line : expected)
        expectedText += (expectedText.empty() ? "" : "\n") + line;
    // Returning true stands for a user who picked the file and confirmed.
    form.ExecuteOpenDialog = [&](std::string& fileName, const std::string&, const std::string&) {
        fileName = log.string();
        return true;
    };

    QRect frame, screen, ok;
    std::string shown;
    // Starts below zero so that a box without the text view fails the scrolling check.
    int scroll = -1;
    bool ended = false;
    WhenModal([&](QWidget& box) {
        // The frame includes the title bar and borders, which have to fit on the screen too.
        frame = box.frameGeometry();
        screen = box.screen()->availableGeometry();
        if (auto* view = box.findChild<QPlainTextEdit*>("MessageText")) {
            shown = view->toPlainText().toStdString();
            // A scroll bar's maximum is above zero when there is more text than the view can show
            // at once.
            scroll = view->verticalScrollBar()->maximum();
        }
        Screenshot(&box, "monitor_load_logs_problems");
        auto* button = box.findChild<QAbstractButton*>("ButtonOK");
        // Without the button the box is closed by other means, otherwise the trigger would wait
        // forever; ended stays false and the test fails.
        if (!button) {
            box.close();
            return;
        }
        // Taken before the click, while the box is still open, and in global coordinates to be
        // comparable with the screen's.
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        button->click();
        ended = true;
    });
    // Runs the whole loading, including the box and the handler above, before the next line is
    // reached.
    form.findChild<QAction*>("OpenLog")->trigger();

    EXPECT_TRUE(ended) << "the OK button ends the box";
    // The texts as they were found, one a line (a difference is told by where it starts).
    EXPECT_TRUE(shown == expectedText) << "shown " << shown.size() << " characters, found "
                                       << expectedText.size() << "; first difference at character "
                                       << std::mismatch(shown.begin(), shown.end(), expectedText.begin(),
                                                        expectedText.end()).first - shown.begin();
    EXPECT_GT(scroll, 0) << "the box scrolls";
    EXPECT_TRUE(screen.contains(frame)) << frame.height() << " high on a screen of " << screen.height();
    EXPECT_TRUE(screen.contains(ok));
    // The log page shows every line read back.
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    std::string loaded;
    // The log lines were kept as they were written, so this also shows that reading and displaying
    // them changes nothing.
    for (size_t i = 0; i < logLines.size(); ++i)
        loaded += (i > 0 ? "\n" : "") + logLines[i];
    EXPECT_TRUE(memo->toPlainText().toStdString() == loaded) << memo->blockCount() << " lines shown";
    std::error_code ec;
    fs::remove_all(temp, ec);
}

}  // namespace
}  // namespace wyx::test
