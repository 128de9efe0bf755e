// Reading a monitoring log back into the loaded system: its VALUE lines become history, latest
// values and points of the trend series, matched to the system's modems by address, name and
// network.

#include <filesystem>
#include <set>

#include "foundation/WellKnownIds.h"
#include "monitoring/MMonitor.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx {

namespace {

// Fills the target's and the partner's modem IDs from the system; false when the walk found the
// target, or the partner a line names, nowhere.
bool MatchModems(const std::map<std::string, TMMTinyModem>& modems, TMMLogEntry& entry)
{
    for (const auto& [id, m] : modems) {
        if (m.Address == entry.Target.Address && m.Name == entry.Target.Name &&
            (entry.Target.NetworkName == m.NetID || entry.Target.NetworkName == m.NetworkName)) {
            entry.Target.ID = m.ID;
        } else if (m.Address == entry.Partner.Address) {
            entry.Partner.Name = m.Name;
            entry.Partner.ID = m.ID;
        }
        if (!entry.Target.ID.empty() && (entry.LinkAddress.empty() || !entry.Partner.ID.empty()))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> TMMonitor::LoadLogFile(const std::string& fileName)
{
    std::vector<std::string> problems;
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return problems;
    TStringList lines;
    if (!lines.LoadFromFile(fileName))
        throw Exception("Cannot read file " + fileName);

    LogMemo.Clear();
    std::set<std::string> graphProblems;
    for (int i = 0; i < lines.Count(); ++i) {
        TMMLogEntry entry;
        // A line that does not parse (a damaged time, an address that is no number) keeps the
        // default command type and is skipped like every line that is not a VALUE.
        if (!entry.FromLogLine(lines[i]) || entry.CommandType != kWyxCmdValue)
            continue;
        if (!MatchModems(ModemsByID, entry))
            problems.push_back("Modem \"" + entry.Target.Name + "\" in log file not found in loaded system. ");
        try {
            AddValueToGraph(entry, true);
        } catch (const Exception& e) {
            if (std::string(e.what()).find("Graph does not") != std::string::npos) {
                const std::string text = "Log file contains graph " + entry.Target.Name + " - " +
                                         TWYXIdentifiers::GetName(entry.WYXID) +
                                         " which does not appear in system file";
                if (graphProblems.insert(text).second)
                    problems.push_back(text);
            }
        }
        if (entry.Time < EarliestTime)
            EarliestTime = entry.Time;
        if (entry.Time > LatestTime)
            LatestTime = entry.Time;
        // The memo keeps every loaded line.
        LogMemo.SetLimit(LogMemo.Limit() + 1);
        LogMemo.Add(entry.ToLogLine());
    }
    Graphs.SortAllSeries();
    return problems;
}

}  // namespace wyx
