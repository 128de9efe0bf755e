/*
 * Asks a serial-port server for its ports over a text session and splits its answer lines into
 * cells. DetectSerialPorts gathers raw lines, and ParsePortStatusLine works on one such line at a
 * time, independently of the session.
 */
#include "operations/PortDetection.h"

#include "platform/StringList.h"
#include "protocol/WYXCommModule.h"

namespace wyx {

namespace {

// A server that never stops sending lines must not keep the detection forever.
constexpr size_t kMaxLines = 1000;

}  // namespace

std::vector<std::string> ParsePortStatusLine(std::string_view line)
{
    TStringList cells;
    cells.SetCommaText(line);
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(cells.Count()));
    for (int i = 0; i < cells.Count(); ++i)
        result.push_back(cells[i]);
    return result;
}

TPortDetection DetectSerialPorts(TWYXCommModule& comm, TWYXProgressTracker& progress)
{
    TPortDetection result;
    comm.Open(ccmText, progress, false);
    const std::string greeting = comm.ReadTextLine();
    // A shorter or empty first line also compares unequal, so a silent peer is reported as no
    // server and gets no command.
    if (greeting.compare(0, kServerGreeting.size(), kServerGreeting) != 0)
        return result;
    result.ServerDetected = true;
    comm.SendCommand("portstatus -q");
    for (;;) {
        std::string line = comm.ReadTextLine();
        // Tested before the line is moved away. The line being read counts towards the limit, so
        // the 1000th line is still stored and then ends the loop.
        const bool end = line.empty() || result.Lines.size() + 1 >= kMaxLines;
        result.Lines.push_back(std::move(line));
        if (end)
            break;
    }
    return result;
}

}  // namespace wyx
