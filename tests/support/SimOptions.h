#pragma once
// The command line of the wyxsim program, applied to a simulated modem network.

#include <set>
#include <string>
#include <vector>

#include "SimNetwork.h"

namespace wyx::sim {

struct TSimProgramOptions {
    std::string link;      // --link: symbolic link to the slave side
    bool verbose = false;  // --verbose: every request on standard error
    bool radio = false;    // --radio-ids: the virtual clock follows real time
    bool help = false;
};

// The options, one a line, for --help.
extern const char* const kSimUsage;

// Applies the options to the network (modems, values, answers, faults). False with a message in
// error for an unknown option, a missing or malformed value.
bool ApplySimOptions(const std::vector<std::string>& args, TSimNetwork& network, TSimProgramOptions& program,
                     std::string& error);

// "1.650" or a decimal number; false for anything else.
bool ParseSimId(const std::string& text, uint16_t& id);
// ADDR:ID=KIND:DATA with KIND u8, u16, u32 (decimal numbers), str (the bytes as given) or hex.
bool ParseSimValue(const std::string& text, uint16_t& address, uint16_t& id, std::string& bytes);

// KIND[=ARG][,addr=A][,id=ID][,cmd=get|set][,from=N][,times=N]; see kSimUsage.
bool ParseSimFaultRule(const std::string& text, TSimFaultRule& rule);

// One line describing a request, for people watching the simulator.
std::string DescribeRequest(const TSimRequest& request);

// The IDs ("1.650") of the SETVALs named in the log of a --verbose wyxsim (its standard error).
std::set<std::string> SetValIdsInLog(const std::string& logFile);

}  // namespace wyx::sim
