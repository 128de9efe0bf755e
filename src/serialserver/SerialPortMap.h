#pragma once
// Which device each serial port name stands for: the ports named in the settings and the serial
// devices that the system lists. A client names a port; only these names ever reach a device.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wyx {

struct TSerialPortEntry {
    std::string name;    // the port name clients use, e.g. COM1 or TTYUSB0
    std::string device;  // absolute device path, e.g. /dev/ttyUSB0; empty: the port has none
    bool configured = false;  // from the settings (true) or found in the system (false)
};

// Serial devices under sysRoot (normally /sys/class/tty): every ttyUSB* and ttyACM*, and the
// ttyS* whose "type" attribute is not 0 (a UART that is really there). Each is listed under its
// upper-cased name with the device path devRoot + "/" + its own name. Sorted by name.
std::vector<TSerialPortEntry> ScanSerialDevices(const std::string& sysRoot = "/sys/class/tty",
                                                const std::string& devRoot = "/dev");

// Where the device of a port name stands.
enum class TPortDevice {
    NoSuchPort,  // the name is neither configured nor listed
    NoneSet,     // a configured port that names no device, and no device of its name is listed
    Missing,     // the device it names is not there (not plugged in, a path that went away)
    Present,
};

// Thread-safe: the settings fill it on the window's thread while sessions look names up.
class TSerialPortMap {
public:
    // Maps a configured port name to a device. False (and nothing changes) for an empty name or a
    // device that is not an absolute path or holds a ";"; an empty device removes the name.
    bool SetDevice(std::string_view name, std::string_view device);
    // A configured port that names no device of its own: it stands for the listed device of its
    // name when there is one, else it is a port without a device (listed, never opened). A name
    // configured with a device already keeps it. False for an empty name.
    bool AddPortWithoutDevice(std::string_view name);
    void RemoveDevice(std::string_view name);
    void ClearConfigured();
    std::vector<TSerialPortEntry> GetConfigured() const;

    // Where the system's serial devices are looked for (tests point this at a folder of their own).
    void SetSystemRoots(std::string sysRoot, std::string devRoot);
    // Looks at the system's devices now; they are never cached, so an adapter plugged in later
    // is found at the next look-up.
    std::vector<TSerialPortEntry> GetSystemPorts() const;

    // The device of a configured or listed port, names compared without regard to case; a
    // configured device wins over a listed one. Empty when the name is neither, or is a
    // configured port without a device.
    std::string GetDevice(std::string_view name) const;
    // A configured or listed port name, with a device or without.
    bool IsKnown(std::string_view name) const;
    // The state of the port's device, and the device path in device (empty when none is set).
    TPortDevice GetDeviceState(std::string_view name, std::string& device) const;
    // Every port name, configured and listed, without duplicates (compared without regard to
    // case), in case-insensitive order; a configured port without a device of its own has the
    // listed device of its name, or none.
    std::vector<TSerialPortEntry> GetEntries() const;

private:
    mutable std::mutex lock_;  // guards configured_ and the roots
    std::vector<TSerialPortEntry> configured_;
    std::string sysRoot_ = "/sys/class/tty";
    std::string devRoot_ = "/dev";
};

// The process's map: the server's settings fill it, TSerialPort::Open and the port list read it.
TSerialPortMap& SerialPortMap();

}  // namespace wyx
