#pragma once
// The server's settings as the window edits them and as they are stored: the INI file under the
// user's config folder, section "Settings" and one section per serial port.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/WellKnownIds.h"
#include "serialserver/PortStatus.h"

namespace wyx {

class TIniFile;

// Defaults of the server's settings; the command port is kDefaultCommandPort.
constexpr const char* kDefaultListenAddress = "127.0.0.1";
constexpr int32_t kDefaultTimeoutMs = 3000;      // also the lowest time-out the window recommends
constexpr int32_t kDefaultMaxSessions = 256;     // connections served at a time
constexpr int32_t kDefaultKeepOpenSeconds = 15;
constexpr int32_t kDefaultLogSize = 2000;        // lines of the log window
constexpr int32_t kMaxLogSize = 5000;

struct TServerPortSettings {
    std::string name;         // "COM1"
    std::string bps;          // empty: 9600
    std::string settings;     // empty: 8N1
    std::string ipPort;       // raw IP port; empty or 0: none
    std::string description;
    std::string device;       // device path the name stands for ("Device"); empty: a listed device
};

// The server's settings, each with its default. A number that is missing or no number in the
// file or in its edit takes the default.
struct TServerSettings {
    // "CommandModePort" is stored as its edit's text and logged so; CommandPort() is the port
    // listened on.
    std::string commandModePort = std::to_string(kDefaultCommandPort);
    std::string listenAddress = kDefaultListenAddress;  // "ListenAddress": where every port listens
    bool extraLogs = false;
    bool inUseTesting = false;
    int32_t timeout = kDefaultTimeoutMs;  // milliseconds
    bool keepOpen = true;
    int32_t keepOpenTime = kDefaultKeepOpenSeconds;  // seconds
    int32_t logSize = kDefaultLogSize;               // lines of the log window
    // "MaxSessions": connections served at a time; a client beyond it gets one error line.
    int32_t maxSessions = kDefaultMaxSessions;
    std::vector<TServerPortSettings> ports;

    std::vector<TPortSettingsRow> Rows() const;
    // The command port as a number: the default when the text is no port number.
    uint16_t CommandPort() const;
};

// $XDG_CONFIG_HOME (default ~/.config) + "/Zorva/wyxserial/1.0/wyxserial.ini".
std::string ServerSettingsPath();

// Reads the settings; missing values take their defaults. Sections of ports that are not listed
// in "Ports" are ignored.
TServerSettings ReadServerSettings(const TIniFile& ini);
// Writes the settings. Port names are trimmed and upper-cased; a name that is not "COM" followed
// by a number nor one of listedNames (the serial devices the system lists, such as TTYS0) is not
// saved and is added to invalidNames (empty names are skipped silently). Lines of the file that
// the settings do not name (comments among them) stay as they are.
void WriteServerSettings(const TServerSettings& settings, TIniFile& ini, std::vector<std::string>& invalidNames,
                         const std::vector<std::string>& listedNames = {});
// "COM" and a number in the 4th and 5th characters.
bool IsValidPortName(const std::string& name);

// The lowest values the window takes.
constexpr int32_t kMinLogSize = 1;
constexpr int32_t kMinKeepOpenSeconds = 0;

// What cannot be stored or served, each a message for the person, in the order of the window:
// a command port that is no port number (1 to 65535), a log size or keep-open time below its
// minimum, and in the port table a name that is neither COMx nor a listed device, a name used
// twice, a speed or line settings that the driver cannot use, a raw IP port that is no port
// number, is the command port (commandModePort, or commandPortInForce when that is not 0) or
// another row's, and a device that is no absolute path. Empty when all is well.
std::vector<std::string> CheckServerSettings(const TServerSettings& settings,
                                             const std::vector<std::string>& listedNames,
                                             uint16_t commandPortInForce = 0);

}  // namespace wyx
