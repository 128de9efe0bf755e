#pragma once
// A log folder that cannot be written for a while, and the check of a main log against what the
// simulated network was asked and answered. The folder is moved aside and a file takes its name,
// so nothing can be created in it, also for root, whom permissions do not stop.

#include <filesystem>
#include <string>
#include <vector>

#include "SimNetwork.h"

namespace wyx::test {

class TLogFolderOutage {
public:
    // Starts the outage: the folder's files are in Aside() meanwhile.
    explicit TLogFolderOutage(std::filesystem::path folder);
    // Ends it if it still lasts.
    ~TLogFolderOutage();
    TLogFolderOutage(const TLogFolderOutage&) = delete;
    TLogFolderOutage& operator=(const TLogFolderOutage&) = delete;

    // Puts the folder back with everything written to it before (and into files open meanwhile).
    void End();
    const std::filesystem::path& Aside() const { return aside_; }
    bool Started() const { return started_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path aside_;
    bool started_ = false;
};

// The lines of a log file without their CR LF; a last line without CR LF comes with a "!" in
// front. A missing file has none.
std::vector<std::string> LogFileLines(const std::filesystem::path& file);

// Compares the lines of a main log with the GETVAL requests the network received, in order:
// each request has its GETVAL line (modem address and WYX ID) followed by the modem's answer,
// its stored value as a VALUE line or, where it stores none, an ERROR line. Messages of the poll
// handler (no modem name) are passed over. Returns what differs first; empty when nothing does.
std::string CompareWithNetwork(const std::vector<std::string>& mainLog, const sim::TSimNetwork& network);

}  // namespace wyx::test
