// wyxmon as a person leaves it running: started offscreen with a system file whose network is
// simulated behind the real wyxserial, it logs every poll in the day's main log, raises the alarm
// of a modem that goes silent and sees it come back, hands a modem's value to a program as one
// argument, and on SIGTERM ends cleanly with every line written; lines it cannot write to its
// log folder end in files of their own that it names, and the exit status says so.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "LogOutage.h"
#include "ModemTimeouts.h"
#include "MonitorSystem.h"
#include "SimNetwork.h"
#include "SimProcess.h"
#include "SimServer.h"
#include "foundation/WellKnownIds.h"
#include "model/MAction.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "platform/DateTime.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgramDir = WYX_PROGRAM_DIR;

std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds timeout = 30s)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

// "yyyymmdd hh:mm:ss:zzz"
bool IsStamp(const std::string& text)
{
    const std::string form = "99999999 99:99:99:999";
    if (text.size() != form.size())
        return false;
    for (size_t i = 0; i < form.size(); ++i)
        if (form[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i])
            return false;
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    for (int i = 0; i < 9; ++i)
        fields.push_back(GetTextField(line, '\t', i));
    return fields;
}

class Wyxmon : public ::testing::Test {
protected:
    // How long the server waits for a modem and a poll item for the server: briefly, as the test
    // of a silent modem needs; tests whose modems all answer wait as long as a loaded machine needs.
    explicit Wyxmon(int serverMs = 800, int itemMs = 800) : serverMs_(serverMs), itemMs_(itemMs) {}
    void SetUp() override
    {
        if (!fs::exists(kProgramDir + "/wyxmon") || !fs::exists(kProgramDir + "/wyxserial"))
            GTEST_SKIP() << "wyxmon or wyxserial is not built";
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(kProgramDir + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxmon-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        temp_ = pattern;
        fs::create_directory(temp_ / "logs");
        fs::create_directory(temp_ / "config");
        net_.SetValue(5, kIdModemName, "North 5");
        net_.SetValue(7, kIdModemName, "North 7; touch " + (temp_ / "pwned").string());
        net_.SetValue(12, kIdModemName, "North 12");
        server_ = std::make_unique<sim::TSimServer>(
            kProgramDir + "/wyxserial", std::vector<sim::TSimServedPort>{{"COM1", net_.SlavePath(), true}},
            "Timeout=" + std::to_string(serverMs_) + "\r\n");
        port_ = "127.0.0.1:" + std::to_string(server_->RawPort("COM1"));
    }
    void TearDown() override
    {
        process_.reset();
        server_.reset();
        std::error_code ec;
        if (!temp_.empty())
            fs::remove_all(temp_, ec);
    }

    TMPollItem Item(const std::string& modem, WyxId id)
    {
        TMPollItem item;
        item.NetworkID = "11";
        item.NetworkName = "North";
        item.MasterPort = port_;
        item.TargetID = modem;
        item.WYXID = id;
        item.Timeout = static_cast<uint32_t>(itemMs_);
        item.RetryCount = 1;
        item.DirectIP = 1;
        return item;
    }
    std::string LogFile(const TMMonitoringSettings& s, int kind) { return s.GetLogFileName(kind, Now()); }

    int serverMs_;
    int itemMs_;
    fs::path temp_;
    sim::TSimNetwork net_;
    std::unique_ptr<sim::TSimServer> server_;
    std::unique_ptr<sim::TSimProcess> process_;
    std::string port_;
};

TEST_F(Wyxmon, LogsAlarmsRunsActionsFollowsASilentModemAndEndsCleanlyOnSigterm)
{
    TMMonitoringSettings s;
    s.LogDir = (temp_ / "logs").string() + "/";
    s.MsgDelay = 0;
    s.CycleDelay = 1;
    s.RetryCount = 1;
    s.AddPollItem(Item("A5", kIdModemName));
    s.AddPollItem(Item("A7", kIdModemAddress));  // not stored in the modem: an ERROR answer
    s.AddPollItem(Item("A7", kIdModemName));
    s.AddPollItem(Item("A12", kIdModemName));
    TMTrigger silent;
    silent.Name = "Silent";
    silent.TargetID = "A12";
    silent.Condition = tcNotResponding;
    silent.IsAlarm = 1;
    s.AddTrigger(silent);
    TMTrigger back;
    back.Name = "Back";
    back.TargetID = "A12";
    back.Condition = tcLinkOk;
    back.IsAlarm = 0;
    s.AddTrigger(back);
    TMTrigger answered;
    answered.Name = "Answered";
    answered.TargetID = "A7";
    answered.Condition = tcLinkOk;
    answered.IsAlarm = 0;
    s.AddTrigger(answered);
    // The action's program writes the number of its arguments and each argument on a line.
    const fs::path script = temp_ / "record.sh";
    const fs::path recorded = temp_ / "args.txt";
    std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '"
                          << recorded.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Record");
    shell->SetCommand(script.string());
    shell->SetParameters("$WyxValue$");
    s.AddMapItem(s.TriggerList.back().GetObjectId(), s.AddAction(std::move(shell))->GetObjectId());

    TMonNetwork north{"N1", "North", "11", "A5", "", port_, 1,
                      {{"A5", "Five", 5, 10, 10}, {"A7", "Seven", 7, 50, 10}, {"A12", "Twelve", 12, 90, 10}},
                      {{"A5", "A7"}, {"A7", "A12"}}};
    const std::string file = WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {north});
    sim::TSimModemConfig quiet;
    quiet.silent = true;
    net_.Configure(12, quiet);

    process_ = std::make_unique<sim::TSimProcess>(
        kProgramDir + "/wyxmon", std::vector<std::string>{file},
        std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "WYXMON_TICK_MS=100",
                                 "XDG_CONFIG_HOME=" + (temp_ / "config").string()},
        0ms);

    const std::string mainLog = LogFile(s, lkMain);
    const std::string alarmLog = LogFile(s, lkAlarm);
    const std::string triggerLog = LogFile(s, lkTrigger);
    const std::string actionLog = LogFile(s, lkAction);
    // The silent modem raises its alarm; the value with blanks and a semicolon reaches the
    // program as one argument, and no shell ever ran it.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(alarmLog) && fs::exists(recorded); }))
        << Slurp(mainLog);
    std::vector<std::string> alarm = LogFileLines(alarmLog);
    ASSERT_FALSE(alarm.empty());
    EXPECT_EQ(GetTextField(alarm[0], '\t', 1), "North");
    EXPECT_EQ(GetTextField(alarm[0], '\t', 2), "12");
    EXPECT_EQ(GetTextField(alarm[0], '\t', 3), "Twelve");
    EXPECT_EQ(GetTextField(alarm[0], '\t', 7), "not responding");
    ASSERT_TRUE(WaitUntil([&] {
        const std::string text = Slurp(recorded);
        return std::count(text.begin(), text.end(), '\n') >= 2;
    }));
    std::ifstream in(recorded);
    std::string count, value;
    std::getline(in, count);
    std::getline(in, value);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(value, "North 7; touch " + (temp_ / "pwned").string());
    EXPECT_FALSE(fs::exists(temp_ / "pwned"));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(actionLog); }));

    // The modem answers again: its recovery fires the trigger that waits for it.
    net_.Configure(12, sim::TSimModemConfig());
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& line : LogFileLines(triggerLog))
            if (line.find("Back: ") != std::string::npos)
                return true;
        return false;
    })) << Slurp(triggerLog);

    ASSERT_EQ(process_->Stop(SIGTERM, 20s), 0);

    // Every line whole, nine fields, the exact forms; every request followed by its answer.
    const std::vector<std::string> lines = LogFileLines(mainLog);
    ASSERT_GT(lines.size(), 8u);
    const std::string getval = TWYXIdentifiers::CommandToText(kWyxCmdGetVal);
    const std::string valueText = TWYXIdentifiers::CommandToText(kWyxCmdValue);
    const std::string errorText = TWYXIdentifiers::CommandToText(kWyxCmdError);
    bool sawFive = false, sawError = false, sawSilence = false, sawRecovery = false;
    int open = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        ASSERT_NE(line[0], '!') << "a line without its line end";
        const std::vector<std::string> f = Fields(line);
        EXPECT_TRUE(IsStamp(f[0]));
        if (f[4].empty())
            continue;  // a message of the poll handler, not a poll
        EXPECT_EQ(f[1], port_);
        EXPECT_EQ(f[2], "North");
        if (f[5] == getval) {
            EXPECT_EQ(open, 0);
            open = 1;
            EXPECT_EQ(f[8], "");
            continue;
        }
        EXPECT_EQ(open, 1) << "an answer without its request";
        open = 0;
        if (f[4] == "Five" && f[5] == valueText) {
            EXPECT_EQ(f, (std::vector<std::string>{f[0], port_, "North", "5", "Five", valueText, "1.769",
                                                   TWYXIdentifiers::GetName(kIdModemName), "North 5"}));
            sawFive = true;
        }
        if (f[4] == "Seven" && f[6] == "1.398" && f[5] == errorText)
            sawError = true;
        if (f[4] == "Twelve" && f[5] == errorText)
            sawSilence = true;
        if (f[4] == "Twelve" && f[5] == valueText && sawSilence)
            sawRecovery = true;
    }
    EXPECT_EQ(open, 0) << "the last request's answer was written before the end";
    EXPECT_TRUE(sawFive);
    EXPECT_TRUE(sawError);
    EXPECT_TRUE(sawSilence);
    EXPECT_TRUE(sawRecovery);
}

class WyxmonAnswering : public Wyxmon {
protected:
    WyxmonAnswering() : Wyxmon(sim::kModemAnswerMs, sim::kServerAnswerMs) {}
};

// The log folder cannot be written (a file takes its name, which stops root too) while the
// program polls: SIGTERM then keeps every held line in a file of its own under the user's data
// folder, names it on standard error and ends with status 2. The main log's lines, those written
// before the outage and those kept, are every request the network received with its answer; the
// alarm and trigger lines are kept as well.
TEST_F(WyxmonAnswering, SigtermDuringALogOutageKeepsEveryHeldLineInANamedFileAndEndsNonZero)
{
    TMMonitoringSettings s;
    s.LogDir = (temp_ / "logs").string() + "/";
    s.MsgDelay = 0;
    s.CycleDelay = 0;
    s.RetryCount = 1;
    s.AddPollItem(Item("A5", kIdModemName));
    s.AddPollItem(Item("A7", kIdModemAddress));  // not stored in the modem: an ERROR answer
    s.AddPollItem(Item("A12", kIdModemName));
    TMTrigger refused;
    refused.Name = "Refused";
    refused.TargetID = "A7";
    refused.Condition = tcNotResponding;
    refused.IsAlarm = 1;
    s.AddTrigger(refused);
    TMonNetwork north{"N1", "North", "11", "A5", "", port_, 1,
                      {{"A5", "Five", 5, 10, 10}, {"A7", "Seven", 7, 50, 10}, {"A12", "Twelve", 12, 90, 10}},
                      {{"A5", "A7"}, {"A7", "A12"}}};
    const std::string file = WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {north});
    const fs::path data = temp_ / "data";
    const fs::path errors = temp_ / "stderr.txt";
    process_ = std::make_unique<sim::TSimProcess>(
        kProgramDir + "/wyxmon", std::vector<std::string>{file},
        std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "WYXMON_TICK_MS=100",
                                 "XDG_CONFIG_HOME=" + (temp_ / "config").string(), "XDG_DATA_HOME=" + data.string()},
        0ms, errors.string());

    const fs::path mainLog = LogFile(s, lkMain);
    ASSERT_TRUE(WaitUntil([&] { return LogFileLines(mainLog).size() >= 6; }));
    TLogFolderOutage outage(temp_ / "logs");
    ASSERT_TRUE(outage.Started());
    const size_t asked = net_.RequestCount();
    ASSERT_TRUE(net_.WaitForRequests(asked + 12, 60s));
    EXPECT_EQ(process_->Stop(SIGTERM, 60s), 2);

    // One folder of this end, with a file per log named as the log is.
    const fs::path kept = data / "Zorva" / "wyxmon" / "unwritten-logs";
    ASSERT_TRUE(fs::is_directory(kept)) << Slurp(errors);
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kept))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    const std::string told = Slurp(errors);
    auto keptFile = [&](int kind) {
        const fs::path copy = folders[0] / fs::path(LogFile(s, kind)).filename();
        EXPECT_TRUE(fs::exists(copy)) << copy;
        EXPECT_NE(told.find(copy.string()), std::string::npos) << "not named on standard error: " << copy << "\n"
                                                               << told;
        return copy;
    };
    const fs::path keptMain = keptFile(lkMain);
    std::vector<std::string> main = LogFileLines(outage.Aside() / mainLog.filename());
    const size_t written = main.size();
    const std::vector<std::string> late = LogFileLines(keptMain);
    EXPECT_GE(late.size(), 24u) << "twelve requests and their answers at least";
    main.insert(main.end(), late.begin(), late.end());
    for (const std::string& line : main)
        EXPECT_TRUE(IsStamp(GetTextField(line, '\t', 0))) << line;
    EXPECT_EQ(CompareWithNetwork(main, net_), "") << written << " lines written, " << late.size() << " kept";

    // Every refusal of modem 7 fired the alarm trigger: its lines, written and kept, are all there.
    size_t refusals = 0;
    for (const std::string& line : main)
        if (GetTextField(line, '\t', 3) == "7" &&
            GetTextField(line, '\t', 5) == TWYXIdentifiers::CommandToText(kWyxCmdError))
            ++refusals;
    for (int kind : {lkAlarm, lkTrigger}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> lines = LogFileLines(outage.Aside() / fs::path(LogFile(s, kind)).filename());
        const std::vector<std::string> keptLines = LogFileLines(keptFile(kind));
        EXPECT_FALSE(keptLines.empty());
        lines.insert(lines.end(), keptLines.begin(), keptLines.end());
        EXPECT_EQ(lines.size(), refusals);
    }
}

// Where even the user's data folder cannot be written (a file stands where it would be), SIGTERM
// during an outage says on standard error that the held lines are lost, and of which log, and
// ends with status 3.
TEST_F(WyxmonAnswering, SigtermDuringALogOutageWithNowhereToKeepTheLinesSaysTheyAreLostAndEndsNonZero)
{
    TMMonitoringSettings s;
    s.LogDir = (temp_ / "logs").string() + "/";
    s.MsgDelay = 0;
    s.CycleDelay = 0;
    s.RetryCount = 1;
    s.AddPollItem(Item("A5", kIdModemName));
    TMonNetwork north{"N1", "North", "11", "A5", "", port_, 1, {{"A5", "Five", 5, 10, 10}}, {}};
    const std::string file = WriteMonitoringSystem((temp_ / "plant.wqxd").string(), s, {north});
    std::ofstream(temp_ / "data") << "a file where the data folder would be";
    const fs::path errors = temp_ / "stderr.txt";
    process_ = std::make_unique<sim::TSimProcess>(
        kProgramDir + "/wyxmon", std::vector<std::string>{file},
        std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "WYXMON_TICK_MS=100",
                                 "XDG_CONFIG_HOME=" + (temp_ / "config").string(),
                                 "XDG_DATA_HOME=" + (temp_ / "data").string()},
        0ms, errors.string());
    const fs::path mainLog = LogFile(s, lkMain);
    ASSERT_TRUE(WaitUntil([&] { return LogFileLines(mainLog).size() >= 2; }));
    TLogFolderOutage outage(temp_ / "logs");
    ASSERT_TRUE(outage.Started());
    ASSERT_TRUE(net_.WaitForRequests(net_.RequestCount() + 4, 60s));
    EXPECT_EQ(process_->Stop(SIGTERM, 60s), 3);
    const std::string told = Slurp(errors);
    EXPECT_NE(told.find("they are lost"), std::string::npos) << told;
    EXPECT_NE(told.find(" lines of " + mainLog.string()), std::string::npos) << told;
}

// Started unattended (no screen) on a file it cannot load, the program says why on standard
// error and ends with status 1 by itself, so that a service manager sees the failed start.
TEST(WyxmonProgram, AnUnattendedStartOnAFileItCannotLoadEndsWithTheReasonAndStatusOne)
{
    const std::string program = kProgramDir + "/wyxmon";
    if (!fs::exists(program))
        GTEST_SKIP() << "wyxmon is not built";
    std::string pattern = (fs::temp_directory_path() / "wyxmon-start-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path temp = pattern;
    std::ofstream(temp / "damaged.wqxd", std::ios::binary) << "this is no system file";
    std::ofstream(temp / "damaged.wqx", std::ios::binary) << "this is no system file either";
    std::ofstream(temp / "plant.txt", std::ios::binary) << "<zorvaXml/>";
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {(temp / "damaged.wqxd").string(), "Loading from file failed."},
        {(temp / "missing.wqxd").string(), "Loading from file failed."},
        {(temp / "damaged.wqx").string(), "Loading from file failed."},
        {(temp / "plant.txt").string(), "Not supported: .txt-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path errors = temp / "stderr.txt";
        sim::TSimProcess process(program, {c.file},
                                 {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + (temp / "config").string()}, 0ms,
                                 errors.string());
        // It ends by itself; the wait's bound only keeps a hanging program from holding the suite.
        EXPECT_EQ(process.Wait(120s), 1);
        EXPECT_NE(Slurp(errors).find(c.reason), std::string::npos) << Slurp(errors);
    }
    std::error_code ec;
    fs::remove_all(temp, ec);
}

}  // namespace
}  // namespace wyx::test
