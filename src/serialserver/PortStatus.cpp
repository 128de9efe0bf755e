/*
 * Turns the port map, the window's settings table, the open holders and a short lock test on the
 * device into the port list and comma-separated status rows. A full listing gets the names first
 * and then builds one status text for each. An open holder supplies the live status and settings;
 * without one, the table or its defaults fill the row and the device decides the status word.
 * Callers must not hold the holder registry lock when they ask for a status text, unless that lock
 * is recursive.
 */
#include "serialserver/PortStatus.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Convert.h"
#include "platform/StringList.h"
#include "serialserver/CommPortHolder.h"

namespace wyx {

std::string PortSettingFromRows(const std::vector<TPortSettingsRow>& rows, std::string_view port, int column)
{
    // The range check must come first, because the column indexes a fixed array below.
    if (column < 0 || column >= kPortSettingColumns)
        return {};
    std::string value;
    const std::string wanted = UpperCase(port);
    // The search stops at the first name match even when its cell is empty, so a later duplicate
    // row is not consulted. With BPS empty and settings "7e1", the results are "9600" and "7E1".
    for (const auto& row : rows) {
        if (UpperCase(row[PORT_COL_NAME]) == wanted) {
            value = row[static_cast<size_t>(column)];
            break;
        }
    }
    switch (column) {
    case PORT_COL_BPS:
        return value.empty() ? "9600" : UpperCase(value);
    case PORT_COL_SETTINGS:
        return value.empty() ? "8N1" : UpperCase(value);
    case PORT_COL_RAW_IP_PORT:
        return std::to_string(StrToIntDef(value, 0));
    case PORT_COL_DESCRIPTION:
        return "\"" + value + "\"";
    default:
        return UpperCase(value);
    }
}

bool IsDeviceInUse(const std::string& devicePath)
{
    // Without an absolute path there is nothing to probe, so the answer is "in use" with no open
    // attempted.
    if (devicePath.empty() || devicePath.front() != '/')
        return true;
    // O_NONBLOCK keeps the open from waiting for a modem's carrier, and O_NOCTTY keeps a terminal
    // device from becoming the process's controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    // The flock belongs to this open of the device, so a lock held through another open conflicts
    // even within the same process.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return inUse;
}

std::string TPortStatus::GetPortList()
{
    TStringList list;
    for (const auto& entry : ports_.GetEntries()) {
        list.Add(entry.name);
        if (!source_.DetailOn())
            continue;
        const std::string origin = entry.configured ? "(settings) " : "";
        std::string device;
        switch (ports_.GetDeviceState(entry.name, device)) {
        case TPortDevice::Present:
            source_.LogDetail("Found serial port " + origin + device + "=" + entry.name);
            break;
        case TPortDevice::Missing:
            source_.LogDetail("Found serial port " + origin + entry.name + " without a device: " + device +
                              " does not exist");
            break;
        default:
            source_.LogDetail("Found serial port " + origin + entry.name + " without a device (none is set)");
            break;
        }
    }
    list.Sort();
    return list.CommaText();
}

bool TPortStatus::IsPortInUse(std::string_view port)
{
    return IsDeviceInUse(ports_.GetDevice(port));
}

std::string TPortStatus::GetPortStatusText(std::string_view port, bool quick)
{
    // The window's table is read before the registry lock is taken: the lock is held only for
    // the holder's own status.
    const auto rows = source_.GetPortSettingsRows();
    // Both return paths end with this tail, so raw IP port and description come from the table
    // even while the port is open.
    const std::string tail = "," + PortSettingFromRows(rows, port, PORT_COL_RAW_IP_PORT) + "," +
                             PortSettingFromRows(rows, port, PORT_COL_DESCRIPTION);
    {
        // The guard must outlive the use of the holder pointer, which the registry could otherwise
        // drop meanwhile.
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        if (const TCommPortHolder* holder = FindCommPortHolder(port))
            return holder->GetStatusText() + "," + holder->GetPort()->GetSettingsText() + tail;
    }
    // A port without a device is said to be so, quick or not: that takes no open, and "InUse" or
    // "unknown" would send the user looking for another program.
    std::string device;
    // This word remains for a present device when the caller wants a quick answer or in-use
    // testing is off, for example "unknown,9600,8N1,0," and a quoted description.
    std::string status = "unknown";
    if (ports_.GetDeviceState(port, device) != TPortDevice::Present)
        status = kPortStatusNoDevice;
    else if (!quick && source_.GetInUseTesting())
        status = IsDeviceInUse(device) ? "InUse" : "Available";
    return status + "," + PortSettingFromRows(rows, port, PORT_COL_BPS) + "," +
           PortSettingFromRows(rows, port, PORT_COL_SETTINGS) + tail;
}

std::string TPortStatus::GetPortStatusList(bool quick)
{
    TStringList names;
    names.SetCommaText(GetPortList());
    std::string rows;
    for (const auto& name : names.Items())
        rows += name + "," + GetPortStatusText(name, quick) + "\r\n";
    return rows;
}

std::string TPortStatus::GetPortSetting(std::string_view port, int column)
{
    return PortSettingFromRows(source_.GetPortSettingsRows(), port, column);
}

std::string TPortStatus::GetPortDefaults(std::string_view port)
{
    // One snapshot serves all three fields, so an edit in the window cannot mix old and new
    // values.
    const auto rows = source_.GetPortSettingsRows();
    return std::string(port) + "," + PortSettingFromRows(rows, port, PORT_COL_BPS) + "," +
           PortSettingFromRows(rows, port, PORT_COL_SETTINGS) + "," +
           PortSettingFromRows(rows, port, PORT_COL_RAW_IP_PORT);
}

}  // namespace wyx
