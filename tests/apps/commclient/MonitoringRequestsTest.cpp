// What the monitoring program asks of modems, through the real wyxserial: link measurements,
// anycast requests and combined diagnostics, and two networks served side by side on two
// pseudo-terminals, one of them also on a raw TCP port.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ModemTimeouts.h"
#include "SimNetwork.h"
#include "SimServer.h"
#include "operations/WYXOperations.h"
#include "protocol/WYXPacket.h"

namespace wyx {
namespace {

// Checks the answers that TWYXCommModule brings back from two simulated networks behind one
// server. The fixture constructor fills both networks and then starts the server with COM1 and
// COM2 mapped to them. A test gets a configured module from Module, opens it through a
// TWYXOperations object in the same scope and compares the decoded texts. The request logs of the
// networks show where a request really went.
constexpr uint16_t kNameId = 0x1301;  // 1.769

class MonitoringRequests : public ::testing::Test {
protected:
    MonitoringRequests()
    {
        for (sim::TSimNetwork* net : {&north_, &south_}) {
            // Both networks use the same addresses on purpose. Only the differing names at address
            // 12 tell which network gave an answer.
            net->AddModem(5);
            net->AddModem(12);
        }
        // The ID's text form is its top four bits, a point and the lower twelve: 0x1301 gives 1
        // and 0x301, which is 769.
        north_.SetValue(12, kNameId, "North 12");
        south_.SetValue(12, kNameId, "South 12");
        north_.SetLink(5, 12, -75);
        north_.SetAnycastResponder(12);
        // The signal-to-noise ratio is not passed in. The decoded text derives it: -70 minus -101
        // gives 31 dB, and the raw 125 reads as 12.5 V.
        north_.SetValue(5, kIdRadioStatus, sim::SimCombinedDiagnostics(-70, -101, 125, 35, 500));
        // Started last, when both networks already hold their values. The flag after the path asks
        // for a raw TCP port, which COM2 alone gets.
        server_ = std::make_unique<sim::TSimServer>(
            std::string(WYX_PROGRAM_DIR) + "/wyxserial",
            std::vector<sim::TSimServedPort>{{"COM1", north_.SlavePath(), false}, {"COM2", south_.SlavePath(), true}},
            "Timeout=" + std::to_string(sim::kModemAnswerMs) + "\r\n");
    }

    std::unique_ptr<TWYXCommModule> Module(const std::string& port, TdCommCommandMode mode)
    {
        auto m = std::make_unique<TWYXCommModule>();
        m->ConnectionStyle = csRemoteServer;
        m->Address = "127.0.0.1";
        m->IPPort = server_->CommandPort();
        m->SerialPort = port;
        m->Timeout = sim::kServerAnswerMs;
        m->CommandMode = mode;
        return m;
    }

    // Declared before server_, so the server is destroyed while both pseudo-terminals still exist.
    sim::TSimNetwork north_, south_;
    std::unique_ptr<sim::TSimServer> server_;
};

TEST_F(MonitoringRequests, LinkMeasurementAndDiagnosticsInBothModes)
{
    for (TdCommCommandMode mode : {ccmRaw, ccmText}) {
        SCOPED_TRACE(mode);
        auto comm = Module("COM1", mode);
        TWYXOperations ops(comm.get());
        // The value written is the address of the far end. The answer is the measured level and
        // not an echo of the 12.
        EXPECT_EQ(comm->SetValue(5, kIdSetAnswer, "12"), "-75 dBm, From 12");
        EXPECT_EQ(comm->GetValue(5, kIdRadioStatus),
                  "RSSI=-70 dBm, Noise=-101 dBm, SNR=31 dB, Voltage=12.5 V, Temp=35 C, TX Power=500 mW");
        EXPECT_THROW(comm->SetValue(5, kIdSetAnswer, "1"), Exception);  // no such link
    }
}

TEST_F(MonitoringRequests, AnycastAnswerCarriesTheRespondersAddress)
{
    auto comm = Module("COM1", ccmRaw);
    TWYXOperations ops(comm.get());
    // The pair holds the address that answered and its value. The request itself went out to the
    // anycast address, as the log confirms below.
    EXPECT_EQ(comm->GetValueWithSource(kWyxAnycastAddress, kNameId), TWYXSourcedValue(12, "North 12"));
    const auto requests = north_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().dAddr, kWyxAnycastAddress);
}

TEST_F(MonitoringRequests, TwoNetworksOnTwoPortsAndARawPort)
{
    {
        // The inner block ends the operations object and the module before the next connection is
        // made.
        auto comm = Module("COM2", ccmRaw);
        TWYXOperations ops(comm.get());
        EXPECT_EQ(comm->GetValue(12, kNameId), "South 12");
    }
    {
        auto comm = Module("COM1", ccmText);
        TWYXOperations ops(comm.get());
        EXPECT_EQ(comm->GetValue(12, kNameId), "North 12");
    }
    // The raw TCP port of COM2 carries packets without any command.
    TWYXCommModule direct;
    direct.ConnectionStyle = csRawPort;
    direct.Address = "127.0.0.1";
    direct.IPPort = server_->RawPort("COM2");
    direct.Timeout = sim::kServerAnswerMs;
    ASSERT_NE(direct.IPPort, 0);
    TWYXOperations ops(&direct);
    EXPECT_EQ(direct.GetValue(12, kNameId), "South 12");
    // One read went to COM1. COM2 got two, one through the command port and one through its raw
    // port.
    EXPECT_EQ(north_.RequestCount(), 1u);
    EXPECT_EQ(south_.RequestCount(), 2u);
}

TEST_F(MonitoringRequests, PortOpenedByItsNameAlone)
{
    auto comm = Module("COM1", ccmRaw);
    comm->SerialBPS = "not a rate";  // would make the open fail if it were sent
    EXPECT_TRUE(comm->GetOpenWithSettings());
    comm->SetOpenWithSettings(false);
    TWYXOperations ops(comm.get());
    EXPECT_EQ(comm->GetValue(12, kNameId), "North 12");
    bool sawOpen = false;
    for (const std::string& line : comm->TrafficLog)
        if (line.find("Sending text: open ") != std::string::npos) {
            sawOpen = true;
            EXPECT_NE(line.find("Sending text: open COM1\r\n"), std::string::npos) << line;
        }
    // Without this check the loop above would also pass when no open command had been logged.
    EXPECT_TRUE(sawOpen);
}

}  // namespace
}  // namespace wyx
