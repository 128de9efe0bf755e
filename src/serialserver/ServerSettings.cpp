#include "serialserver/ServerSettings.h"

#include <cstdlib>

#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace wyx {

namespace {
constexpr const char* kSection = "Settings";

}  // namespace

uint16_t TServerSettings::CommandPort() const
{
    const int32_t port = StrToIntDef(commandModePort, kDefaultCommandPort);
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
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return false;
    int32_t number = 0;
    return TryStrToInt(name.substr(3, 2), number);
}

void WriteServerSettings(const TServerSettings& s, TIniFile& ini, std::vector<std::string>& invalidNames)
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
        if (!IsValidPortName(name)) {
            invalidNames.push_back(name);
            continue;
        }
        names.Add(name);
        ini.WriteString(name, "BPS", p.bps);
        ini.WriteString(name, "Settings", UpperCase(p.settings));
        ini.WriteString(name, "IPPort", p.ipPort);
        ini.WriteString(name, "Description", p.description);
        if (!p.device.empty())
            ini.WriteString(name, "Device", p.device);
        else
            ini.DeleteKey(name, "Device");
    }
    ini.WriteString(kSection, "Ports", names.CommaText());
}

}  // namespace wyx
