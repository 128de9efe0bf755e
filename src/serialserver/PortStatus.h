#pragma once
// The serial port list and the status rows of the ports ("portlist", "portstatus" and the
// "Serial port list" tab): port names, the in-use test and each port's speed, settings, raw IP
// port and description.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "serialserver/SerialPortMap.h"

namespace wyx {

// Columns of the port settings table.
enum TdPortSettingColumn : int {
    PORT_COL_NAME = 0,
    PORT_COL_BPS = 1,
    PORT_COL_SETTINGS = 2,
    PORT_COL_RAW_IP_PORT = 3,
    PORT_COL_DESCRIPTION = 4,
};
constexpr int kPortSettingColumns = 5;

// One row of the port settings table: port name, BPS, settings, raw IP port, description.
using TPortSettingsRow = std::array<std::string, kPortSettingColumns>;

// One column of the table for a port, with its default: the first row whose name equals the
// port name in any case; "9600", "8N1", "0" for empty BPS, settings and raw IP port; columns 0 to
// 2 in upper case, column 3 as a decimal integer (0 when it is none), column 4 in double quotes.
// A column outside the table gives the empty text.
std::string PortSettingFromRows(const std::vector<TPortSettingsRow>& rows, std::string_view port, int column);

// What the server window supplies to the port list.
class IPortStatusSource {
public:
    virtual ~IPortStatusSource() = default;
    // The window's port settings table as it stands (unsaved edits included).
    virtual std::vector<TPortSettingsRow> GetPortSettingsRows() = 0;
    // "Automatic port status detection".
    virtual bool GetInUseTesting() = 0;
    virtual void LogDetail(const std::string& /*text*/) {}
    // Whether detail lines are kept (when not, they are not even built).
    virtual bool DetailOn() const { return true; }
};

// The status word of a port that has no device (none is set, or the one it names is missing).
constexpr const char* kPortStatusNoDevice = "NoDevice";

// A port that another process has open exclusively (the non-blocking exclusive lock on the
// device fails), a port whose device cannot be opened, and a name that is neither configured nor
// listed count as in use. The test takes the port for a moment.
bool IsDeviceInUse(const std::string& devicePath);

class TPortStatus {
public:
    TPortStatus(const TSerialPortMap& ports, IPortStatusSource& source) : ports_(ports), source_(source) {}

    // The port names, sorted case-insensitively, as comma text ("COM1,COM2,TTYUSB0").
    std::string GetPortList();
    bool IsPortInUse(std::string_view port);
    // Status, bps, settings, raw IP port and quoted description, comma-separated.
    std::string GetPortStatusText(std::string_view port, bool quick);
    // One row per listed port (name, then its status text), each followed by CR LF.
    std::string GetPortStatusList(bool quick);
    std::string GetPortSetting(std::string_view port, int column);
    // name,bps,settings,raw IP port: the defaults of the "open" command, e.g. COM1,9600,8N1,0.
    std::string GetPortDefaults(std::string_view port);

private:
    const TSerialPortMap& ports_;
    IPortStatusSource& source_;
};

}  // namespace wyx
