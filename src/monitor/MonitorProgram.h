#pragma once
// wyxmon as a whole: the application, the main window with its monitor, the progress window,
// the command-line text, and a clean end on SIGTERM or SIGINT with every log line written.

#include <memory>
#include <string>
#include <vector>

namespace wyx {

class TFormMain;

// The parameters after the program's name joined with ",".
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// The timer's interval: WYXMON_TICK_MS when it holds a number from 10 to 60000, else 2000.
int MonitorTickMs();

// The entry function: returns the exit status: 0; 1 when, without a screen, the system file
// named on the command line did not load; 2 when log lines that could not be written to their
// logs were kept in files of their own; 3 when log lines were lost.
int RunMonitorProgram(int argc, char** argv);

}  // namespace wyx
