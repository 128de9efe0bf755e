/*
 * Moves the server's settings between the INI file and TServerSettings, and judges them for the
 * person who edits them. Reading starts from the Ports list, which names the section of each
 * serial port; writing collects the accepted names and stores that list last. CheckServerSettings
 * reports problems as messages and changes nothing, while WriteServerSettings filters names on its
 * own, so neither relies on the other having run. Both trim and upper-case a port name before
 * testing it with the same helpers.
 */
#include "serialserver/ServerSettings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"
#include "serialserver/SerialLineSettings.h"

namespace wyx {

namespace {
constexpr const char* kSection = "Settings";

}  // namespace

uint16_t TServerSettings::CommandPort() const
{
    const int32_t port = StrToIntDef(commandModePort, kDefaultCommandPort);
    // The range is tested before the cast, which would turn 70000 into 4464. Text that is no
    // number gives the default as well, but "0" passes and yields 0.
    return static_cast<uint16_t>(port < 0 || port > 65535 ? kDefaultCommandPort : port);
}

std::vector<TPortSettingsRow> TServerSettings::Rows() const
{
    std::vector<TPortSettingsRow> rows;
    for (const TServerPortSettings& p : ports)
        rows.push_back({p.name, p.bps, p.settings, p.ipPort, p.description});
    return rows;
}

std::string ServerSettingsPath()
{
    return UserConfigHome() + "/Zorva/wyxserial/1.0/wyxserial.ini";
}

TServerSettings ReadServerSettings(const TIniFile& ini)
{
    TServerSettings s;
    s.commandModePort = ini.ReadString(kSection, "CommandModePort", std::to_string(kDefaultCommandPort));
    s.listenAddress = Trim(ini.ReadString(kSection, "ListenAddress", kDefaultListenAddress));
    // The default given to ReadString covers a missing key; this covers a key that is there but
    // blank.
    if (s.listenAddress.empty())
        s.listenAddress = kDefaultListenAddress;
    s.extraLogs = ini.ReadInteger(kSection, "ExtraLogs", 0) != 0;
    s.inUseTesting = ini.ReadInteger(kSection, "InUseTesting", 0) != 0;
    s.keepOpen = ini.ReadInteger(kSection, "KeepOpen", 1) != 0;
    s.timeout = ini.ReadInteger(kSection, "Timeout", kDefaultTimeoutMs);
    s.keepOpenTime = ini.ReadInteger(kSection, "KeepOpenTime", kDefaultKeepOpenSeconds);
    s.logSize = ini.ReadInteger(kSection, "LogSize", kDefaultLogSize);
    s.maxSessions = ini.ReadInteger(kSection, "MaxSessions", kDefaultMaxSessions);
    TStringList names;
    names.SetCommaText(ini.ReadString(kSection, "Ports", ""));
    for (int i = 0; i < names.Count(); ++i) {
        TServerPortSettings p;
        // Names are taken as the list has them, without the checks made on writing. A name without
        // a section of its own still gives a row, with empty fields.
        p.name = names[i];
        p.bps = ini.ReadString(p.name, "BPS", "");
        p.settings = ini.ReadString(p.name, "Settings", "");
        p.ipPort = ini.ReadString(p.name, "IPPort", "");
        p.description = ini.ReadString(p.name, "Description", "");
        p.device = Trim(ini.ReadString(p.name, "Device", ""));
        s.ports.push_back(p);
    }
    return s;
}

bool IsValidPortName(const std::string& name)
{
    // Matches upper case only, so callers convert first. "COM7" and "COM12" pass, "COM" is too
    // short and "COM1X" fails because "1X" is no number.
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return false;
    int32_t number = 0;
    return TryStrToInt(name.substr(3, 2), number);
}

namespace {

bool IsListed(const std::string& name, const std::vector<std::string>& listedNames)
{
    for (const std::string& listed : listedNames)
        if (SameText(listed, name))
            return true;
    return false;
}

// A port number 1 to 65535 written in decimal digits only.
bool ParsePortNumber(const std::string& text, uint16_t& port)
{
    // With at most five digits the value cannot exceed 99999, well inside int32_t. Signs and
    // blanks are refused here, and port is left untouched on failure.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int32_t value = StrToIntDef(text, 0);
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

std::vector<std::string> CheckServerSettings(const TServerSettings& s, const std::vector<std::string>& listedNames,
                                             uint16_t commandPortInForce)
{
    std::vector<std::string> problems;
    // Stays 0 when the text is bad, because ParsePortNumber leaves its output alone on failure. A
    // valid raw port is at least 1, so a 0 here or in commandPortInForce matches no row below.
    uint16_t commandPort = 0;
    if (!ParsePortNumber(Trim(s.commandModePort), commandPort))
        problems.push_back("IP port for interactive command line mode: invalid port " + s.commandModePort +
                           " (use 1 to 65535)");
    if (s.logSize < kMinLogSize)
        problems.push_back("Minimum log size is " + std::to_string(kMinLogSize) + " line; " +
                           std::to_string(s.logSize) + " would empty the server log for good.");
    if (s.keepOpenTime < kMinKeepOpenSeconds)
        problems.push_back("Time to keep port open: " + std::to_string(s.keepOpenTime) +
                           " seconds is below the minimum of " + std::to_string(kMinKeepOpenSeconds) + ".");

    std::vector<std::string> names;                        // upper case, in table order
    std::vector<std::pair<uint16_t, std::string>> rawPorts;  // raw port, its port name
    for (const TServerPortSettings& p : s.ports) {
        const std::string name = UpperCase(Trim(p.name));
        if (name.empty())
            continue;
        if (!IsValidPortName(name) && !IsListed(name, listedNames)) {
            std::string problem = "Invalid Port name " + name + ", use COMx or COMxx";
            if (!listedNames.empty()) {
                std::string listed;
                for (const std::string& n : listedNames)
                    listed += (listed.empty() ? "" : ", ") + n;
                problem += " or a serial device the system lists (" + listed + ")";
            }
            // The row is checked further, so that one pass reports its other problems too.
            problems.push_back(problem);
        }
        if (std::find(names.begin(), names.end(), name) != names.end())
            problems.push_back("Port name " + name + " is used twice; each port has one row.");
        names.push_back(name);
        // A row with both fields empty uses the defaults and needs no check. With one filled in,
        // the other's default completes the pair: an empty speed and "7E1" are checked as 9600 and
        // 7E1.
        if (!p.bps.empty() || !p.settings.empty()) {
            const std::string problem =
                CheckPortLineSettings(p.bps.empty() ? "9600" : p.bps, p.settings.empty() ? "8N1" : p.settings);
            if (!problem.empty())
                problems.push_back(name + ": " + problem);
        }
        if (!p.ipPort.empty() && p.ipPort != "0") {
            uint16_t raw = 0;
            if (!ParsePortNumber(p.ipPort, raw)) {
                problems.push_back(name + ": invalid raw IP port " + p.ipPort +
                                   " (use 1 to 65535, or leave it empty for none)");
            } else if (raw == commandPort || raw == commandPortInForce) {
                problems.push_back(name + ": raw IP port " + p.ipPort + " is the command port");
            } else {
                // A port is added to rawPorts even when it is taken, so a third row with the same
                // port gets two messages, one for each earlier owner.
                for (const auto& [taken, owner] : rawPorts)
                    if (taken == raw)
                        problems.push_back(name + ": raw IP port " + p.ipPort + " is the raw IP port of " + owner +
                                           " already");
                rawPorts.emplace_back(raw, name);
            }
        }
        if (!p.device.empty() && (p.device.front() != '/' || p.device.find(';') != std::string::npos))
            problems.push_back(name + ": device " + p.device + " is no absolute device path (such as /dev/ttyUSB0)");
    }
    return problems;
}

void WriteServerSettings(const TServerSettings& s, TIniFile& ini, std::vector<std::string>& invalidNames,
                         const std::vector<std::string>& listedNames)
{
    ini.WriteString(kSection, "CommandModePort", s.commandModePort);
    ini.WriteString(kSection, "ListenAddress", s.listenAddress);
    ini.WriteBool(kSection, "ExtraLogs", s.extraLogs);
    ini.WriteBool(kSection, "InUseTesting", s.inUseTesting);
    ini.WriteBool(kSection, "KeepOpen", s.keepOpen);
    ini.WriteInteger(kSection, "Timeout", s.timeout);
    ini.WriteInteger(kSection, "KeepOpenTime", s.keepOpenTime);
    ini.WriteInteger(kSection, "LogSize", s.logSize);
    ini.WriteInteger(kSection, "MaxSessions", s.maxSessions);
    TStringList names;
    for (const TServerPortSettings& p : s.ports) {
        const std::string name = UpperCase(Trim(p.name));
        if (name.empty())
            continue;
        // A refused name costs only its own row; the rest is still saved, and the caller learns of
        // it through invalidNames.
        if (!IsValidPortName(name) && !IsListed(name, listedNames)) {
            invalidNames.push_back(name);
            continue;
        }
        if (names.IndexOf(name) >= 0)
            continue;  // one section per port: the first row of a name is the one kept
        names.Add(name);
        ini.WriteString(name, "BPS", p.bps);
        ini.WriteString(name, "Settings", UpperCase(p.settings));
        ini.WriteString(name, "IPPort", p.ipPort);
        ini.WriteString(name, "Description", p.description);
        // An emptied device has its key deleted, since a path left from an earlier save would be
        // read back.
        if (!p.device.empty())
            ini.WriteString(name, "Device", p.device);
        else
            ini.DeleteKey(name, "Device");
    }
    // Written last because only now are the saved names known. Sections of ports dropped from the
    // list are not removed from the file, but ReadServerSettings does not look at them.
    ini.WriteString(kSection, "Ports", names.CommaText());
}

}  // namespace wyx
