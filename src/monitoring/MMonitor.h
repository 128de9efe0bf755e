#pragma once
// The monitoring program without its window: the loaded system's tables, monitoring start and
// stop, the intake of the polling threads' results and the timer step that processes them
// (history, main log, errors in a row, triggers with their alarm and action lines, the actions
// themselves, latest values), the memos the window shows and the log files. Everything but
// AddPendingResult and FindModemByAddress runs in one thread (the program's GUI thread).

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/MActionHost.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MGraphs.h"
#include "monitoring/MLogFiles.h"
#include "monitoring/MMonitoringData.h"
#include "monitoring/MPendingResults.h"
#include "monitoring/MPollOwner.h"

namespace wyx {

class IMClock;
class MPollHandler;
class TMLinkMap;
class TQVXMLNode;

// Lines of one memo of the window, the oldest dropped a tenth of the limit at a time once the
// limit is passed. Total counts every line ever added, so a view can show just the new ones.
class TMMemo {
public:
    explicit TMMemo(size_t limit) : limit_(limit) {}
    void Add(const std::string& line);
    // Drops the oldest tenth of the limit while the memo holds more than the limit.
    void Trim();
    void Clear() { lines_.clear(); }
    const std::deque<std::string>& Lines() const { return lines_; }
    size_t Total() const { return total_; }
    // The lines added after the given total that are still held.
    std::vector<std::string> Since(size_t total) const;
    size_t Limit() const { return limit_; }
    void SetLimit(size_t limit) { limit_ = limit; }
    // Trim drops lines only when asked (the log memo, once per timer step); other memos trim
    // on every line.
    void SetTrimOnAdd(bool on) { trimOnAdd_ = on; }

private:
    std::deque<std::string> lines_;
    size_t limit_;
    size_t total_ = 0;
    bool trimOnAdd_ = true;
};

// The default entry of FindLatestEntry and of a new latest-value row.
TMMLogEntry DefaultLogEntry();
// The six single results of a combined diagnostics VALUE (RSSI, Noise, SNR, Voltage, Temp,
// Power), each with the combined result's other fields. A voltage that is no number, or is out
// of range, ends the list there.
std::vector<TMMLogEntry> SplitDiagnostics(const TMMLogEntry& combined);
// The date and time of the alarm, trigger and action lines: "yyyy-mm-dd hh:nn:ss".
std::string LineStamp(TDateTime time);

// The value of the first property with the ID of the last "Modem" child with that ID that has
// one; empty when none.
std::string GetModemPropertyValue(TQVXMLNode* network, const std::string& modemId, WyxId id);

class TMMonitor : public IMPollOwner {
public:
    static constexpr int kDefaultTickMs = 2000;
    static constexpr size_t kHistoryPerKey = 6;
    static constexpr size_t kDefaultMaxLogLines = 1000;
    static constexpr size_t kEventMemoLines = 5000;

    explicit TMMonitor(IMClock& clock);
    ~TMMonitor() override;
    TMMonitor(const TMMonitor&) = delete;
    TMMonitor& operator=(const TMMonitor&) = delete;

    // IMPollOwner.
    const TMMonitoringSettings& GetSettings() const override { return *Settings; }
    const std::map<std::string, std::string>& GetRedundantMasterPorts() const override { return RedundantMasterPorts; }
    TMMTinyModem GetModem(const std::string& modemId) const override;
    bool FindModemByAddress(uint16_t address, const std::string& networkId, TMMTinyModem& modem) const override;
    TMMTinyModem ModemByNetworkAddress(const std::string& networkId, uint16_t address) const override;
    IMClock& GetClock() override { return clock_; }
    void AddPendingResult(const TMMLogEntry& entry) override;

    // Stops monitoring and loads the file (".wqxd"; ".wqx" reads the monitoring settings). A
    // failure of the current format or an unsupported extension raises Exception and leaves the
    // system cleared; a failure of the older format is told to the person, leaves it empty and
    // returns false.
    bool LoadSystemFile(const std::string& fileName);
    // The networks, modems and links of an older-format "System" element. A master without an
    // address property raises Exception; the tables keep what was read up to that network.
    void LoadOldFormatNetworks(TQVXMLNode* system);
    // Takes over a parsed current-format system (monitoring stopped first).
    void TakeData(std::unique_ptr<WYXMonitoringData> data);
    // Stops monitoring and forgets the loaded system, its results, history and redundancy.
    void ClearSystem();

    // The program's end: stops the polling threads, processes what they handed over up to their
    // end and tries once more to write every held log line. Lines that still cannot be written
    // are kept in files of their own in UnwrittenLogsFolder; EndText then says where (or that
    // even that failed) and EndStatus is not 0. A second call changes nothing.
    void Shutdown();
    // What the end could not write where it belongs: empty when every line was written.
    const std::string& EndText() const { return endText_; }
    // 0: every log line is in its log; kEndKeptElsewhere: some are only in the files EndText
    // names; kEndLinesLost: some are lost.
    int EndStatus() const { return endStatus_; }
    static constexpr int kEndKeptElsewhere = 2;
    static constexpr int kEndLinesLost = 3;
    // The folder of this end's kept lines: the user's data folder + "/Zorva/wyxmon/unwritten-logs/",
    // the time and the process ID.
    std::string UnwrittenLogsFolder() const;
    // The notice while log lines are held: which logs, since when and how many lines; empty
    // when none are.
    std::string LogOutageText() const;
    // Starts or stops; false when a start was refused (the reason is in the log memo).
    bool SetMonitoring(bool on);
    bool IsMonitoring() const { return MonitoringOn; }
    // One timer step; true when results were processed. Does nothing while monitoring is off,
    // while a step runs or while monitoring stops.
    bool Tick();
    // Takes every pending result and processes it; true when there were any.
    bool ProcessPendingResults();
    void ProcessResult(const TMMLogEntry& result);
    // Trims the log memo and the history.
    void TrimLogAndHistory();
    // Tries the held log lines again.
    void FlushLogs() { LogFiles.Flush(); }

    // A numeric result as a point of its key's series (texts give no point). The latest value is
    // updated first; storeHistory also keeps the entry in History (results read back from log
    // files). Raises Exception "Graph does not exist!" when the key has no series.
    void AddValueToGraph(const TMMLogEntry& entry, bool storeHistory);

    // Reads a log file back: its VALUE lines join the history, the latest values and the series
    // (sorted by time afterwards) and replace the log memo's lines; other lines and lines that do
    // not parse are skipped. Returns the problems found (modems not in the system, keys without a
    // series, each of the latter once). A missing file does nothing; an unreadable one raises
    // Exception before anything is loaded.
    std::vector<std::string> LoadLogFile(const std::string& fileName);

    TMMLogEntry FindLatestEntry(const std::string& modemId, WyxId wyxId, bool withErrors, uint16_t partnerAddress) const;
    void LogMessage(const std::string& line) { LogMemo.Add(OneLine(line)); }
    std::string GetLogFileName(int kind) const;

    // The status grid: a header row and one row of six cells per latest value.
    std::vector<std::array<std::string, 6>> StatusRows(TDateTime now) const;
    // The network ID at a selector index; empty past the end.
    std::string NetworkIDAt(int index) const;

    // Lets the program keep its window alive while monitoring stops (called every 100 ms).
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }
    // The process's action host (the program shows what the actions tell in the log memo).
    void SetActionHost(IActionHost* host) { actionHost_ = host ? host : &defaultHost_; }
    // Told when a system file of the older format fails (the program shows an error box).
    void SetErrorReporter(std::function<void(const std::string&)> reporter) { errorReporter_ = std::move(reporter); }

    // The loaded system.
    std::unique_ptr<TMMonitoringSettings> Settings;
    std::map<std::string, TMMTinyModem> ModemsByID;
    std::vector<std::string> MasterIDs;
    std::vector<std::string> NetworkIDs;
    std::vector<std::string> NetworkNames;
    std::vector<netBackgroundSettings> MapBackgrounds;
    std::vector<std::pair<std::string, std::string>> Links;
    std::map<std::string, std::string> RedundantMasterPorts;
    TMModemsByNetworkAddress ModemsByNetworkAddress;
    // The series keys of the poll list (one per polled value, six for the combined diagnostics).
    std::map<std::string, TMPollItem> SeriesItems;

    // The link map the window shows (not owned; null without a window): results, errors in a
    // row and alarms update it.
    TMLinkMap* LinkMap = nullptr;

    // The trend series of the poll list (rebuilt with every system, emptied with ClearSystem).
    TMGraphs Graphs;

    // Results.
    TMPendingResults PendingResults;
    std::map<std::string, int> ErrorCounts;
    std::set<std::string> AnsweredModems;
    // Links whose link-quality trigger is in its bad state, by (modem ID, partner modem ID).
    std::set<std::pair<std::string, std::string>> FlaggedLinks;
    std::multimap<std::string, TMMLogEntry> History;
    std::map<std::string, TMMLogEntry> LatestValues;
    TDateTime EarliestTime;
    TDateTime LatestTime = 0;
    bool AlarmRaised = false;

    // What the window shows.
    TMMemo LogMemo{kDefaultMaxLogLines};
    TMMemo TriggerMemo{kEventMemoLines};
    TMMemo ActionMemo{kEventMemoLines};
    TMMemo AlarmMemo{kEventMemoLines};
    TMMemo OldAlarmMemo{kEventMemoLines};
    std::string LogFileLabel;
    std::string MonitoringCaption = "&Monitoring";

    TMLogFiles LogFiles;
    uint64_t ProcessedResults = 0;

private:
    void WriteMainLog(const TMMLogEntry& result);
    void UpdateErrorCount(const TMMLogEntry& result);
    void ProcessTriggers(const TMMLogEntry& result, const TMMLogEntry& previous, const TMMLogEntry& lastValue);
    void SeedLatestValues();
    void NewPollHandler();
    void StopPolling();
    void KeepUnwrittenLines();

    IMClock& clock_;
    std::unique_ptr<MPollHandler> PollHandler;
    bool MonitoringOn = false;
    bool inTick_ = false;
    bool stopping_ = false;
    bool ended_ = false;
    std::string endText_;
    int endStatus_ = 0;
    std::function<void()> waitHook_;
    std::function<void(const std::string&)> errorReporter_;
    TActionHost defaultHost_;
    IActionHost* actionHost_ = &defaultHost_;
};

}  // namespace wyx
