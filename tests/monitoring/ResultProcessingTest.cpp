// The monitoring program's result processing without its window: log files that cannot be
// written, the combined diagnostics value, history, errors in a row, triggers with their alarm
// and action lines, loading system files and clearing them, stopping while the program's events
// still run, and the end, which keeps the lines it cannot write in files of their own.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LogOutage.h"
#include "ModemTimeouts.h"
#include "MonitorFixtures.h"
#include "MonitorSystem.h"
#include "foundation/WellKnownIds.h"
#include "model/MAction.h"
#include "monitoring/MLogFiles.h"
#include "monitoring/MMonitor.h"
#include "platform/Exception.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {
namespace {

namespace fs = std::filesystem;

// Log writing, diagnostics splitting, result processing, loading and shutdown are driven directly
// through the monitor and its log files, and checked by the files and memo lines they leave. Most
// monitor tests queue records with AddPendingResult and then call ProcessPendingResults, which
// logs, counts errors and fires triggers; nothing is polled except in the stop test, which needs a
// real request under way. Write failures are provoked with missing folders, a folder in a file's
// place or a full device. Each test works in a temporary folder, and the clock is a fake one
// wherever a time stamp is compared.
std::string Slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The carriage return is dropped, so lines ended by CR LF compare as plain text. A final line end
// adds no empty line, and a file that does not exist gives an empty list.
std::vector<std::string> FileLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::istringstream in(Slurp(file));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wyxmon-XXXXXX").string();
        // mkdtemp writes the generated name into the buffer it is given, so the pattern has to be
        // a writable string. The path is stored only once the folder exists.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        // With an error code the removal reports a failure there instead of throwing out of the
        // destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(LogFiles, AFileThatCannotBeWrittenHoldsItsLinesReportsOnceAndCatchesUp)
{
    TempFolder temp;
    std::vector<std::string> reports;
    TMLogFiles files;
    files.SetReporter([&](const std::string& text) { reports.push_back(text); });
    // The parent folder does not exist yet, so opening this log fails until the test creates it.
    const fs::path missing = temp.path() / "later" / "main.log";
    const fs::path other = temp.path() / "alarms.log";

    EXPECT_FALSE(files.Append(missing.string(), "one"));
    // A second log is still written while the first one fails. CR LF, a lone CR and a lone LF each
    // become one blank, which keeps one entry on one line.
    EXPECT_TRUE(files.Append(other.string(), "alarm\r\nwith a break\rand\nmore"));
    EXPECT_FALSE(files.Append(missing.string(), "two"));
    EXPECT_FALSE(files.Flush());
    ASSERT_EQ(reports.size(), 1u) << "reported once, however often it fails";
    EXPECT_NE(reports[0].find("Exception writing to log: " + missing.string()), std::string::npos);
    // The held lines are "one" and "two"; the alarm line went straight to its own file.
    EXPECT_EQ(files.HeldLines(), 2u);
    EXPECT_EQ(FileLines(other), (std::vector<std::string>{"alarm with a break and more"}));

    fs::create_directory(missing.parent_path());
    EXPECT_FALSE(files.Append(missing.string(), "three")) << "a failing file waits for the next flush";
    // The flush writes the held lines oldest first, and the return to writing is reported once as
    // well.
    EXPECT_TRUE(files.Flush());
    EXPECT_EQ(FileLines(missing), (std::vector<std::string>{"one", "two", "three"}));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1].find("Writing to log resumed"), std::string::npos);
    EXPECT_TRUE(files.Append(missing.string(), "four"));
    EXPECT_EQ(FileLines(missing).back(), "four");
    EXPECT_EQ(files.LostLines(), 0u);
    // Four lines of the main log and one alarm line: lines held for a while count once they are
    // written.
    EXPECT_EQ(files.WrittenLines(), 5u);
}

TEST(LogFiles, AFullDiskKeepsTheNewestLinesWithinTheBound)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::vector<std::string> reports;
    // The 50 lines have 10 * 6 + 40 * 7 = 340 characters, so a bound of 100 bytes forces lines to
    // be dropped.
    TMLogFiles files(100);  // bytes
    files.SetReporter([&](const std::string& text) { reports.push_back(text); });
    for (int i = 0; i < 50; ++i)
        files.Append("/dev/full", "line " + std::to_string(i));
    EXPECT_FALSE(files.Flush());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("No space left on device"), std::string::npos);
    EXPECT_LE(files.HeldBytes(), 100u);
    EXPECT_GT(files.HeldLines(), 0u);
    // No line may vanish uncounted: each of the 50 is either still held or counted as lost.
    EXPECT_EQ(files.LostLines() + files.HeldLines(), 50u);
}

TEST(Diagnostics, TheCombinedValueSplitsIntoSixInOrder)
{
    struct Case {
        const char* value;
        std::vector<std::string> values;  // in the order RSSI, Noise, SNR, Voltage, Temp, Power
    };
    // Voltage comes out in tenths without its fraction: 12.5 gives 125, and -0.75 gives -7. Names
    // match in either case and in any order, and the first of two equal names wins. A name that is
    // absent gives an empty value, but without a usable voltage the list ends after SNR.
    const Case cases[] = {
        {"RSSI=-71,Noise=-110,SNR=39,Voltage=12.5,Temp=31,Power=30", {"-71", "-110", "39", "125", "31", "30"}},
        {"power=1 temp=2 voltage=-0.75 snr=3 noise=4 rssi=5", {"5", "4", "3", "-7", "2", "1"}},
        {"\"RSSI=-1 dBm\",Noise=x", {"-1 dBm", "x", ""}},  // no voltage: it ends after SNR
        {"RSSI=1,Voltage=abc,Temp=3", {"1", "", ""}},
        {"RSSI=1,Voltage=1e300,Temp=3", {"1", "", ""}},
        {"RSSI=1,RSSI=2,Voltage=0", {"1", "", "", "0", "", ""}},
    };
    const WyxId ids[] = {kIdLocalRssi, kIdLocalNoise, kIdLocalSnr, kIdVoltage, kIdTemperature, kIdTxPower};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TMMLogEntry combined;
        combined.CommandType = kWyxCmdValue;
        combined.WYXID = kIdRadioStatus;
        combined.Value = c.value;
        combined.Target.ID = "M1";
        combined.Connection = "conn";
        const std::vector<TMMLogEntry> parts = SplitDiagnostics(combined);
        std::vector<std::string> values;
        for (size_t i = 0; i < parts.size(); ++i) {
            values.push_back(parts[i].Value);
            EXPECT_EQ(parts[i].WYXID, ids[i]);
            EXPECT_EQ(parts[i].Target.ID, "M1");
            EXPECT_EQ(parts[i].Connection, "conn");
            EXPECT_EQ(parts[i].CommandType, kWyxCmdValue);
        }
        // Comparing whole lists also checks the length, which is three instead of six when the
        // voltage is missing or unusable.
        EXPECT_EQ(values, c.values);
    }
}

// A monitor on a fixed clock with one network of three modems and log files in a temp folder.
class Processing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        // The setting ends in a slash; the outage in the last test needs the same folder without
        // it.
        logDir_ = (temp_.path() / "logs").string() + "/";
        fs::create_directory(logDir_);
        monitor_.Settings->LogDir = logDir_;
        // The modems go straight into the ID table without a system file, so these tests depend on
        // no loading code.
        for (int a : {5, 7, 12}) {
            TMMTinyModem m;
            m.ID = "M" + std::to_string(a);
            m.Name = "Modem " + std::to_string(a);
            m.Address = static_cast<uint16_t>(a);
            m.NetworkID = "N1";
            m.NetworkName = "North";
            monitor_.ModemsByID[m.ID] = m;
        }
    }
    // The target is looked up when the record is built, so a change to a modem must come before
    // this call. The time is the fake clock's and stays the same until a test moves it.
    TMMLogEntry Result(int address, int command, WyxId id, const std::string& value)
    {
        TMMLogEntry e;
        e.Time = clock_.Now();
        e.Target = monitor_.GetModem("M" + std::to_string(address));
        e.CommandType = command;
        e.WYXID = id;
        e.Value = value;
        e.Connection = "127.0.0.1:1";
        return e;
    }
    // A trigger on a modem's value with a shell action and a file action.
    TMTrigger& AddTrigger(const std::string& name, int condition, const std::string& threshold, bool alarm)
    {
        // Every trigger made here watches the voltage of M5. Actions are attached by the test
        // itself, through AddMapItem with the trigger's and the action's IDs.
        TMTrigger t;
        t.Name = name;
        t.TargetID = "M5";
        t.WYXID = kIdVoltage;
        t.Condition = condition;
        t.Threshold = threshold;
        t.IsAlarm = alarm ? 1 : 0;
        monitor_.Settings->AddTrigger(t);
        return monitor_.Settings->TriggerList.back();
    }
    fs::path LogFile(int kind) { return monitor_.GetLogFileName(kind); }

    // The order of these members matters: the monitor is built with the clock and so follows it,
    // and on destruction the monitor goes first and the folder with its log files last.
    TempFolder temp_;
    std::string logDir_;
    TFakeClock clock_{EncodeDateTime(2026, 6, 1, 12, 0, 0, 0)};
    TMMonitor monitor_{clock_};
};

TEST_F(Processing, RequestsAreLoggedButNeitherCountedNorTriggered)
{
    AddTrigger("Any", tcNotResponding, "", true);
    monitor_.AddPendingResult(Result(5, kWyxCmdGetVal, kIdVoltage, ""));
    monitor_.AddPendingResult(Result(5, kWyxCmdError, kIdVoltage, "Timeout"));
    monitor_.AddPendingResult(Result(5, kWyxCmdError, kIdVoltage, "Timeout"));
    monitor_.AddPendingResult(Result(5, kWyxCmdError, kIdVoltage, "Timeout"));
    ASSERT_TRUE(monitor_.ProcessPendingResults());
    // One call handled the whole queue. The request came first but is not counted, so three errors
    // give 3.
    EXPECT_EQ(monitor_.ErrorCounts["M5"], 3);
    const std::vector<std::string> main = FileLines(LogFile(lkMain));
    // The request is in the log too: one request and three errors make four lines.
    ASSERT_EQ(main.size(), 4u);
    EXPECT_EQ(GetTextField(main[0], '\t', 5), TWYXIdentifiers::CommandToText(kWyxCmdGetVal));
    EXPECT_EQ(GetTextField(main[0], '\t', 4), "Modem 5");
    EXPECT_EQ(GetTextField(main[0], '\t', 6), "1.33");
    monitor_.AddPendingResult(Result(5, kWyxCmdValue, kIdVoltage, "121"));
    monitor_.ProcessPendingResults();
    // One value ends the run of errors, and the entry is erased instead of being set to 0. The
    // test uses count() because operator[] would create the entry it looks for.
    EXPECT_EQ(monitor_.ErrorCounts.count("M5"), 0u);
    EXPECT_FALSE(monitor_.ProcessPendingResults()) << "nothing pending";
}

TEST_F(Processing, AnAlarmIsShownAndItsActionsRunWhenItsLogCannotBeWritten)
{
    TMTrigger& trigger = AddTrigger("Low voltage", tcLessThan, "11", true);
    // The ID is copied before another trigger is added, so nothing later depends on the reference
    // into the list.
    const std::string triggerId = trigger.GetObjectId();
    auto file = std::make_unique<TMWriteToFileAction>();
    file->SetName("Note");
    file->SetFilename((temp_.path() / "note.txt").string());
    file->SetOutput("$WyxValue$ at $ModemName$");
    // The action is set up completely before it is moved into the settings; its ID is then read
    // from the object that AddAction returns.
    monitor_.Settings->AddMapItem(triggerId, monitor_.Settings->AddAction(std::move(file))->GetObjectId());
    AddTrigger("Quiet", tcLessThan, "11", false);

    // The alarm log's name is taken by a folder: that one file cannot be written.
    fs::create_directory(LogFile(lkAlarm));
    // The break is put into the name before Result copies the modem into the record.
    monitor_.ModemsByID["M5"].Name = "Modem\r\n5";
    // Voltages are in tenths, so 100 stands for 10.0 and is below the threshold 11; taken as it is
    // written, 100 would not be. The same value from M7 must fire nothing, as both triggers watch
    // M5.
    monitor_.AddPendingResult(Result(5, kWyxCmdValue, kIdVoltage, "100"));
    monitor_.AddPendingResult(Result(7, kWyxCmdValue, kIdVoltage, "100"));
    ASSERT_TRUE(monitor_.ProcessPendingResults());

    EXPECT_TRUE(monitor_.AlarmRaised);
    // This must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(monitor_.AlarmMemo.Lines().size(), 1u);
    const std::string alarm = monitor_.AlarmMemo.Lines()[0];
    EXPECT_EQ(GetTextField(alarm, '\t', 1), "North");
    EXPECT_EQ(GetTextField(alarm, '\t', 2), "5");
    EXPECT_EQ(GetTextField(alarm, '\t', 4), "1.33");
    EXPECT_EQ(GetTextField(alarm, '\t', 3), "Modem 5") << "a line break in a value becomes a blank";
    EXPECT_EQ(GetTextField(alarm, '\t', 6), "100");
    EXPECT_EQ(GetTextField(alarm, '\t', 7), "is less than");
    EXPECT_EQ(GetTextField(alarm, '\t', 8), "11");
    EXPECT_EQ(monitor_.TriggerMemo.Lines().size(), 2u) << "both triggers fired, the second without alarm";
    // Only "Low voltage" has an action mapped to it, so the two triggers give one action line.
    ASSERT_EQ(monitor_.ActionMemo.Lines().size(), 1u);
    // The file action's output turns CR and LF into a blank each, which gives two, while the alarm
    // line above has one for the pair.
    EXPECT_EQ(FileLines(temp_.path() / "note.txt"), (std::vector<std::string>{"100 at Modem  5"}));
    EXPECT_EQ(FileLines(LogFile(lkTrigger)).size(), 2u);
    EXPECT_EQ(FileLines(LogFile(lkAction)).size(), 1u);
    const auto& log = monitor_.LogMemo.Lines();
    const auto reported = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.find("Exception writing to log:") != std::string::npos;
    });
    // The folder in the alarm log's place leads to one report in the log memo; the trigger and
    // action logs were written normally.
    EXPECT_EQ(reported, 1);

    // The folder goes; the next step writes the held alarm line.
    fs::remove(LogFile(lkAlarm));
    monitor_.FlushLogs();
    // The line held during the failure is the very text shown in the alarm memo, not one formatted
    // anew.
    EXPECT_EQ(FileLines(LogFile(lkAlarm)), (std::vector<std::string>{alarm}));
}

TEST_F(Processing, HistoryKeepsTheSixNewestPerKeyAndTheCombinedValueIsNeverLoggedItself)
{
    for (int i = 0; i < 9; ++i)
        monitor_.AddPendingResult(Result(5, kWyxCmdValue, kIdVoltage, std::to_string(100 + i)));
    monitor_.AddPendingResult(Result(7, kWyxCmdValue, kIdRadioStatus, "RSSI=-70,Noise=-100,SNR=30,Voltage=12.5,Temp=20,Power=27"));
    monitor_.AddPendingResult(Result(12, kWyxCmdError, kIdRadioStatus, "Timeout"));
    monitor_.ProcessPendingResults();
    monitor_.TrimLogAndHistory();
    // Nine values from 100 to 108 share one key. Trimming leaves the last six, and equal keys come
    // back in the order they were added, so the list starts with 103.
    const auto range = monitor_.History.equal_range(Result(5, kWyxCmdValue, kIdVoltage, "").GetKey());
    std::vector<std::string> kept;
    for (auto it = range.first; it != range.second; ++it)
        kept.push_back(it->second.Value);
    EXPECT_EQ(kept, (std::vector<std::string>{"103", "104", "105", "106", "107", "108"}));
    EXPECT_EQ(monitor_.FindLatestEntry("M5", kWyxNoId, true, 0).Value, "108");
    // A modem without entries gives a record whose ID is kWyxNoId, which is how a caller
    // recognises that nothing was found.
    EXPECT_EQ(monitor_.FindLatestEntry("M99", kWyxNoId, true, 0).WYXID, kWyxNoId);

    std::vector<std::string> ids;
    // Modem 5's nine lines are left out, so that what remains is the split value of modem 7 and
    // the error of modem 12.
    for (const std::string& line : FileLines(LogFile(lkMain)))
        if (GetTextField(line, '\t', 4) != "Modem 5")
            ids.push_back(GetTextField(line, '\t', 6) + "=" + GetTextField(line, '\t', 8));
    // The value becomes six lines in their fixed order, with 12.5 V written as 125. The error has
    // nothing to split and is logged once under the combined ID, 1.138.
    EXPECT_EQ(ids, (std::vector<std::string>{"1.111=-70", "1.112=-100", "2.4090=30", "1.33=125", "1.83=20",
                                             "1.137=27", "1.138=Timeout"}));
    const auto rows = monitor_.StatusRows(clock_.Now());
    EXPECT_EQ(rows[0], (std::array<std::string, 6>{"Network", "Modem", "WYX ID", "WYX Name", "Age", "Value"}));
    EXPECT_EQ(rows.size(), 8u) << "a header, modem 5's voltage and modem 7's six values; no row for an error alone";
}

TEST_F(Processing, LoadingReplacesEverythingAndAFailedLoadLeavesNothingBehind)
{
    TMMonitoringSettings settings;
    settings.LogDir = logDir_;
    TMPollItem item;
    item.TargetID = "A5";
    item.MasterPort = "127.0.0.1:1";
    item.WYXID = kIdVoltage;
    settings.AddPollItem(item);
    // The same item is added a second time with another ID. Its combined value includes a voltage,
    // so the two items overlap in one status row.
    item.WYXID = kIdRadioStatus;
    settings.AddPollItem(item);
    std::vector<TMonNetwork> networks(2);
    // N1 names N2 as its redundant partner and N2 names none, which gives the single entry in
    // RedundantMasterPorts below.
    networks[0] = {"N1", "North", "11", "A5", "N2", "127.0.0.1:5000:COM1", 1, {{"A5", "Five", 5, 10, 20}}, {{"A5", "A6"}}};
    networks[1] = {"N2", "", "12", "B1", "", "127.0.0.1:6000:COM2", 1, {{"B1", "One", 1, 0, 0}}, {}};
    const std::string good = WriteMonitoringSystem((temp_.path() / "plant.wqxd").string(), settings, networks);

    monitor_.LoadSystemFile(good);
    // A network without a name keeps its empty place, so names and IDs stay aligned by index.
    EXPECT_EQ(monitor_.NetworkNames, (std::vector<std::string>{"North", ""}));
    EXPECT_EQ(monitor_.NetworkIDAt(1), "N2");
    // An index past the last network gives an empty ID instead of an error.
    EXPECT_EQ(monitor_.NetworkIDAt(2), "");
    EXPECT_EQ(monitor_.GetModem("A5").Name, "Five");
    EXPECT_EQ(monitor_.GetModem("A5").X, 10);
    EXPECT_EQ(monitor_.ModemsByNetworkAddress.count({"N2", 1}), 1u);
    ASSERT_EQ(monitor_.RedundantMasterPorts.size(), 1u);
    EXPECT_EQ(monitor_.LatestValues.size(), 6u) << "one row per value, six for the combined value, whose voltage is the polled one";
    // Every row is seeded at the load and shows NA until an answer arrives.
    for (const auto& [key, entry] : monitor_.LatestValues)
        EXPECT_EQ(entry.Value, "NA");
    // This puts an entry into the history, so that the loads which follow have something to clear.
    monitor_.AddPendingResult(Result(5, kWyxCmdValue, kIdVoltage, "1"));
    monitor_.ProcessPendingResults();
    EXPECT_FALSE(monitor_.History.empty());

    struct Case {
        const char* what;
        std::string file;
        std::string message;
    };
    // Only the second network lacks its links. The first has been read by then, so this case shows
    // that a load which fails halfway is undone as well.
    networks[1].withLinks = false;
    const std::string noLinks = WriteMonitoringSystem((temp_.path() / "nolinks.wqxd").string(), settings, networks);
    networks[1].withLinks = true;
    std::ofstream((temp_.path() / "junk.wqxd").string()) << "not a container";
    // The first two names belong to no file that was written; the expected messages show that the
    // extension is refused, and that its case matters. An empty message accepts any error text.
    const Case cases[] = {
        {"upper-case extension", (temp_.path() / "plant.WQXD").string(), "Not supported: .WQXD-file"},
        {"no extension", (temp_.path() / "plant").string(), "Not supported: -file"},
        {"second network without links", noLinks, "XMLUtility::getSubnode() - Missing node links"},
        {"not a system file", (temp_.path() / "junk.wqxd").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good load comes first in every case, so the empty tables below are the work of the
        // failed load and not left over from the case before.
        monitor_.LoadSystemFile(good);
        try {
            monitor_.LoadSystemFile(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        EXPECT_TRUE(monitor_.NetworkIDs.empty());
        EXPECT_TRUE(monitor_.NetworkNames.empty());
        EXPECT_EQ(monitor_.NetworkIDAt(0), "");
        EXPECT_TRUE(monitor_.ModemsByID.empty());
        EXPECT_TRUE(monitor_.RedundantMasterPorts.empty());
        EXPECT_TRUE(monitor_.MapBackgrounds.empty());
        EXPECT_TRUE(monitor_.History.empty());
        EXPECT_TRUE(monitor_.LatestValues.empty());
        // With the poll list cleared too, monitoring refuses to start and says why in the log
        // memo.
        EXPECT_FALSE(monitor_.SetMonitoring(true));
        EXPECT_EQ(monitor_.LogMemo.Lines().back(), "Poll list empty, cannot start monitoring.");
    }
}

// A TCP port that takes connections and never answers: a poll through it lasts its time-out.
class SilentPort {
public:
    SilentPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which lets the system pick a free one;
        // getsockname reads it back. The listen queue completes connections by itself, so nothing
        // ever has to accept them.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

TEST_F(Processing, StoppingWhileTheWindowsEventsRunNeverRunsAStepInside)
{
    SilentPort port;
    TMPollItem item;
    item.TargetID = "M5";
    item.MasterPort = "127.0.0.1:" + std::to_string(port.port());
    item.WYXID = kIdVoltage;
    // Still under way when the stop comes, however late the test gets to it on a loaded machine.
    item.Timeout = sim::kModemAnswerMs;
    item.DirectIP = 1;
    monitor_.Settings->AddPollItem(item);
    TMMonitor& m = monitor_;
    int hooks = 0;
    int stepsInside = 0;
    int startsInside = 0;
    // The hook runs while SetMonitoring(false) waits for the polling thread. Both calls must
    // return false from there; the counters record any that do not, and the checks follow after
    // the stop.
    m.SetWaitHook([&] {
        ++hooks;
        // What the window's timer and menu would do while monitoring stops.
        if (m.Tick())
            ++stepsInside;
        if (m.SetMonitoring(true))
            ++startsInside;
    });
    const char* debug = std::getenv("WYX_DEBUG");
    // Unset, empty and "0" all mean that debug output is off. With it on, request lines on
    // standard error are expected and the check is skipped.
    const bool quietByDefault = !debug || !*debug || std::string(debug) == "0";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.SetMonitoring(true));
    // The request is under way once the request record arrives.
    ASSERT_TRUE(m.PendingResults.WaitForCount(1, std::chrono::seconds(20)));
    // A value is queued beside the request record, so the stop has a loggable result to drop.
    m.AddPendingResult(Result(5, kWyxCmdValue, kIdVoltage, "1"));
    m.SetMonitoring(false);
    // The capture ends before the first check, so the messages of failed checks reach the real
    // standard error.
    const std::string errors = testing::internal::GetCapturedStderr();
    if (quietByDefault) {
        // A program left running does not write each request and answer to standard error.
        EXPECT_EQ(errors.find("TWYXOperations"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("OUT"), std::string::npos) << errors;
    }
    EXPECT_GT(hooks, 0) << "the stop waited for the thread's request";
    EXPECT_EQ(stepsInside, 0);
    EXPECT_EQ(startsInside, 0);
    EXPECT_FALSE(m.IsMonitoring());
    EXPECT_EQ(m.MonitoringCaption, "Monitoring off");
    EXPECT_EQ(m.PendingResults.Count(), 0u) << "pending results are dropped on stop";
    EXPECT_FALSE(fs::exists(LogFile(lkMain))) << "none of them reached the log";
}

TEST(LogFiles, HeldLinesAreKeptInFilesOfTheirNamesElsewhereAndLetGo)
{
    TempFolder temp;
    TFakeClock clock(EncodeDateTime(2026, 6, 1, 12, 0, 0, 0));
    TMLogFiles files;
    // The clock is what stamps the moment since which a log is failing.
    files.SetClock(&clock);
    const std::string north = (temp.path() / "north" / "main.log").string();
    // Two logs share the name main.log in different folders, so their copies would collide in one
    // target folder.
    const std::string south = (temp.path() / "south" / "main.log").string();
    const std::string alarms = (temp.path() / "north" / "alarms").string();
    files.Append(north, "n1");
    clock.Advance(std::chrono::seconds(5));
    files.Append(south, "s1");
    files.Append(north, "n2\r\nstill n2");
    files.Append(alarms, "a1");
    const std::vector<TMHeldLog> held = files.HeldLogs();
    // The list is ordered by path: north/alarms, north/main.log, south/main.log. The checks by
    // index rely on that.
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].path, alarms);
    EXPECT_EQ(held[1].path, north);
    EXPECT_EQ(held[1].lines, 2u);
    EXPECT_EQ(LineStamp(held[1].since), "2026-06-01 12:00:00") << "since the first failure";
    EXPECT_EQ(LineStamp(held[2].since), "2026-06-01 12:00:05");

    // Neither level of this folder exists yet; keeping the lines has to create both.
    const fs::path folder = temp.path() / "kept" / "end";
    const TMKeepResult result = files.KeepHeldIn(folder.string());
    EXPECT_TRUE(result.unkept.empty());
    ASSERT_EQ(result.kept.size(), 3u);
    EXPECT_EQ(result.kept[0].copy, (folder / "alarms").string());
    EXPECT_EQ(result.kept[1].copy, (folder / "main.log").string());
    EXPECT_EQ(result.kept[1].log, north);
    EXPECT_EQ(result.kept[2].copy, (folder / "main-2.log").string()) << "a second log of the name";
    EXPECT_EQ(result.kept[2].lines, 1u);
    // The copy has the form of the log itself: CR LF after each line, and a break inside an entry
    // already turned into one blank.
    EXPECT_EQ(Slurp(folder / "main.log"), "n1\r\nn2 still n2\r\n");
    EXPECT_EQ(Slurp(folder / "main-2.log"), "s1\r\n");
    EXPECT_EQ(Slurp(folder / "alarms"), "a1\r\n");
    EXPECT_EQ(files.HeldLines(), 0u);
    EXPECT_TRUE(files.HeldLogs().empty());
    EXPECT_TRUE(files.KeepHeldIn(folder.string()).kept.empty()) << "nothing is held any more";

    // A folder that cannot be made: nothing kept, the lines counted and the reason given.
    files.Append(north, "n3");
    // A plain file in the place of a parent folder makes creating the folder fail whatever rights
    // the test runs with.
    std::ofstream(temp.path() / "file") << "x";
    const TMKeepResult failed = files.KeepHeldIn((temp.path() / "file" / "end").string());
    EXPECT_TRUE(failed.kept.empty());
    ASSERT_EQ(failed.unkept.size(), 1u);
    EXPECT_EQ(failed.unkept[0].log, north);
    EXPECT_EQ(failed.unkept[0].lines, 1u);
    EXPECT_NE(failed.error.find((temp.path() / "file" / "end").string()), std::string::npos) << failed.error;
    // The lines are let go even though they could not be kept; the result's unkept list is what
    // still tells of them.
    EXPECT_EQ(files.HeldLines(), 0u);
}

// The end with the log folder gone: the held lines go to a file of their own in the user's data
// folder, which the end's text names; where that cannot be written either, the text says the
// lines are lost. The log memo shows the text too.
TEST_F(Processing, TheEndKeepsTheLinesItCannotWriteOrSaysTheyAreLost)
{
    std::ofstream(temp_.path() / "file") << "x";
    struct Case {
        const char* what;
        fs::path data;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"a data folder", temp_.path() / "data", TMMonitor::kEndKeptElsewhere, "are kept in files of their own"},
        {"a data folder under a file", temp_.path() / "file" / "data", TMMonitor::kEndLinesLost, "they are lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::setenv("XDG_DATA_HOME", c.data.c_str(), 1);
        // Each case needs a new monitor because it is shut down at the end. It shares the
        // fixture's log folder and clock, so LogFile, which asks the fixture's monitor, names the
        // same files.
        TMMonitor monitor(clock_);
        monitor.Settings->LogDir = logDir_;
        monitor.ModemsByID = monitor_.ModemsByID;
        // The outage takes the folder's name without the final slash, so the last character is cut
        // off.
        TLogFolderOutage outage(logDir_.substr(0, logDir_.size() - 1));
        ASSERT_TRUE(outage.Started());
        std::vector<std::string> lines;
        for (int i = 0; i < 3; ++i) {
            const TMMLogEntry e = Result(5, kWyxCmdValue, kIdVoltage, std::to_string(120 + i));
            // The expected lines are formatted from the records themselves and later compared with
            // the copy.
            lines.push_back(e.ToLogLine());
            monitor.AddPendingResult(e);
        }
        monitor.ProcessPendingResults();
        // All three values have to be waiting in memory before the end, or there would be nothing
        // to keep or lose.
        ASSERT_EQ(monitor.LogFiles.HeldLines(), 3u);
        EXPECT_NE(monitor.LogOutageText().find(LogFile(lkMain).string() + " since 2026-06-01 12:00:00, 3 lines"),
                  std::string::npos)
            << monitor.LogOutageText();

        monitor.Shutdown();
        EXPECT_EQ(monitor.EndStatus(), c.status);
        const std::string text = monitor.EndText();
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find(LogFile(lkMain).string()), std::string::npos) << text;
        // Nothing stays held in either case, whether the lines were copied or given up.
        EXPECT_EQ(monitor.LogFiles.HeldLines(), 0u);
        EXPECT_TRUE(monitor.LogOutageText().empty());
        EXPECT_NE(monitor.LogMemo.Lines().back().find(LogFile(lkMain).filename().string()), std::string::npos);
        if (c.status == TMMonitor::kEndKeptElsewhere) {
            const fs::path copy = fs::path(monitor.UnwrittenLogsFolder()) / LogFile(lkMain).filename();
            // Searching from position 0 and finding the text at 0 means the path starts with it;
            // what follows below unwritten-logs is left open.
            EXPECT_EQ(copy.string().rfind((c.data / "Zorva" / "wyxmon" / "unwritten-logs").string(), 0), 0u);
            EXPECT_NE(text.find(copy.string() + " (3 lines of " + LogFile(lkMain).string() + ")"), std::string::npos)
                << text;
            EXPECT_EQ(FileLines(copy), lines);
        }
        // A second end changes nothing.
        monitor.Shutdown();
        // The first end has already let the lines go, so a second one must not replace its text
        // with one that reports nothing held.
        EXPECT_EQ(monitor.EndText(), text);
    }
    ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace wyx::test
