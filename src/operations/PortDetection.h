#pragma once
// Finding the serial ports that a serial-port server offers: its text command "portstatus -q",
// answered with one line per port (name, status, speed, settings, raw IP port and the quoted
// description), without opening any serial port.

#include <string>
#include <string_view>
#include <vector>

namespace wyx {

class TWYXCommModule;
class TWYXProgressTracker;

// The server's first line begins with this text.
constexpr std::string_view kServerGreeting = "Server ready";

// The cells of one answer line: fields separated by commas, or by blanks outside double quotes;
// a quoted field may hold commas and blanks and loses its quotes. An empty line has no cells.
std::vector<std::string> ParsePortStatusLine(std::string_view line);

struct TPortDetection {
    bool ServerDetected = false;  // the first line was the server's greeting
    // The answer lines, up to and including the first empty one (a read time-out reads as one).
    std::vector<std::string> Lines;
};

// Opens the module's connection in text mode without opening a serial port, reads the greeting
// and asks for the port status. Connection failures propagate; the caller closes the module.
TPortDetection DetectSerialPorts(TWYXCommModule& comm, TWYXProgressTracker& progress);

}  // namespace wyx
