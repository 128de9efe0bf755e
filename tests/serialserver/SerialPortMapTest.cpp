// Port names and the devices behind them: configured ports and the serial devices of the system.

#include <gtest/gtest.h>

#include <fstream>

#include "PortTestSupport.h"
#include "serialserver/SerialPortMap.h"

namespace wyx {
namespace {

using test::TempFolder;

// A folder laid out like /sys/class/tty.
void MakeTtyNode(const TempFolder& sys, const std::string& name, const char* type = nullptr)
{
    std::filesystem::create_directories(sys.Path() / name);
    if (type)
        std::ofstream(sys.Path() / name / "type") << type << "\n";
}

TEST(SerialPortMap, ListsSerialDevicesOfTheSystem)
{
    TempFolder sys;
    MakeTtyNode(sys, "ttyS0", "4");   // a UART that is there
    MakeTtyNode(sys, "ttyS1", "0");   // no UART at that address
    MakeTtyNode(sys, "ttyS2");        // no type attribute
    MakeTtyNode(sys, "ttyUSB0");
    MakeTtyNode(sys, "ttyACM3");
    MakeTtyNode(sys, "tty0");
    MakeTtyNode(sys, "console");
    MakeTtyNode(sys, "ptmx");

    const auto found = ScanSerialDevices(sys.Path().string(), "/dev");
    std::vector<std::string> names, devices;
    for (const auto& e : found) {
        names.push_back(e.name);
        devices.push_back(e.device);
        EXPECT_FALSE(e.configured);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"TTYACM3", "TTYS0", "TTYUSB0"}));
    EXPECT_EQ(devices, (std::vector<std::string>{"/dev/ttyACM3", "/dev/ttyS0", "/dev/ttyUSB0"}));
    EXPECT_TRUE(ScanSerialDevices((sys.Path() / "missing").string()).empty());
}

TEST(SerialPortMap, ResolvesOnlyConfiguredAndListedNames)
{
    TempFolder sys;
    MakeTtyNode(sys, "ttyUSB0");
    TSerialPortMap map;
    map.SetSystemRoots(sys.Path().string(), "/dev");
    ASSERT_TRUE(map.SetDevice("COM1", "/dev/serial/by-id/usb-adapter"));
    ASSERT_TRUE(map.SetDevice("COM10", "/dev/ttyUSB0"));
    ASSERT_TRUE(map.SetDevice("COM2", "/tmp/sim/COM2"));

    struct Case {
        const char* name;
        const char* device;
    };
    const Case cases[] = {
        {"COM1", "/dev/serial/by-id/usb-adapter"},
        {"com1", "/dev/serial/by-id/usb-adapter"},  // names compare without regard to case
        {"TTYUSB0", "/dev/ttyUSB0"},
        {"ttyusb0", "/dev/ttyUSB0"},
        {"COM3", ""},
        {"COM", ""},
        {"COM123", ""},  // never cut to COM12 or COM1
        {"COM1 ", ""},
        {"/dev/ttyUSB0", ""},  // a path is not a name
        {"../../dev/ttyUSB0", ""},
        {"ttyUSB0/../ttyS0", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.GetDevice(c.name), c.device);
    }

    std::vector<std::string> names;
    for (const auto& e : map.GetEntries())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM10", "COM2", "TTYUSB0"}));

    // A configured name wins over a listed one and is listed once.
    ASSERT_TRUE(map.SetDevice("ttyUSB0", "/dev/serial/by-path/port0"));
    EXPECT_EQ(map.GetDevice("TTYUSB0"), "/dev/serial/by-path/port0");
    EXPECT_EQ(map.GetEntries().size(), 4u);
}

TEST(SerialPortMap, RefusesDevicesThatAreNoAbsolutePaths)
{
    TSerialPortMap map;
    EXPECT_FALSE(map.SetDevice("COM1", "ttyUSB0"));
    EXPECT_FALSE(map.SetDevice("COM1", "./ttyUSB0"));
    EXPECT_FALSE(map.SetDevice("COM1", "/dev/tty;device=x"));  // would break the option text
    EXPECT_FALSE(map.SetDevice("", "/dev/ttyUSB0"));
    EXPECT_TRUE(map.GetConfigured().empty());

    ASSERT_TRUE(map.SetDevice("COM1", "/dev/ttyUSB0"));
    ASSERT_TRUE(map.SetDevice("com1", "/dev/ttyUSB1"));  // the same port, changed
    ASSERT_EQ(map.GetConfigured().size(), 1u);
    EXPECT_EQ(map.GetDevice("COM1"), "/dev/ttyUSB1");
    ASSERT_TRUE(map.SetDevice("COM1", ""));  // an empty device removes the port
    EXPECT_TRUE(map.GetConfigured().empty());
}

// A configured port without a device of its own stands for the listed device of its name, else it
// is a port without a device: known and listed, with no device to open.
TEST(SerialPortMap, PortsWithoutADeviceAreKnownAndSaidToHaveNone)
{
    TempFolder sys;
    MakeTtyNode(sys, "ttyUSB0");
    TSerialPortMap map;
    map.SetSystemRoots(sys.Path().string(), sys.Path().string());
    std::ofstream(sys.File("present")) << "";
    ASSERT_TRUE(map.AddPortWithoutDevice("COM4"));
    ASSERT_TRUE(map.AddPortWithoutDevice("ttyUSB0"));
    ASSERT_TRUE(map.SetDevice("COM3", "/nonexistent/ttyX"));
    ASSERT_TRUE(map.SetDevice("COM5", sys.File("present")));
    ASSERT_TRUE(map.AddPortWithoutDevice("com5"));  // keeps its device
    EXPECT_FALSE(map.AddPortWithoutDevice(""));

    const struct {
        const char* name;
        TPortDevice state;
        std::string device;
    } cases[] = {
        {"COM4", TPortDevice::NoneSet, ""},
        {"TTYUSB0", TPortDevice::Present, sys.File("ttyUSB0")},
        {"COM3", TPortDevice::Missing, "/nonexistent/ttyX"},
        {"COM5", TPortDevice::Present, sys.File("present")},
        {"COM6", TPortDevice::NoSuchPort, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string device = "left over";
        EXPECT_EQ(map.GetDeviceState(c.name, device), c.state);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(map.IsKnown(c.name), c.state != TPortDevice::NoSuchPort);
    }
    std::vector<std::string> entries;
    for (const auto& e : map.GetEntries())
        entries.push_back(e.name + "=" + e.device);
    EXPECT_EQ(entries, (std::vector<std::string>{"COM3=/nonexistent/ttyX", "COM4=", "COM5=" + sys.File("present"),
                                                 "ttyUSB0=" + sys.File("ttyUSB0")}));
}

}  // namespace
}  // namespace wyx
