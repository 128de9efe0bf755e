// The port list and the status rows: settings table defaults, sorting, and the in-use test
// against pseudo-terminals that are free or held by another process.

#include <gtest/gtest.h>

#include <fstream>

#include "PortTestSupport.h"
#include "SimNetwork.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/PortStatus.h"
#include "serialserver/SerialPortMap.h"

namespace wyx {
namespace {

// A settings table whose fields the test sets directly. TPortStatus sees later changes to them, so
// a test may fill or alter the rows after the status object is made.
class TableSource : public IPortStatusSource {
public:
    std::vector<TPortSettingsRow> GetPortSettingsRows() override { return rows; }
    bool GetInUseTesting() override { return inUseTesting; }
    // Collects the detail lines so that a test can count them.
    void LogDetail(const std::string& text) override { details.push_back(text); }
    std::vector<TPortSettingsRow> rows;
    bool inUseTesting = true;
    std::vector<std::string> details;
};

TEST(PortSettings, ColumnsGetTheirDefaultsAndForms)
{
    // The first row is found as COM1 despite its small letters, and it hides the later COM1 row.
    // Its 55556x is not a whole number and therefore reads as 0.
    const std::vector<TPortSettingsRow> rows = {
        {"com1", "19200", "8e1", "55556x", ""},
        {"COM2", "", "", "55557", "Reserved to SCADA"},
        {"COM1", "4800", "7O2", "1", "second row for COM1 is never used"},
    };
    struct Case {
        const char* port;
        int column;
        const char* value;
    };
    // Column 0 is the port name, 1 the speed, 2 the format in capitals, 3 a number and 4 the
    // description in quotes. Empty cells and ports without a row get 9600, 8N1, 0 and an empty
    // pair of quotes; a column outside 0 to 4 gives an empty text.
    const Case cases[] = {
        {"COM1", 0, "COM1"},  {"COM1", 1, "19200"},  {"COM1", 2, "8E1"},
        {"COM1", 3, "0"},     {"COM1", 4, "\"\""},   {"COM2", 1, "9600"},
        {"COM2", 2, "8N1"},   {"COM2", 3, "55557"},  {"COM2", 4, "\"Reserved to SCADA\""},
        {"COM5", 1, "9600"},  {"COM5", 2, "8N1"},    {"COM5", 3, "0"},
        {"COM5", 4, "\"\""},  {"COM1", 5, ""},       {"COM1", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " column " + std::to_string(c.column));
        EXPECT_EQ(PortSettingFromRows(rows, c.port, c.column), c.value);
    }
    TableSource source;
    source.rows = rows;
    TPortStatus status(SerialPortMap(), source);
    // The defaults join columns 0 to 3 and leave the description out.
    EXPECT_EQ(status.GetPortDefaults("COM5"), "COM5,9600,8N1,0");
    EXPECT_EQ(status.GetPortDefaults("COM2"), "COM2,9600,8N1,55557");
}

class PortStatusTest : public ::testing::Test {
protected:
    // Points the search for system ports at an empty folder, so the ports of the machine running
    // the test stay out of the lists.
    void SetUp() override { SerialPortMap().SetSystemRoots(sys.Path().string(), "/dev"); }
    void TearDown() override
    {
        SerialPortMap().ClearConfigured();
        // The map is shared by the process, so the real folders are put back for the tests that
        // follow.
        SerialPortMap().SetSystemRoots("/sys/class/tty", "/dev");
    }
    test::TempFolder sys;
    TableSource source;
    // Built from source, so it has to be declared after it.
    TPortStatus status{SerialPortMap(), source};
};

TEST_F(PortStatusTest, NoPortsGiveEmptyTexts)
{
    EXPECT_EQ(status.GetPortList(), "");
    EXPECT_EQ(status.GetPortStatusList(false), "");
}

TEST_F(PortStatusTest, ListsConfiguredAndSystemPortsSorted)
{
    std::filesystem::create_directories(sys.Path() / "ttyUSB0");
    std::filesystem::create_directories(sys.Path() / "ttyS0");
    // One system port has a type entry and the other has none; both must be listed.
    std::ofstream(sys.Path() / "ttyS0" / "type") << "4\n";
    // Configured ports are listed even if their device does not exist. They are added out of order
    // to show the sorting.
    ASSERT_TRUE(SerialPortMap().SetDevice("COM2", "/nonexistent/COM2"));
    ASSERT_TRUE(SerialPortMap().SetDevice("COM10", "/nonexistent/COM10"));
    ASSERT_TRUE(SerialPortMap().SetDevice("COM1", "/nonexistent/COM1"));
    // Names sort as text, so COM10 comes before COM2, and system names appear in capitals.
    EXPECT_EQ(status.GetPortList(), "COM1,COM10,COM2,TTYS0,TTYUSB0");
    // One detail line for each of the five ports.
    EXPECT_EQ(source.details.size(), 5u);
}

TEST_F(PortStatusTest, InUseTestTellsFreeFromTakenPorts)
{
    sim::TSimNetwork freePort, takenPort;
    ASSERT_TRUE(SerialPortMap().SetDevice("COM1", freePort.SlavePath()));
    ASSERT_TRUE(SerialPortMap().SetDevice("COM2", takenPort.SlavePath()));
    ASSERT_TRUE(SerialPortMap().SetDevice("COM3", "/nonexistent/device"));
    // The rows stand in the opposite order to the expected list, which follows the port names and
    // not the table.
    source.rows = {{"COM2", "19200", "", "", "Reserved to SCADA"}, {"COM1", "", "", "55556", ""}};
    test::ExclusiveHolderProcess other(takenPort.SlavePath());
    // Until the other process has the device, COM2 would count as free and the checks below would
    // mean nothing.
    ASSERT_TRUE(other.Holding());

    EXPECT_FALSE(status.IsPortInUse("COM1"));
    EXPECT_TRUE(status.IsPortInUse("COM2"));
    EXPECT_TRUE(status.IsPortInUse("COM3"));   // cannot be opened
    EXPECT_TRUE(status.IsPortInUse("COM4"));   // no such port
    // A port whose device is not there is not said to be in use by another program.
    EXPECT_EQ(status.GetPortStatusList(false),
              "COM1,Available,9600,8N1,55556,\"\"\r\n"
              "COM2,InUse,19200,8N1,0,\"Reserved to SCADA\"\r\n"
              "COM3,NoDevice,9600,8N1,0,\"\"\r\n");
    // The quick form and in-use testing off never touch the devices.
    EXPECT_EQ(status.GetPortStatusText("COM2", true), "unknown,19200,8N1,0,\"Reserved to SCADA\"");
    source.inUseTesting = false;
    EXPECT_EQ(status.GetPortStatusText("COM1", false), "unknown,9600,8N1,55556,\"\"");
}

TEST_F(PortStatusTest, HeldPortShowsTheHoldersStatusAndSettings)
{
    sim::TSimNetwork net;
    ASSERT_TRUE(SerialPortMap().SetDevice("COM1", net.SlavePath()));
    source.rows = {{"COM1", "9600", "8N1", "55556", ""}};
    TCommPortHolderRef holder("COM1", 2);
    {
        const auto lock = holder.Lock();
        // Differs from the table in speed and stop bits, so the text below tells whether the
        // settings come from the open port or from the row.
        ASSERT_EQ(holder->GetPort()->Open("device=serialport:COM1;baud=19200;data=8;parity=n;stop=2;"), 0);
    }
    EXPECT_EQ(status.GetPortStatusText("COM1", false), "Open,19200,8N2,55556,\"\"");
    holder.Reset();
    // The quick form can still give the holder's status, as that needs no look at the device.
    EXPECT_EQ(status.GetPortStatusText("COM1", true), "Open_x0,19200,8N2,55556,\"\"");
    // The countdown starts at 2: the first sweep lowers it and returns false, so the second runs
    // and closes the port.
    EXPECT_TRUE(SweepCommPortHolders(2) || SweepCommPortHolders(2));
    // With the holder gone the device is tested again, and the settings fall back from 19200,8N2
    // to those of the table.
    EXPECT_EQ(status.GetPortStatusText("COM1", false), "Available,9600,8N1,55556,\"\"");
}

}  // namespace
}  // namespace wyx
