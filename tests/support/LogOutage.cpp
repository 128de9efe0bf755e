/*
 * Puts a log folder out of use by renaming it and leaving a plain file under its name, and checks
 * a main log against a simulated network. The constructor starts the outage and End undoes it,
 * with started_ telling whether there is anything to undo. For the check, LogFileLines splits a
 * file and marks an unterminated line, and CompareWithNetwork pairs such lines with the network's
 * GETVAL requests.
 */
#include "LogOutage.h"

#include <fstream>
#include <sstream>

#include "foundation/WYXIds.h"
#include "model/MLogEntry.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx::test {

namespace fs = std::filesystem;

TLogFolderOutage::TLogFolderOutage(fs::path folder) : folder_(std::move(folder))
{
    // The new name stays in the same parent folder (logs becomes logs.away), so the move is a
    // plain rename and files already open keep working.
    aside_ = folder_.string() + ".away";
    std::error_code ec;
    fs::rename(folder_, aside_, ec);
    // With started_ still false, End will not touch a folder that could not be moved.
    if (ec)
        return;
    std::ofstream(folder_) << "a file where the log folder was\n";
    started_ = fs::is_regular_file(folder_);
}

TLogFolderOutage::~TLogFolderOutage()
{
    End();
}

void TLogFolderOutage::End()
{
    if (!started_)
        return;
    // Cleared first, so the destructor's call after an explicit End does nothing.
    started_ = false;
    std::error_code ec;
    // The file has to go before the rename, since a directory cannot take the place of a regular
    // file.
    fs::remove(folder_, ec);
    fs::rename(aside_, folder_, ec);
}

std::vector<std::string> LogFileLines(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        // "a\r\nb" gives "a" and "!b". Text that ends in CR LF leaves at equal to the size, so no
        // empty last line is added.
        if (end == std::string::npos) {
            lines.push_back("!" + text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string CompareWithNetwork(const std::vector<std::string>& mainLog, const sim::TSimNetwork& network)
{
    std::vector<sim::TSimRequest> requests;
    for (const sim::TSimRequest& r : network.Requests())
        if (r.command == kWyxCmdGetVal)
            requests.push_back(r);
    const std::string getval = TWYXIdentifiers::CommandToText(kWyxCmdGetVal);
    const std::string valueText = TWYXIdentifiers::CommandToText(kWyxCmdValue);
    const std::string errorText = TWYXIdentifiers::CommandToText(kWyxCmdError);
    std::vector<std::string> polls;
    for (const std::string& line : mainLog) {
        if (!line.empty() && line[0] == '!')
            return "a line without its line end: " + line;
        if (!GetTextField(line, '\t', 4).empty())
            polls.push_back(line);
    }
    // Two lines are due for each request, and this check keeps the indexes below in range: three
    // requests need six lines, the last pair being polls[4] and polls[5].
    if (polls.size() != 2 * requests.size())
        return std::to_string(requests.size()) + " requests, but " + std::to_string(polls.size()) +
               " request and answer lines";
    for (size_t i = 0; i < requests.size(); ++i) {
        const sim::TSimRequest& r = requests[i];
        const std::string& asked = polls[2 * i];
        const std::string& answer = polls[2 * i + 1];
        const std::string where = "request " + std::to_string(i + 1) + " (modem " + std::to_string(r.dAddr) + ", " +
                                  WyxIdToString(r.id) + "): ";
        if (GetTextField(asked, '\t', 5) != getval || GetTextField(asked, '\t', 3) != std::to_string(r.dAddr) ||
            GetTextField(asked, '\t', 6) != WyxIdToString(r.id))
            return where + "logged as " + asked;
        if (GetTextField(answer, '\t', 3) != std::to_string(r.dAddr) ||
            GetTextField(answer, '\t', 6) != WyxIdToString(r.id))
            return where + "answered as " + answer;
        // The value is looked up now and not when the request came in, so the comparison expects
        // values that have not changed since the poll.
        const std::optional<std::string> stored = network.GetValue(r.dAddr, r.id);
        // A stored value must match in both command and text. Without one only the ERROR command
        // is checked, not what the line says beyond it.
        if (stored ? GetTextField(answer, '\t', 5) != valueText || GetTextField(answer, '\t', 8) != *stored
                   : GetTextField(answer, '\t', 5) != errorText)
            return where + "the network answered " + (stored ? *stored : std::string("an error")) + ", the log has " +
                   answer;
    }
    return {};
}

}  // namespace wyx::test
