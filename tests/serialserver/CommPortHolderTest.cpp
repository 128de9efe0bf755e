// Port holders on pseudo-terminals served by the simulated modem network: shared use, status
// texts, keep-open, settings fall-back, vanished devices and names that are no ports.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PortTestSupport.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "foundation/DebugLog.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXPacket.h"
#include "serialserver/CommPortHolder.h"
#include "serialserver/PortStatus.h"
#include "serialserver/SerialDevice.h"
#include "serialserver/SerialPortMap.h"

namespace wyx {
namespace {

using namespace std::chrono_literals;
using sim::BuildRequest;

// The option text a session's multiplexer opens a port with.
std::string PortText(const std::string& port, const std::string& baud = "9600", const std::string& parity = "n")
{
    // One test compares GetDeviceText with this text character by character, so the order of the
    // fields and the closing semicolons matter, not just the values.
    return "device=serialport:" + port + ";baud=" + baud + ";data=8;parity=" + parity +
           ";stop=1;octs=disabled;odsr=disabled;idsr=disabled;dtr=enabled;rts=enabled;";
}

// Stands in for the settings table of TPortStatus: a test fills the public fields and the getters
// hand them out, the rows as a copy.
class StaticSource : public IPortStatusSource {
public:
    std::vector<TPortSettingsRow> GetPortSettingsRows() override { return rows; }
    bool GetInUseTesting() override { return inUseTesting; }
    std::vector<TPortSettingsRow> rows;
    bool inUseTesting = true;
};

// Gives each test a simulated network reachable as COM1, and checks afterwards that the
// process-wide list of holders is empty again.
class CommPortHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(net.MakeLink(link));
        // COM1 is mapped to the link and not to the pseudo-terminal itself, so a test can later
        // put another device behind the same name.
        ASSERT_TRUE(SerialPortMap().SetDevice("COM1", link));
        net.SetValue(1, kIdFirmware, "Master");
    }
    void TearDown() override
    {
        // The port map is shared by the whole process; an entry left here would show up in the
        // next test.
        SerialPortMap().ClearConfigured();
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        // References local to the test body are already destroyed when this runs, so a holder
        // still listed was kept by its count or its keep-open time.
        EXPECT_TRUE(CommPortHolders().empty()) << "a test left a holder behind";
    }

    // Opens the port under the holder lock, as a session does.
    int32_t OpenUnderLock(const TCommPortHolderRef& holder, const std::string& text)
    {
        // The lock lives until the function returns, so Open has finished before another session
        // can reach the port.
        const auto lock = holder.Lock();
        return holder->GetPort()->Open(text);
    }

    // Looks the holder up and copies its text under the list lock, since the pointer may be stale
    // once that lock is released. "(none)" means no holder exists, while "Closed" means there is
    // one whose port is not open.
    std::string StatusOf(const std::string& port)
    {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        const TCommPortHolder* holder = FindCommPortHolder(port);
        return holder ? holder->GetStatusText() : "(none)";
    }

    test::RecordingLog log;
    test::TempFolder temp;
    // Uses temp in its initializer, so it has to be declared after it.
    std::string link = temp.File("COM1");
    // Declared last and so destroyed first, while the folder that contains its link still exists.
    sim::TSimNetwork net;
};

TEST_F(CommPortHolderTest, ExchangesPacketsThroughAConfiguredName)
{
    // A keep-open time of 0 makes the holder go with its last reference, as the end of this test
    // checks.
    TCommPortHolderRef holder("COM1", 0);
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1")), 0);
    EXPECT_EQ(StatusOf("COM1"), "Open");
    {
        // Held for the whole exchange, so no other session can write between the request and its
        // reply.
        const auto lock = holder.Lock();
        TSerialPort& port = *holder->GetPort();
        EXPECT_EQ(port.GetPortName(), "COM1");
        EXPECT_EQ(port.GetSettingsText(), "9600,8N1");
        ASSERT_EQ(port.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 40, 0, 0})), 0);
        auto reply = test::ReadPacketFrom(port, 5s);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetCommand(), kWyxCmdValue);
        // The reply carries the request's number plus one: 40 went out, 41 comes back.
        EXPECT_EQ(reply->GetReqID(), 41);
        EXPECT_EQ(reply->GetParameter()->GetValueBytes(), "Master");
    }
    ASSERT_EQ(net.RequestCount(), 1u);
    EXPECT_EQ(net.Requests()[0].id, kIdFirmware);

    holder.Reset();  // the last user with no keep-open time: closed at once
    EXPECT_EQ(StatusOf("COM1"), "(none)");
    EXPECT_TRUE(log.Contains("Com Port COM1 Closed"));
    EXPECT_FALSE(IsDeviceInUse(link));
}

// The holders' trace lines are routine traffic: on standard error only when debug lines are asked
// for, as the comm module's.
TEST_F(CommPortHolderTest, TraceLinesGoToStandardErrorOnlyWhenAskedFor)
{
    // The switch outlives the test, so its old state is kept and put back at the end.
    const bool wasOn = TrafficDebugEnabled();
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        SetTrafficDebug(on);
        ::testing::internal::CaptureStderr();
        {
            TCommPortHolderRef first("COM1", 0);
            // A second reference to the same name is needed to get the Addref line; the inner
            // block then ends both, so the Release and destructor lines fall inside the capture.
            TCommPortHolderRef second("COM1", 0);
            ASSERT_EQ(OpenUnderLock(first, PortText("COM1")), 0);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        for (const char* line : {"TCommPortHolder( ) constructor", "TCommPortHolder::Addref( )",
                                 "TCommPortHolder::Release()", "~TCommPortHolder( )"})
            EXPECT_EQ(err.find(line) != std::string::npos, on) << line << "\n" << err;
    }
    SetTrafficDebug(wasOn);
}

TEST_F(CommPortHolderTest, SessionsShareOneHolderAndItsStatus)
{
    TCommPortHolderRef first("COM1", 0);
    TCommPortHolderRef second("COM1", 0);
    TCommPortHolderRef otherCase("com1", 0);  // names compare exactly
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(first.Get(), otherCase.Get());
    ASSERT_EQ(OpenUnderLock(first, PortText("COM1", "19200")), 0);
    // Two references to one holder are counted, although just one of them opened the port.
    EXPECT_EQ(StatusOf("COM1"), "Open_x2");
    EXPECT_EQ(StatusOf("com1"), "Closed");
    // The device is taken: the second holder of the same device cannot open it.
    EXPECT_NE(OpenUnderLock(otherCase, PortText("com1")), 0);
    EXPECT_TRUE(IsDeviceInUse(link));

    StaticSource source;
    // The row differs from the open port on purpose: the status must show the live 19200,8N1, and
    // take only 55561 and the description from the table.
    source.rows = {{"COM1", "9600", "8e1", "55561", "Bench modem"}};
    TPortStatus status(SerialPortMap(), source);
    EXPECT_EQ(status.GetPortStatusText("COM1", false), "Open_x2,19200,8N1,55561,\"Bench modem\"");

    otherCase.Reset();
    second.Reset();
    // With a single user the status has no count behind it.
    EXPECT_EQ(StatusOf("COM1"), "Open");
    first.Reset();
    EXPECT_EQ(StatusOf("COM1"), "(none)");
}

TEST_F(CommPortHolderTest, ReferencesCountOnceWhenMovedAndReleaseWhenReplaced)
{
    // Returns the count read under the list lock, or -1 if no holder has that name, so a freed
    // holder can be told from one with no users.
    auto references = [](const char* name) {
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        const TCommPortHolder* holder = FindCommPortHolder(name);
        return holder ? holder->GetReferences() : -1;
    };
    // COM7 and COM8 have no device behind them. That is enough here, as a holder can exist and be
    // counted without its port being opened.
    TCommPortHolderRef first("COM7", 0);
    TCommPortHolderRef moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(references("COM7"), 1);
    TCommPortHolderRef other("COM8", 0);
    other = std::move(moved);  // drops COM8's only reference: that holder goes at once
    EXPECT_EQ(references("COM8"), -1);
    EXPECT_EQ(references("COM7"), 1);
    {
        // A new reference by name joins the holder that was moved twice, which shows that the
        // moves left the list entry alone; the block's end takes the count back to 1.
        TCommPortHolderRef second("COM7", 0);
        EXPECT_EQ(second.Get(), other.Get());
        EXPECT_EQ(references("COM7"), 2);
    }
    EXPECT_EQ(references("COM7"), 1);
    other.Reset();
    other.Reset();  // an empty reference releases nothing
    EXPECT_EQ(references("COM7"), -1);
}

TEST_F(CommPortHolderTest, KeepOpenCountdownClosesAnUnusedPort)
{
    TCommPortHolderRef holder("COM1", 3);
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1")), 0);
    // Remembered to compare addresses later: the same pointer means the holder was kept, not made
    // anew.
    const TCommPortHolder* const kept = holder.Get();
    holder.Reset();
    // The x0 marks a port that is open without users, waiting for its countdown to run out.
    EXPECT_EQ(StatusOf("COM1"), "Open_x0");
    EXPECT_TRUE(IsDeviceInUse(link));

    // A new session within the time finds the open port and uses it without reopening.
    TCommPortHolderRef again("COM1", 3);
    EXPECT_EQ(again.Get(), kept);
    EXPECT_TRUE(again->GetPort()->IsOpen());
    EXPECT_FALSE(SweepCommPortHolders(5));  // in use: the countdown starts again from 5
    {
        // The sweep changes the countdown under the list lock, so it is read under the same lock.
        std::lock_guard<std::mutex> guard(CommPortHoldersLock());
        EXPECT_EQ(again->GetKeepOpenCountdown(), 5);
    }
    again.Reset();

    // The countdown stands at 5 when the last user leaves. Four sweeps bring it down to 1 with the
    // port still open, and the fifth, after the loop, closes it.
    for (int tick = 1; tick < 5; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_FALSE(SweepCommPortHolders(5));
        EXPECT_EQ(StatusOf("COM1"), "Open_x0");
    }
    EXPECT_FALSE(log.Contains("Com Port COM1 Closed"));
    EXPECT_TRUE(SweepCommPortHolders(5));
    EXPECT_EQ(StatusOf("COM1"), "(none)");
    EXPECT_TRUE(log.Contains("Com Port COM1 Closed"));
    EXPECT_FALSE(IsDeviceInUse(link));
}

TEST_F(CommPortHolderTest, SweepClosesOneHolderPerTickAndAFailedOpenLeavesNone)
{
    sim::TSimNetwork second;
    ASSERT_TRUE(SerialPortMap().SetDevice("COM8", second.SlavePath()));
    // Both ports get a countdown of 1, so both are due at the very first sweep.
    TCommPortHolderRef a("COM1", 1);
    TCommPortHolderRef b("COM8", 1);
    ASSERT_EQ(OpenUnderLock(a, PortText("COM1")), 0);
    ASSERT_EQ(OpenUnderLock(b, PortText("COM8")), 0);
    a.Reset();
    b.Reset();
    EXPECT_EQ(StatusOf("COM1"), "Open_x0");
    // One call closes one port and returns true; the other stays open until the next call even
    // though its time is up as well.
    EXPECT_TRUE(SweepCommPortHolders(1));
    EXPECT_EQ(StatusOf("COM1"), "(none)");
    EXPECT_EQ(StatusOf("COM8"), "Open_x0");
    EXPECT_TRUE(SweepCommPortHolders(1));
    EXPECT_EQ(StatusOf("COM8"), "(none)");

    // A port that never opened has nothing to keep open: its holder goes with its last user.
    TCommPortHolderRef never("COM7", 15);
    EXPECT_EQ(StatusOf("COM7"), "Closed");
    never.Reset();
    EXPECT_EQ(StatusOf("COM7"), "(none)");
}

TEST_F(CommPortHolderTest, RefusedSettingsFallBackToTheLastWorkingOnes)
{
    TCommPortHolderRef holder("COM1", 0);
    // Never opened: the fall-back is the constructor's 9600,8N1.
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1", "9600", "x")), 0);
    // This spelling, with blanks and without the flow control fields, shows that the constructor's
    // own text was used and not the one passed in.
    EXPECT_EQ(holder->GetPort()->GetDeviceText(), "device=serialport:COM1; baud=9600; parity=n; data=8; stop=1;");
    holder->GetPort()->Close();

    // A successful open replaces the fall-back: from here on 19200,8N1 is what a refused open
    // returns to.
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1", "19200")), 0);
    EXPECT_EQ(holder->GetPort()->GetSettingsText(), "19200,8N1");
    EXPECT_EQ(holder->GetPort()->OpenFailure(), TDevOpenFailure::None);
    holder->GetPort()->Close();
    // A pseudo-terminal keeps no parity: the device refuses, the port opens as it was before, and
    // says that it did not take the settings.
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1", "38400", "e")), 0);
    EXPECT_EQ(holder->GetPort()->GetDeviceText(), PortText("COM1", "19200"));
    EXPECT_EQ(holder->GetPort()->OpenFailure(), TDevOpenFailure::SettingsRefused);
    holder.Reset();
}

TEST_F(CommPortHolderTest, ReadTakesWhatHasArrived)
{
    TCommPortHolderRef holder("COM1", 0);
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1")), 0);
    TSerialPort& port = *holder->GetPort();

    net.Send("ab");
    ASSERT_EQ(port.WaitForData(5s), 0);
    std::string got = port.Read(3);
    // The two bytes may arrive separately, and Read returns what is there instead of waiting for
    // the three it may take.
    while (got.size() < 2 && port.WaitForData(5s) == 0)
        got += port.Read(3);
    EXPECT_EQ(got, "ab");
    EXPECT_EQ(port.Read(0), "");

    std::string burst;
    // Multiplying by 7 runs through all 256 byte values, as 7 and 256 share no factor. Zero bytes
    // and control characters therefore have to pass the terminal unchanged.
    for (int i = 0; i < 1500; ++i)
        burst += static_cast<char>(i * 7);
    net.Send(burst);
    got.clear();
    while (got.size() < burst.size() && port.WaitForData(5s) == 0)
        got += port.Read(0);
    EXPECT_EQ(got, burst);
    holder.Reset();
}

TEST_F(CommPortHolderTest, VanishedDeviceEndsTheReadWithAnErrorAndCanBeReopened)
{
    TCommPortHolderRef holder("COM1", 0);
    ASSERT_EQ(OpenUnderLock(holder, PortText("COM1")), 0);
    TSerialPort& port = *holder->GetPort();
    // Without an answer the read below stays waiting, so it is the loss of the device that ends
    // it.
    net.SetSilent(true);
    ASSERT_EQ(port.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 60, 0, 0})), 0);
    // The request must have arrived before the device goes, or the write could fail instead of the
    // read.
    ASSERT_TRUE(net.WaitForRequests(1, 5s));

    std::thread unplug([&] {
        // Gives the main thread time to enter the read before the device disappears.
        std::this_thread::sleep_for(200ms);
        net.Vanish();
    });
    const auto started = std::chrono::steady_clock::now();
    int32_t code = 0;
    EXPECT_FALSE(test::ReadPacketFrom(port, 10s, &code));
    const auto waited = std::chrono::steady_clock::now() - started;
    unplug.join();
    EXPECT_EQ(code, kDevErrIo);
    EXPECT_LT(waited, 10s) << "the read waited for its whole time-out";
    EXPECT_TRUE(port.IsLineLost());
    EXPECT_EQ(port.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 62, 0, 0})), kDevErrIo);
    // Losing the line does not close the port: the holder keeps reporting it as open until
    // somebody closes it.
    EXPECT_EQ(StatusOf("COM1"), "Open");

    // The adapter comes back at the same place: close and reopen.
    sim::TSimNetwork back;
    back.SetValue(1, kIdFirmware, "Back again");
    // Puts the new device behind the same link, so the mapping of COM1 needs no change.
    ASSERT_TRUE(back.MakeLink(link));
    {
        const auto lock = holder.Lock();
        // The port still counts as open after the loss, so it is closed before it is opened anew;
        // the reopening also clears the lost-line mark.
        port.Close();
        ASSERT_EQ(port.Open(PortText("COM1")), 0);
        EXPECT_FALSE(port.IsLineLost());
        // Discards anything already waiting, so the next packet read is the reply to this request.
        port.Read(0);
        ASSERT_EQ(port.Write(BuildRequest({kWyxCmdGetVal, kIdFirmware, 64, 0, 0})), 0);
        auto reply = test::ReadPacketFrom(port, 5s);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->GetParameter()->GetValueBytes(), "Back again");
    }
    holder.Reset();
}

TEST_F(CommPortHolderTest, NamesThatAreNoPortsAreNeverOpened)
{
    // The slave path and the link lead to a device that does exist, so a refusal shows that names
    // are looked up in the port map and not opened as paths.
    const std::string names[] = {"COM99", net.SlavePath(), link, "../" + link, "COM1/../COM1"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TCommPortHolderRef holder(name, 0);
        EXPECT_EQ(OpenUnderLock(holder, PortText(name)), kDevErrOpen);
        EXPECT_FALSE(holder->GetPort()->IsOpen());
        // The refused name still has a holder while the reference lives, with a port that is
        // closed.
        EXPECT_EQ(StatusOf(name), "Closed");
        holder.Reset();
    }
    EXPECT_FALSE(IsDeviceInUse(link));  // nothing took the device
    EXPECT_FALSE(log.Contains("Com Port COM1 Closed"));
}

TEST_F(CommPortHolderTest, ManySessionsComeAndGoWhileTheWindowSweeps)
{
    std::atomic_bool done{false};
    StaticSource source;
    // With in-use testing off the status calls do not probe devices, which leaves the holder list
    // and its locks as the thing under load.
    source.inUseTesting = false;
    TPortStatus status(SerialPortMap(), source);
    // Plays the window: it sweeps and asks for the status without pause while the sessions create
    // and drop holders.
    std::thread window([&] {
        while (!done) {
            SweepCommPortHolders(1);
            status.GetPortStatusText("COM5", true);
        }
    });
    std::vector<std::thread> sessions;
    for (int t = 0; t < 6; ++t) {
        // Takes t by value, because the loop changes it while the threads run.
        sessions.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                // The lock goes before the reference: the last reference may free the holder.
                TCommPortHolderRef holder(t % 2 ? "COM5" : "COM6", (i % 3) ? 1 : 0);
                const auto lock = holder.Lock();
                holder->GetPort()->Read(0);
            }
        });
    }
    for (auto& s : sessions)
        s.join();
    // Set after the sessions have ended, so the sweeps compete with them to the last round.
    done = true;
    window.join();
    // Unused holders with time left go at the sweep's pace, one per tick.
    while (SweepCommPortHolders(1)) {
    }
}

}  // namespace
}  // namespace wyx
