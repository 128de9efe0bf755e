/*
 * Runs a monitoring session. Loading a system fills the modem, link and settings tables, seeds an
 * "NA" value per polled item and builds the poll handler; a start then lets each tick do a timer
 * step. Results queue in PendingResults and pass one at a time through history, main log, error
 * counts, triggers, latest values, graphs and link map. The flags stopping_ and inTick_ keep
 * window events from changing those tables while they are in use. LogFiles holds lines that cannot
 * be written, and Shutdown comes last to keep them elsewhere.
 */
#include "monitoring/MMonitor.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "files/XMLUtility.h"
#include "foundation/DebugLog.h"
#include "foundation/TextHelpers.h"
#include "foundation/WellKnownIds.h"
#include "foundation/XMLFile.h"
#include "model/MTrigger.h"
#include "monitoring/MClock.h"
#include "monitoring/MLinkMap.h"
#include "monitoring/MPollHandler.h"
#include "platform/Convert.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx {

namespace {

// Far ahead of real entries, so the first time compared with it is earlier and takes its place.
const TDateTime kNoEarliestTime = EncodeDate(2200, 1, 1);

// The derived values of the combined diagnostics value, in processing order.
struct TdDiagnosticsPart {
    const char* name;
    WyxId id;
};
// The names are the keys looked up in the combined value, the IDs what each part is recorded
// under. The order matters: SplitDiagnostics ends at a voltage it cannot use, so the parts listed
// after it are not made either.
constexpr TdDiagnosticsPart kDiagnosticsParts[] = {
    {"RSSI", kIdLocalRssi},  {"Noise", kIdLocalNoise},  {"SNR", kIdLocalSnr},
    {"Voltage", kIdVoltage}, {"Temp", kIdTemperature}, {"Power", kIdTxPower},
};

// Requests and acknowledgements carry no measured answer. They reach history and the main log, but
// look-ups, error counts and triggers pass over them.
bool IsRequestRecord(const TMMLogEntry& e)
{
    return e.CommandType == kWyxCmdGetVal || e.CommandType == kWyxCmdSetVal || e.CommandType == kWyxCmdAck;
}

// A field of a tab-separated line: a tab or line break inside it becomes a blank.
std::string Field(std::string text)
{
    // OneLine takes the line breaks first, so a CR LF pair gives one blank and not two; only tabs
    // are left for the loop.
    text = OneLine(text);
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    return text;
}

// Flags a scope as running and clears the flag on every way out.
class TFlagScope {
public:
    // Scopes on the same flag must not nest: the destructor clears the flag and does not restore
    // an earlier value, so callers test the flag before they create one.
    explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

void TMMemo::Add(const std::string& line)
{
    lines_.push_back(line);
    // Counts on when lines are trimmed, so a reader can remember it as its place for Since.
    ++total_;
    // A memo trimmed once per step still never holds more than a few times its limit.
    if (trimOnAdd_ || lines_.size() > 4 * limit_ + 16)
        Trim();
}

// Drops whole blocks of a tenth of the limit, so a full memo is not trimmed again at the very next
// line. With a limit of 1000, 1001 lines become 901.
void TMMemo::Trim()
{
    const size_t step = std::max<size_t>(1, limit_ / 10);
    while (lines_.size() > limit_)
        for (size_t i = 0; i < step && !lines_.empty(); ++i)
            lines_.pop_front();
}

// Takes a total the caller read earlier and returns the lines added after it. With a total of 120
// and 100 lines held, first is 20: Since(110) gives the last 10 lines, Since(5) all 100, the 15
// between being gone already.
std::vector<std::string> TMMemo::Since(size_t total) const
{
    const size_t first = total_ - lines_.size();  // Total of the oldest line held
    const size_t from = total > first ? total - first : 0;
    if (from >= lines_.size())
        return {};
    return {lines_.begin() + static_cast<long>(from), lines_.end()};
}

// The answer for "nothing found". Its command type makes it count as a request record, and its
// missing ID keeps it out of StatusRows.
TMMLogEntry DefaultLogEntry()
{
    TMMLogEntry entry;
    entry.WYXID = kWyxNoId;
    entry.CommandType = kWyxCmdGetVal;
    return entry;
}

// Each part starts as a copy of the combined entry, so it keeps the time, target and connection
// and differs only in ID and value.
std::vector<TMMLogEntry> SplitDiagnostics(const TMMLogEntry& combined)
{
    TStringList list;
    list.SetCommaText(combined.Value);
    std::vector<TMMLogEntry> parts;
    for (const TdDiagnosticsPart& part : kDiagnosticsParts) {
        TMMLogEntry entry = combined;
        entry.WYXID = part.id;
        entry.Value = list.Value(part.name);
        if (part.id == kIdVoltage) {
            double volts = 0;
            if (!TryStrToFloat(entry.Value, volts))
                break;
            // Voltage is recorded in whole tenths, cut and not rounded: "12.37" becomes "123".
            const double tenths = std::trunc(volts * 10);
            // Tested before the cast, because converting a double outside the range of int is
            // undefined.
            if (!std::isfinite(tenths) || tenths < std::numeric_limits<int>::min() ||
                tenths > std::numeric_limits<int>::max())
                break;
            char text[16];
            std::snprintf(text, sizeof text, "%i", static_cast<int>(tenths));
            entry.Value = text;
        }
        parts.push_back(std::move(entry));
    }
    return parts;
}

std::string LineStamp(TDateTime time)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(time, y, mo, d, h, mi, s, ms);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return text;
}

// Settings is made here, and TakeData replaces a null one, so the other methods use it without a
// test.
TMMonitor::TMMonitor(IMClock& clock)
    : Settings(std::make_unique<TMMonitoringSettings>()), EarliestTime(kNoEarliestTime), clock_(clock)
{
    // Trimming is left to Tick, which does it once after a batch of results instead of at every
    // line.
    LogMemo.SetTrimOnAdd(false);
    LogMemo.Add("Monitoring Idle");
    LogFiles.SetReporter([this](const std::string& text) { LogMessage(text); });
    LogFiles.SetClock(&clock_);
}

TMMonitor::~TMMonitor()
{
    // Cleared first, so that the stop inside ClearSystem no longer calls out to the owner of the
    // hook.
    waitHook_ = nullptr;
    ClearSystem();
    PollHandler.reset();
}

// Returns a copy; an unknown ID gives an empty record, so callers need no test before they read
// its fields.
TMMTinyModem TMMonitor::GetModem(const std::string& modemId) const
{
    const auto it = ModemsByID.find(modemId);
    return it == ModemsByID.end() ? TMMTinyModem() : it->second;
}

bool TMMonitor::FindModemByAddress(uint16_t address, const std::string& networkId, TMMTinyModem& modem) const
{
    for (const auto& [id, record] : ModemsByID)
        if (record.Address == address && record.NetworkID == networkId) {
            modem = record;
            return true;
        }
    // Emptied on failure, so a caller that ignores the result does not go on with the record of an
    // earlier search.
    modem = TMMTinyModem();
    return false;
}

TMMTinyModem TMMonitor::ModemByNetworkAddress(const std::string& networkId, uint16_t address) const
{
    const auto it = ModemsByNetworkAddress.find({networkId, address});
    return it == ModemsByNetworkAddress.end() ? TMMTinyModem() : it->second;
}

// Only queues the entry. The next tick processes it; a stop drops what is still queued, while
// Shutdown processes it.
void TMMonitor::AddPendingResult(const TMMLogEntry& entry)
{
    PendingResults.Add(entry);
}

std::string TMMonitor::NetworkIDAt(int index) const
{
    // An index outside the list, such as -1 for no selection, gives an empty ID.
    if (index < 0 || static_cast<size_t>(index) >= NetworkIDs.size())
        return {};
    return NetworkIDs[static_cast<size_t>(index)];
}

std::string TMMonitor::GetLogFileName(int kind) const
{
    return Settings->GetLogFileName(kind, clock_.Now());
}

// ---- the loaded system

void TMMonitor::ClearSystem()
{
    // Not from inside a step or a stop (the window's events run while monitoring stops): the
    // poll handler and the tables are in use there.
    if (stopping_ || inTick_)
        return;
    // Polling ends while the tables are still filled, and the handler goes before the data it was
    // polling for.
    SetMonitoring(false);
    PollHandler.reset();
    Settings->Clear();
    MasterIDs.clear();
    NetworkIDs.clear();
    NetworkNames.clear();
    FlaggedLinks.clear();
    Links.clear();
    PendingResults.TakeAll();
    ErrorCounts.clear();
    EarliestTime = kNoEarliestTime;
    LatestTime = 0;
    AnsweredModems.clear();
    ModemsByID.clear();
    ModemsByNetworkAddress.clear();
    SeriesItems.clear();
    Graphs.ClearGraphs();
    LatestValues.clear();
    // Nothing of the previous system may reach the next one: its redundancy would switch the new
    // system's connections, its backgrounds would show behind the new networks, and its history
    // would answer the new system's trigger look-ups.
    RedundantMasterPorts.clear();
    MapBackgrounds.clear();
    History.clear();
}

void TMMonitor::TakeData(std::unique_ptr<WYXMonitoringData> data)
{
    // ClearSystem would return without clearing in this state and the new tables would mix with
    // the old, so the load is refused before anything changes.
    if (stopping_ || inTick_)
        throw Exception("Monitoring is stopping: the system is not loaded.");
    SetMonitoring(false);
    ClearSystem();
    Settings = std::move(data->Settings);
    if (!Settings)
        Settings = std::make_unique<TMMonitoringSettings>();
    MasterIDs = std::move(data->MasterIDs);
    NetworkIDs = std::move(data->NetworkIDs);
    NetworkNames = std::move(data->NetworkNames);
    Links = std::move(data->Links);
    ModemsByID = std::move(data->ModemsByID);
    RedundantMasterPorts = std::move(data->RedundantMasterPorts);
    ModemsByNetworkAddress = std::move(data->ModemsByNetworkAddress);
    MapBackgrounds = std::move(data->MapBackgrounds);
    // Reads the poll list and looks up modems, so it must follow the moves above.
    SeedLatestValues();
    NewPollHandler();
}

// Chooses the reader by extension, compared with case. The old system is cleared before that
// choice, so an unsupported file leaves the monitor empty. Errors from a .wqxd file reach the
// caller as exceptions; those from a .wqx file are reported and give false.
bool TMMonitor::LoadSystemFile(const std::string& fileName)
{
    if (stopping_ || inTick_)
        throw Exception("Monitoring is stopping: the system is not loaded.");
    SetMonitoring(false);
    ClearSystem();
    const size_t dot = fileName.rfind('.');
    // Cut at the last dot: "plant.v2.wqx" gives ".wqx". A path without a dot gives an empty
    // extension and ends in the exception below.
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    if (extension == ".wqxd") {
        TakeData(WYXMonitoring::readMonitoringFile(fileName));
        return true;
    }
    if (extension != ".wqx")
        throw Exception("Not supported: " + extension + "-file");
    bool loaded = true;
    try {
        TXMLFile file;
        file.LoadFromText(XMLUtility::readProtectedFile(fileName));
        if (TQVXMLNode* system = file.GetNodeByName("System", false)) {
            if (TQVXMLNode* settings = system->GetChildByName("MonitoringSettings", false))
                Settings->LoadFromXML(settings);
            LoadOldFormatNetworks(system);
        }
    } catch (const Exception& e) {
        const std::string text = e.what();
        // Drops whatever was filled in before the error, so no half-loaded system stays.
        ClearSystem();
        loaded = false;
        if (errorReporter_)
            errorReporter_(text);
        else
            LogMessage(text);
    }
    // Runs after a failed load too, so a poll handler exists either way.
    SeedLatestValues();
    NewPollHandler();
    return loaded;
}

// Works in two passes: first each poll item is filed under the key its results will carry, then
// each key gets a latest value and a series. The keys must match those of ProcessResult, or
// answers would find no graph.
void TMMonitor::SeedLatestValues()
{
    SeriesItems.clear();
    for (const TMPollItem& item : Settings->GetPollList()) {
        if (item.WYXID == kIdRadioStatus) {
            // One polled status becomes one series per part, because ProcessPendingResults splits
            // its answer in the same way.
            for (const TdDiagnosticsPart& part : kDiagnosticsParts) {
                TMPollItem copy = item;
                copy.WYXID = part.id;
                TMMLogEntry e;
                e.Target = GetModem(copy.TargetID);
                e.WYXID = copy.WYXID;
                SeriesItems[e.GetKey()] = copy;
            }
            continue;
        }
        TMMLogEntry e;
        e.Target = GetModem(item.TargetID);
        e.WYXID = item.WYXID;
        // The answer to such an item is an RSSI value of one link, so the key is built from that
        // ID and the link address in the item's value. The stored item keeps its own ID, which is
        // why the second pass tests for it again.
        if (item.WYXID == kIdSetAnswer)
            e.WYXID = kIdRssi, e.LinkAddress = item.Value;
        SeriesItems[e.GetKey()] = item;
    }
    for (const auto& [key, item] : SeriesItems) {
        TMMLogEntry entry;
        entry.Time = clock_.Now();
        entry.Target = GetModem(item.TargetID);
        entry.WYXID = item.WYXID;
        entry.CommandType = item.CommandType;
        entry.Connection = item.MasterPort;
        // Stands until the first answer; its age counts from the load.
        entry.Value = "NA";
        if (item.WYXID == kIdSetAnswer) {
            // The partner as a link measurement's answer names it (a text that is no address
            // names none).
            int32_t address = 0;
            // The range is checked before the cast, which would otherwise wrap: 70000 would become
            // address 4464.
            if (TryStrToInt(item.Value, address) && address >= 0 && address <= 0xFFFF)
                entry.Partner = ModemByNetworkAddress(entry.Target.NetworkID, static_cast<uint16_t>(address));
            entry.LinkAddress = item.Value;
            entry.WYXID = kIdRssi;
        }
        LatestValues[entry.GetKey()] = entry;
    }
    // The clock's days times 86400000 are milliseconds, which pass 32 bits after about 49.7 days.
    // The remainder by 2^32 makes them fit before the cast: day 50 is 4320000000 and gives
    // 25032704.
    Graphs.CreateSeries(SeriesItems, Settings->DataCacheSize,
                        static_cast<uint32_t>(std::fmod(clock_.Now() * 86400000.0, 4294967296.0)));
}

void TMMonitor::NewPollHandler()
{
    // Destroys the old handler before the new one is built, so two never exist side by side.
    PollHandler.reset();
    PollHandler = std::make_unique<MPollHandler>(this);
    // The hook is read at each call, so setting or clearing waitHook_ later works without a new
    // handler.
    PollHandler->SetWaitHook([this] {
        if (waitHook_)
            waitHook_();
    });
}

// ---- start, stop, intake

bool TMMonitor::SetMonitoring(bool on)
{
    // A request made while monitoring stops (from the window's events, which run meanwhile)
    // waits for nothing and changes nothing.
    if (stopping_)
        return false;
    // Asking for the state that already holds succeeds and neither restarts nor logs anything.
    if (on == MonitoringOn)
        return true;
    if (on) {
        if (Settings->GetPollList().empty()) {
            LogMessage("Poll list empty, cannot start monitoring.");
            return false;
        }
        // There is none after ClearSystem until a system is loaded.
        if (!PollHandler)
            NewPollHandler();
        // MonitoringOn is still false here, so a failed preparation leaves the monitor off;
        // warnings are only logged and do not prevent the start.
        if (!PollHandler->Prepare()) {
            LogMessage("FATAL ERROR: Pollhandler not ready.");
            return false;
        }
        for (const std::string& warning : PollHandler->GetWarnings())
            LogMessage(warning);
        PollHandler->Start();
        LogMessage(TWYXIdentifiers::GetFileInfoText());
        LogMessage("Polling Started. MsgDelay = " + std::to_string(static_cast<uint32_t>(Settings->MsgDelay)) +
                   ". CycleDelay = " + std::to_string(static_cast<uint32_t>(Settings->CycleDelay)) +
                   ". RetryCount = " + std::to_string(Settings->RetryCount) +
                   ". Number of polled items = " + std::to_string(Settings->GetPollList().size()));
        LogFileLabel = "Log file path: " + Settings->LogDir;
        MonitoringCaption = std::string("Monitoring on, ") + (Settings->Online ? "Online mode" : "Offline mode");
        MonitoringOn = true;
        return true;
    }
    // MonitoringOn stays true until the handler has stopped; requests that arrive meanwhile are
    // turned away by stopping_.
    StopPolling();
    MonitoringCaption = "Monitoring off";
    MonitoringOn = false;
    return true;
}

// Ends the session once; later calls do nothing. Unlike StopPolling, it processes the results
// still queued after the handler has stopped, so they reach the logs before those are closed off.
void TMMonitor::Shutdown()
{
    if (stopping_ || ended_)
        return;
    if (MonitoringOn) {
        {
            TFlagScope stopping(stopping_);
            if (PollHandler)
                PollHandler->Stop();
        }
        MonitoringOn = false;
        MonitoringCaption = "Monitoring off";
        ProcessPendingResults();
    }
    ended_ = true;
    // The last attempt at the proper files; only lines still held after it go to the copies.
    LogFiles.Flush();
    KeepUnwrittenLines();
}

// Time and process ID give each run a folder of its own. KeepHeldIn creates its copies as new
// files and fails on one that already exists.
std::string TMMonitor::UnwrittenLogsFolder() const
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    DecodeDateTime(clock_.Now(), y, mo, d, h, mi, s, ms);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%ld", y, mo, d, h, mi, s,
                  static_cast<long>(::getpid()));
    return UserDataHome() + "/Zorva/wyxmon/unwritten-logs/" + stamp + "/";
}

void TMMonitor::KeepUnwrittenLines()
{
    // Counts the whole run, including outages that have ended since, so there may be losses to
    // tell of even when no line is held now.
    const uint64_t lostBefore = LogFiles.LostLines();
    std::string text;
    if (LogFiles.HeldLines() > 0) {
        const std::string folder = UnwrittenLogsFolder();
        const TMKeepResult kept = LogFiles.KeepHeldIn(folder);
        if (!kept.kept.empty()) {
            text += "Log lines that could not be written to their log files are kept in files of their own:";
            for (const TMKeptLog& k : kept.kept)
                text += "\n" + k.copy + " (" + std::to_string(k.lines) + " lines of " + k.log + ")";
            endStatus_ = kEndKeptElsewhere;
        }
        if (!kept.unkept.empty()) {
            text += std::string(text.empty() ? "" : "\n") +
                    "Log lines that could not be written to their log files could not be kept in files of their own "
                    "either (" + kept.error + "); they are lost:";
            for (const TMKeptLog& k : kept.unkept)
                text += "\n" + std::to_string(k.lines) + " lines of " + k.log;
            // Loss outranks keeping: this and the last case overwrite the status set above, so one
            // lost line is enough for kEndLinesLost.
            endStatus_ = kEndLinesLost;
        }
    }
    if (lostBefore > 0) {
        text += std::string(text.empty() ? "" : "\n") + std::to_string(lostBefore) +
                " log lines were lost while their log files could not be written (more was held than " +
                std::to_string(LogFiles.MaxHeldBytes() / (1024 * 1024)) + " MiB).";
        endStatus_ = kEndLinesLost;
    }
    endText_ = text;
    if (!text.empty())
        for (const std::string& line : CutAtEverySeparator(text, '\n'))
            LogMessage(line);
}

std::string TMMonitor::LogOutageText() const
{
    const std::vector<TMHeldLog> held = LogFiles.HeldLogs();
    if (held.empty())
        return {};
    std::string text = "Log files cannot be written; their lines are held until they can:";
    for (const TMHeldLog& log : held) {
        text += " " + log.path + " since " + LineStamp(log.since) + ", " +
                std::to_string(log.lines) + (log.lines == 1 ? " line" : " lines");
        if (log.lost > 0)
            text += " (" + std::to_string(log.lost) + " lost)";
        text += ";";
    }
    // Every log added a semicolon, so the last character is the one to turn into the full stop.
    text.back() = '.';
    return text;
}

void TMMonitor::StopPolling()
{
    // The handler may let window events run while it stops; the flag refuses any start, load,
    // clear or tick that comes from them.
    TFlagScope stopping(stopping_);
    if (PollHandler)
        PollHandler->Stop();
    // Results not yet processed are dropped; what was processed is on disk when it can be.
    PendingResults.TakeAll();
    LogFiles.Flush();
}

// Results the timer step queues are processed in the same tick. Returns true when there were any,
// so the caller can tell whether something changed.
bool TMMonitor::Tick()
{
    if (!MonitoringOn || inTick_ || stopping_)
        return false;
    TFlagScope inTick(inTick_);
    if (PollHandler)
        PollHandler->TimerStep();
    const bool any = ProcessPendingResults();
    if (any)
        TrimLogAndHistory();
    // Done even without results: Append does not retry a failing file, so this call is what brings
    // its held lines to disk.
    LogFiles.Flush();
    return any;
}

bool TMMonitor::ProcessPendingResults()
{
    // Takes the whole queue at once, so results queued during processing wait for the next call.
    std::vector<TMMLogEntry> taken = PendingResults.TakeAll();
    if (taken.empty())
        return false;
    for (const TMMLogEntry& entry : taken) {
        if (entry.WYXID == kIdRadioStatus && entry.CommandType == kWyxCmdValue) {
            // Only the parts go on; the combined entry itself enters neither history nor the main
            // log.
            for (const TMMLogEntry& part : SplitDiagnostics(entry))
                ProcessResult(part);
        } else {
            ProcessResult(entry);
        }
    }
    return true;
}

void TMMonitor::TrimLogAndHistory()
{
    LogMemo.Trim();
    for (const auto& [key, latest] : LatestValues) {
        // Entries with equal keys stand in order of arrival, so erasing from the front removes the
        // oldest. Walking LatestValues reaches every history key, since whatever adds to history
        // also makes an entry there.
        auto range = History.equal_range(key);
        size_t count = static_cast<size_t>(std::distance(range.first, range.second));
        for (auto it = range.first; count > kHistoryPerKey; --count)
            it = History.erase(it);
    }
}

// ---- one result

void TMMonitor::ProcessResult(const TMMLogEntry& result)
{
    try {
        ++ProcessedResults;
        LatestTime = result.Time;
        // Looked up before the result enters history, or an answer could be found as its own
        // predecessor.
        const TMMLogEntry previous = FindLatestEntry(result.Target.ID, kWyxNoId, true, 0);
        const std::string key = result.GetKey();
        // Inserting at the upper bound puts the entry behind the others of its key, the order that
        // trimming and FindLatestEntry rely on.
        History.emplace_hint(History.upper_bound(key), key, result);
        if (!History.empty() && History.begin()->second.Time < EarliestTime)
            EarliestTime = History.begin()->second.Time;
        WriteMainLog(result);
        UpdateErrorCount(result);
        auto latest = LatestValues.find(key);
        // A key not polled for gets a placeholder, so triggers have something to compare with and
        // trimming finds the key.
        if (latest == LatestValues.end())
            latest = LatestValues.emplace(key, DefaultLogEntry()).first;
        const TMMLogEntry lastValue = latest->second;
        // Comes before LatestValues takes the result, because triggers need the value it replaces.
        ProcessTriggers(result, previous, lastValue);
        if (result.CommandType == kWyxCmdValue) {
            LatestValues[key] = result;
            // A modem's first answer turns the links that end at it green.
            if (AnsweredModems.insert(result.Target.ID).second && LinkMap)
                LinkMap->UpdateMapLinks();
            // Passes false because history already has the entry.
            AddValueToGraph(result, false);
        }
        if (LinkMap)
            LinkMap->UpdateMapForResult(result);
    } catch (...) {
        // A result that fails ends here, and the rest of the batch is still processed.
        DebugLog("TMMonitor::ProcessResult: " + CurrentExceptionText());
    }
}

// Serves live results and LoadLogFile. History and latest value are set before the series is
// looked for, so they keep the entry even when this throws.
void TMMonitor::AddValueToGraph(const TMMLogEntry& entry, bool storeHistory)
{
    const std::string key = entry.GetKey();
    if (storeHistory)
        History.emplace_hint(History.upper_bound(key), key, entry);
    LatestValues[key] = entry;
    TScopeSeries* series = Graphs.Find(key);
    // LoadLogFile searches for "Graph does not" in this text to report the missing graph, so the
    // wording must stay in step with it.
    if (!series)
        throw Exception("Graph does not exist!");
    double value = 0;
    try {
        value = entry.GetNumericValue();
    } catch (const NotANumberException&) {
        return;  // texts and error results have no point on a graph
    }
    series->AddValue(value, entry.Time);
    // While monitoring is off, as when a log is loaded, the points are not cut here.
    if (MonitoringOn)
        series->TrimToMaxPoints(false);
}

// Walks backwards through the modem's keys, so of several entries with one key the last stored is
// met first. kWyxNoId accepts any ID, and partnerAddress counts only for kIdRssi.
TMMLogEntry TMMonitor::FindLatestEntry(const std::string& modemId, WyxId wyxId, bool withErrors,
                                       uint16_t partnerAddress) const
{
    // Every entry of the modem has a key that starts with its ID, so the scan from the end need
    // only look at those keys.
    auto first = History.lower_bound(modemId);
    auto it = History.end();
    if (first != History.end()) {
        std::string upper = modemId;
        // std::string compares bytes as unsigned, so the ID followed by 0xFF sorts behind the keys
        // that continue it with a lower byte.
        upper += '\xff';
        it = History.upper_bound(upper);
    }
    while (it != first) {
        --it;
        const TMMLogEntry& e = it->second;
        // The key range also covers longer IDs with the same beginning: a search for "M1" passes
        // entries of "M12".
        if (e.Target.ID != modemId || IsRequestRecord(e))
            continue;
        if (e.CommandType == kWyxCmdError && !withErrors)
            continue;
        if (wyxId != kWyxNoId && e.WYXID != wyxId)
            continue;
        // A link address that is no number becomes -1, which equals no 16-bit address.
        if (wyxId == kIdRssi && StrToIntDef(e.GetLinkAddress(), -1) != partnerAddress)
            continue;
        return e;
    }
    return DefaultLogEntry();
}

void TMMonitor::WriteMainLog(const TMMLogEntry& result)
{
    const std::string line = result.ToLogLine();
    // Append makes one line itself, but the memo does not. It is filled first, so the line shows
    // even when the file fails.
    LogMemo.Add(OneLine(line));
    LogFiles.Append(GetLogFileName(lkMain), line);
}

// Counts errors since the modem's last good answer. Error, error, value gives 1, 2 and no entry,
// with a map update each time; a further value finds nothing to erase and leaves the map alone.
void TMMonitor::UpdateErrorCount(const TMMLogEntry& result)
{
    if (IsRequestRecord(result))
        return;
    if (result.IsError())
        ++ErrorCounts[result.Target.ID];
    else if (ErrorCounts.erase(result.Target.ID) == 0)
        return;
    if (LinkMap)
        LinkMap->UpdateMapLinks();
}

void TMMonitor::ProcessTriggers(const TMMLogEntry& result, const TMMLogEntry& previous, const TMMLogEntry& lastValue)
{
    if (IsRequestRecord(result))
        return;
    for (const TMTrigger& trigger : Settings->TriggerList) {
        const bool fired = trigger.Evaluate(result, previous, lastValue);
        if (fired) {
            const std::string triggerLine = OneLine(LineStamp(clock_.Now()) + " " + trigger.GetDescription(result.Target.Name));
            TriggerMemo.Add(triggerLine);
            LogFiles.Append(GetLogFileName(lkTrigger), triggerLine);
            if (trigger.IsAlarm) {
                char address[8];
                // An unsigned short needs at most five digits and the ending zero, so eight
                // characters suffice.
                std::snprintf(address, sizeof address, "%hu", result.Target.Address);
                const std::string tab = "\t";
                // Tabs separate the columns, so free texts pass through Field; a tab in a modem's
                // name would shift all columns after it.
                const std::string alarmLine =
                    LineStamp(clock_.Now()) + tab + Field(result.Target.NetworkName) + tab + address + tab +
                    Field(result.Target.Name) + tab + WyxIdToString(result.WYXID) + tab +
                    Field(TWYXIdentifiers::GetName(result.WYXID)) + tab + Field(result.Value) + tab +
                    TriggerConditionToText(trigger.Condition) + tab + Field(trigger.Threshold);
                // The file is tried first; a file that cannot be written holds the line and the
                // alarm is shown all the same.
                LogFiles.Append(GetLogFileName(lkAlarm), alarmLine);
                AlarmMemo.Add(alarmLine);
                AlarmRaised = true;
                if (LinkMap)
                    LinkMap->MarkAlarmOnMap(result);
            }
            for (TMAction* action : Settings->GetActionsOfTrigger(trigger.GetObjectId())) {
                try {
                    action->Execute(result, trigger, *actionHost_);
                } catch (...) {
                    // The failure becomes the action's status and so its log line, and the
                    // trigger's remaining actions still run.
                    action->SetStatus("Failed: " + CurrentExceptionText());
                }
                const std::string actionLine =
                    OneLine(LineStamp(clock_.Now()) + " " + action->GetName() + " " + action->GetStatus());
                ActionMemo.Add(actionLine);
                LogFiles.Append(GetLogFileName(lkAction), actionLine);
            }
        }
        if (result.WYXID == kIdRssi && (trigger.Condition == tcDropsBelow || trigger.Condition == tcRaisesAbove)) {
            // The pair is ordered, so the two directions of a link are flagged separately.
            const std::pair<std::string, std::string> linkKey{result.Target.ID, result.Partner.ID};
            // Set by triggers that did not fire as well. Each matching trigger overwrites the mark
            // of the one before, so the last in TriggerList decides.
            const bool bad = trigger.Condition == tcDropsBelow ? fired : !fired;
            if (bad)
                FlaggedLinks.insert(linkKey);
            else
                FlaggedLinks.erase(linkKey);
        }
    }
}

std::vector<std::array<std::string, 6>> TMMonitor::StatusRows(TDateTime now) const
{
    std::vector<std::array<std::string, 6>> rows;
    rows.push_back({"Network", "Modem", "WYX ID", "WYX Name", "Age", "Value"});
    for (const auto& [key, entry] : LatestValues) {
        // Skips the placeholders ProcessResult makes for keys that have had no value yet.
        if (entry.WYXID == kWyxNoId)
            continue;
        std::array<std::string, 6> row;
        const std::string text = entry.GetStatusRowText(now);
        size_t at = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            // The last column takes the rest of the text, line breaks included. A shorter text
            // such as "N\r\nM" fills two columns and leaves the others empty.
            const size_t end = i + 1 < row.size() ? text.find("\r\n", at) : std::string::npos;
            row[i] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (end == std::string::npos)
                break;
            at = end + 2;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace wyx
