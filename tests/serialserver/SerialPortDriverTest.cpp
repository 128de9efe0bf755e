// The serialport driver on pseudo-terminals: receive, send, settings, exclusive open, lost lines, close.

#include "PtyHelpers.h"
#include "serialserver/SerialDevice.h"
#include "serialserver/SerialLineSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace wyx {
namespace {

using test::Pty;
using test::Receiver;

// Each test may run alone or in any order, so each one initialises the layer; repeated calls are
// allowed.
class SerialPortDriverTest : public ::testing::Test {
protected:
    void SetUp() override { DevInit(); }
};

// Sends data through an open port in both directions and expects it unchanged, whatever the byte
// values.
TEST_F(SerialPortDriverTest, ReceivesAndSendsBinaryData)
{
    Pty pty;
    Receiver receiver;
    uint8_t handle = 0;
    ASSERT_EQ(DevOpen(&handle, pty.Options("baud=9600; parity=n; data=8; stop=1;"), Receiver::Callback, &receiver),
              kDevOk);

    // Every byte value, NUL included, and a burst larger than the receive queue.
    std::string expected;
    for (int i = 0; i < 256; ++i)
        expected.push_back(static_cast<char>(i));
    // Makes 150256 bytes in all, more than twice the 65000-byte receive buffer, so the driver has
    // to pass data on while more arrives.
    expected += test::RandomBytes(150000, 1);
    // Written from a second thread because the master fills up and WriteMaster then waits for the
    // driver to read.
    std::thread modem([&] { pty.WriteMaster(expected); });
    EXPECT_TRUE(receiver.WaitFor([&] { return receiver.data.size() >= expected.size(); }));
    modem.join();
    {
        std::lock_guard<std::mutex> guard(receiver.lock);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not 150 kB of binary
        // data.
        EXPECT_TRUE(receiver.data == expected) << "received " << receiver.data.size() << " bytes";
        EXPECT_EQ(receiver.masks.front(), kDevMaskRxChar);
    }

    // The length is given because the second byte is NUL, where a plain string literal would end.
    // CR, LF and 0xFF would show any conversion on the line.
    const std::string packet = std::string("\x02\x00\x10wyx\r\n\xFF", 9);
    ASSERT_EQ(DevWrite(handle, packet.data(), static_cast<uint16_t>(packet.size())), kDevOk);
    EXPECT_TRUE(pty.ReadMaster(packet.size()) == packet);
    EXPECT_EQ(DevClose(handle), kDevOk);
}

// In byte mode each byte comes inside its own event, and the receiver makes no DevRead call. With
// a receive buffer of 7 bytes, the 1000 bytes pass through it many times over.
TEST_F(SerialPortDriverTest, ByteModeHandsOverEveryByte)
{
    Pty pty;
    Receiver receiver;
    uint8_t handle = 0;
    const std::string options = "access=r;read unit=byte;rx buffer=7;device=serialport:" + pty.Path() + ";";
    ASSERT_EQ(DevOpen(&handle, options, Receiver::Callback, &receiver), kDevOk);
    const std::string expected = test::RandomBytes(1000, 2);
    pty.WriteMaster(expected);
    EXPECT_TRUE(receiver.WaitFor([&] { return receiver.data.size() >= expected.size(); }));
    EXPECT_TRUE(receiver.data == expected);
    EXPECT_EQ(DevClose(handle), kDevOk);
}

// Without a callback the caller fetches the data itself: a non-blocking read returns at once, a
// blocking one waits for data.
TEST_F(SerialPortDriverTest, ReadsWithoutCallback)
{
    Pty pty;
    uint8_t handle = 0;
    const std::string base = "access=rw;callback=disabled;read unit=block;write func=blocking;device=serialport:" + pty.Path() + ";";
    ASSERT_EQ(DevOpen(&handle, base + "read func=non-blocking;", nullptr, nullptr), kDevOk);
    char buffer[64];
    // Starts at a value that is not 0, so the check shows that an empty read does write the count.
    uint16_t count = 99;
    EXPECT_EQ(DevRead(handle, buffer, sizeof buffer, &count), kDevOk);  // nothing there: at once, 0 bytes
    EXPECT_EQ(count, 0);
    pty.WriteMaster("abc");
    std::string got;
    // The bytes may arrive in pieces and later than the write, so it polls up to 1000 times with 5
    // ms pauses, about five seconds.
    for (int i = 0; i < 1000 && got.size() < 3; ++i) {
        ASSERT_EQ(DevRead(handle, buffer, sizeof buffer, &count), kDevOk);
        got.append(buffer, count);
        if (count == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(got, "abc");
    // The port must be closed before it is opened in the other mode, since an open is exclusive.
    ASSERT_EQ(DevClose(handle), kDevOk);

    // A blocking read without callback waits for the first byte.
    ASSERT_EQ(DevOpen(&handle, base + "read func=blocking;", nullptr, nullptr), kDevOk);
    // The byte comes from another thread, because this one may already be waiting inside DevRead.
    std::thread modem([&] { pty.WriteMaster("Z"); });
    ASSERT_EQ(DevRead(handle, buffer, sizeof buffer, &count), kDevOk);
    modem.join();
    EXPECT_EQ(std::string(buffer, count), "Z");
    EXPECT_EQ(DevClose(handle), kDevOk);
}

// Non-blocking writes go into a ring and are sent later. The test checks order and completeness,
// and that the events account for each byte sent.
TEST_F(SerialPortDriverTest, TransmitRingCarriesAStreamInOrder)
{
    Pty pty;
    Receiver receiver;
    uint8_t handle = 0;
    const std::string options = "access=w;write func=non-blocking;callback=enabled;tx buffer=64;device=serialport:" +
                                pty.Path() + ";";
    ASSERT_EQ(DevOpen(&handle, options, Receiver::Callback, &receiver), kDevOk);

    std::string tooLong(65, 'x');
    // One byte more than the ring holds can never fit, so it is refused even while the ring is
    // empty.
    EXPECT_EQ(DevWrite(handle, tooLong.data(), 65), kDevErrNoRoom);

    // Pieces of 20 bytes into a 64-byte ring wrap past its end; a full ring refuses a piece whole.
    const std::string expected = test::RandomBytes(20000, 3);
    std::string got;
    // Reading alongside the writes keeps the ring draining; got may be looked at only after the
    // join.
    std::thread modem([&] { got = pty.ReadMaster(expected.size()); });
    size_t sent = 0;
    int refusals = 0;
    while (sent < expected.size()) {
        // Three pieces take 60 of the 64 bytes. A fourth needs 80 and is refused until there is
        // room; if it then starts at position 60, 4 bytes go at the end and 16 at the beginning.
        // After a refusal sent stays where it was and the same piece is offered again.
        const int32_t code = DevWrite(handle, expected.data() + sent, 20);
        ASSERT_TRUE(code == kDevOk || code == kDevErrNoRoom) << code;
        if (code == kDevOk) {
            sent += 20;
        } else {
            ++refusals;
            std::this_thread::yield();
        }
    }
    modem.join();
    EXPECT_TRUE(got == expected) << "got " << got.size() << " bytes";
    EXPECT_TRUE(receiver.WaitFor([&] { return !receiver.written.empty(); }));
    uint32_t total = 0;
    // The low 16 bits of an event hold a byte count, and one event may cover several writes, so
    // the sum is checked and not the number of events. The condition runs again at each wake-up,
    // hence the reset of total.
    EXPECT_TRUE(receiver.WaitFor([&] {
        total = 0;
        for (uint32_t w : receiver.written)
            total += w & 0xFFFF;
        return total == expected.size();
    })) << total;
    EXPECT_EQ(DevClose(handle), kDevOk);
}

// Opens a port with each text and reads the attributes back through the slave descriptor the test
// itself holds.
TEST_F(SerialPortDriverTest, LineSettingsReachTheTerminal)
{
    struct Case {
        const char* settings;
        speed_t speed;
        tcflag_t set;
        tcflag_t clear;
    };
    const Case cases[] = {
        {"baud=9600; parity=n; data=8; stop=1;", B9600, CS8, PARENB | CSTOPB | CRTSCTS},
        {"baud=115200;stop=2;", B115200, CSTOPB, 0},
        {"baud=57600;octs=enabled;rts=enabled;dtr=enabled;", B57600, CRTSCTS, 0},
        {"octs=disabled;odsr=disabled;idsr=disabled;dtr=enabled;rts=enabled;", B9600, 0, CRTSCTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // A new terminal per case, so no setting is left over from the case before.
        Pty pty;
        // Start from a cooked terminal so that raw mode is seen to be set.
        termios before{};
        tcgetattr(pty.Slave(), &before);
        before.c_lflag |= ICANON | ECHO;
        before.c_oflag |= OPOST;
        // Gives a known starting speed; the last case names no baud and expects 9600.
        cfsetspeed(&before, B9600);
        tcsetattr(pty.Slave(), TCSANOW, &before);

        uint8_t handle = 0;
        ASSERT_EQ(DevOpen(&handle, pty.Options(c.settings), nullptr, nullptr), kDevOk);
        termios t{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & (c.set | c.clear), c.set);
        EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_FALSE(t.c_oflag & OPOST);
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_EQ(DevClose(handle), kDevOk);
    }

    Pty pty;
    uint8_t handle = 0;
    ASSERT_EQ(DevOpen(&handle, pty.Options("baud=250000;"), nullptr, nullptr), kDevOk);
    EXPECT_EQ(SerialGetSpeed(pty.Slave()), 250000u);
    EXPECT_EQ(DevClose(handle), kDevOk);
}

// Mistakes in the driver's own part of the text all end in kDevErrOpen, whereas bad options of the
// layer above give kDevErrOptions.
TEST_F(SerialPortDriverTest, RefusedOptionsFailTheOpen)
{
    Pty pty;
    // The process number keeps test programs that run side by side from using the same file.
    const std::string regular = ::testing::TempDir() + "serial-not-a-tty-" + std::to_string(getpid());
    std::FILE* f = std::fopen(regular.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    const std::string flags = test::kServerFlags;
    const std::string device = "device=serialport:" + pty.Path() + ";";
    // The layer's flags are valid in each case, so only the driver can refuse. The device values
    // cover an empty name, a missing colon, a bare port name, a path that does not start at the
    // root, a missing device and an ordinary file.
    const std::string cases[] = {
        // Settings that do not convert or do not agree.
        device + "parity=x;", device + "stop=1.0;", device + "data=9;", device + "baud=9600;baud=19200;",
        // Settings with no meaning here.
        device + "odsr=enabled;", device + "idsr=enabled;", device + "dtr=handshake;", device + "rts=toggle;",
        device + "xon lim=100;", device + "data=4;", device + "stop=1.5;", device + "baud=0;",
        // Device values that name no terminal.
        "device=serialport:;", "device=serialport" + pty.Path() + ";", "device=serialport:COM1;",
        "device=serialport:../" + pty.Path() + ";", "device=serialport:/dev/does-not-exist;",
        "device=serialport:" + regular + ";",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        uint8_t handle = 0;
        EXPECT_EQ(DevOpen(&handle, flags + c, nullptr, nullptr), kDevErrOpen);
    }
    std::remove(regular.c_str());

    // Nothing was left behind: the port opens with good settings.
    uint8_t handle = 0;
    // Would fail if one of the refused opens still held the terminal, and shows again that
    // repeating the same value is accepted.
    ASSERT_EQ(DevOpen(&handle, flags + device + "baud=9600;baud=9600;", nullptr, nullptr), kDevOk);
    EXPECT_EQ(DevClose(handle), kDevOk);
}

TEST_F(SerialPortDriverTest, SettingTheDeviceDoesNotKeepFailsTheOpen)
{
    // Pseudo-terminals force eight data bits without parity; a real port that cannot do what is
    // asked must not open as if it could.
    Pty probe;
    termios t{};
    tcgetattr(probe.Slave(), &t);
    t.c_cflag |= PARENB;
    tcsetattr(probe.Slave(), TCSANOW, &t);
    // tcsetattr reports success when any of the changes could be made, so only reading back tells
    // whether parity was kept.
    tcgetattr(probe.Slave(), &t);
    if (t.c_cflag & PARENB)
        GTEST_SKIP() << "this kernel keeps parity on pseudo-terminals";

    Pty pty;
    uint8_t handle = 0;
    // The driver has to notice the difference itself, since the system call gives no error for it.
    EXPECT_EQ(DevOpen(&handle, pty.Options("parity=e;"), nullptr, nullptr), kDevErrOpen);
    EXPECT_EQ(DevOpen(&handle, pty.Options("data=7;"), nullptr, nullptr), kDevErrOpen);
    ASSERT_EQ(DevOpen(&handle, pty.Options("parity=n;data=8;"), nullptr, nullptr), kDevOk);
    EXPECT_EQ(DevClose(handle), kDevOk);
}

TEST_F(SerialPortDriverTest, OpenIsExclusive)
{
    Pty pty;
    uint8_t first = 0;
    ASSERT_EQ(DevOpen(&first, pty.Options(), nullptr, nullptr), kDevOk);
    uint8_t second = 0;
    // Even the process that already has the port open gets no second handle to it.
    EXPECT_EQ(DevOpen(&second, pty.Options(), nullptr, nullptr), kDevErrOpen);

    // Another process is kept out as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint8_t handle = 0;
        // The child inherits the initialised layer, so its open gets as far as the device. It
        // leaves through _exit to skip the test framework's exit handlers, and its status is the
        // only result the parent sees.
        _exit(DevOpen(&handle, pty.Options(), nullptr, nullptr) == kDevErrOpen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(DevClose(first), kDevOk);
    // Shows that the close gave up the claim on the device along with the handle.
    ASSERT_EQ(DevOpen(&second, pty.Options(), nullptr, nullptr), kDevOk);
    EXPECT_EQ(DevClose(second), kDevOk);
}

// An open that fails says why: a device that is not there, one another opener holds, a file that is
// no terminal, settings the device does not keep. A good open clears the reason.
TEST_F(SerialPortDriverTest, FailedOpenSaysWhy)
{
    Pty pty;
    uint8_t first = 0;
    ASSERT_EQ(DevOpen(&first, pty.Options(), nullptr, nullptr), kDevOk);
    EXPECT_EQ(DevLastOpenFailure(), TDevOpenFailure::None);
    const std::string flags = test::kServerFlags;
    const std::string notTerminal = ::testing::TempDir() + "/not-a-terminal";
    std::ofstream(notTerminal) << "x";
    // The open returns the same code for each of these, so the reason can be told only from
    // DevLastOpenFailure. The second case is busy because first stays open during the loop.
    const struct {
        std::string options;
        TDevOpenFailure failure;
    } cases[] = {
        {flags + "device=serialport:/nonexistent/ttyX;", TDevOpenFailure::NoDevice},
        {pty.Options(), TDevOpenFailure::Busy},
        {flags + "device=serialport:" + notTerminal + ";", TDevOpenFailure::NotSerial},
        {flags + "device=serialport:ttyS0;", TDevOpenFailure::Other},  // never a path of the working folder
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        uint8_t handle = 0;
        EXPECT_EQ(DevOpen(&handle, c.options, nullptr, nullptr), kDevErrOpen);
        EXPECT_EQ(DevLastOpenFailure(), c.failure);
    }
    // Has to be closed before the next open, which would otherwise fail as busy and not reach the
    // settings.
    ASSERT_EQ(DevClose(first), kDevOk);
    uint8_t handle = 0;
    EXPECT_EQ(DevOpen(&handle, pty.Options("stop=3;"), nullptr, nullptr), kDevErrOpen);
    EXPECT_EQ(DevLastOpenFailure(), TDevOpenFailure::SettingsRefused);
    ASSERT_EQ(DevOpen(&handle, pty.Options(), nullptr, nullptr), kDevOk);
    // The failure just before left SettingsRefused, so None here proves that a good open resets
    // it.
    EXPECT_EQ(DevLastOpenFailure(), TDevOpenFailure::None);
    EXPECT_EQ(DevClose(handle), kDevOk);
    std::remove(notTerminal.c_str());
}

// Removes the terminal under an open port and follows the driver from the event through reads and
// writes to the close, once for each way of writing.
TEST_F(SerialPortDriverTest, VanishedPortEndsWithAnError)
{
    struct Case {
        const char* name;
        const char* flags;
    };
    const Case cases[] = {
        {"blocking writes", test::kServerFlags},
        {"transmit ring", "access=rw;callback=enabled;read unit=block;read func=non-blocking;"
                          "write func=non-blocking;tx buffer=256;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pty = std::make_unique<Pty>();
        Receiver receiver;
        uint8_t handle = 0;
        const std::string options = std::string(c.flags) + "device=serialport:" + pty->Path() + ";";
        ASSERT_EQ(DevOpen(&handle, options, Receiver::Callback, &receiver), kDevOk);
        pty->WriteMaster("last words");
        // The data must be in before the master is closed, so that the hang-up cannot overtake it.
        ASSERT_TRUE(receiver.WaitFor([&] { return receiver.data.size() >= 10; }));

        // Closing the master hangs up the slave side, much like an adapter being pulled out.
        pty->CloseMaster();
        ASSERT_TRUE(receiver.WaitFor([&] { return receiver.lineLost; })) << "no line-lost event";
        // Comes from the read the callback makes on the line-lost event.
        EXPECT_EQ(receiver.lastReadCode, kDevErrIo);
        EXPECT_EQ(receiver.data, "last words");

        char buffer[16];
        uint16_t count = 0;
        // The handle outlives the line: reads and writes give kDevErrIo and not kDevErrHandle, and
        // it still has to be closed to become free.
        EXPECT_EQ(DevRead(handle, buffer, sizeof buffer, &count), kDevErrIo);
        EXPECT_EQ(DevWrite(handle, "ping", 4), kDevErrIo);
        EXPECT_EQ(DevClose(handle), kDevOk);

        // A port that comes back opens again.
        pty = std::make_unique<Pty>();
        // The new terminal may have another path, so the options are put together again.
        ASSERT_EQ(DevOpen(&handle, std::string(c.flags) + "device=serialport:" + pty->Path() + ";",
                          Receiver::Callback, &receiver), kDevOk);
        EXPECT_EQ(DevClose(handle), kDevOk);
    }
}

// Fills the line from a second thread until its write is stuck, then closes the port and expects
// that write to return.
TEST_F(SerialPortDriverTest, CloseEndsABlockedWrite)
{
    Pty pty;
    uint8_t handle = 0;
    ASSERT_EQ(DevOpen(&handle, pty.Options(), nullptr, nullptr), kDevOk);
    // Nobody reads the master, so the line fills up and the write waits for room.
    const std::string chunk(60000, 'w');
    // Set before each write, so it counts attempts, including the one that gets stuck.
    std::atomic<int> chunks{0};
    std::atomic<pid_t> writerTid{0};
    std::atomic<int32_t> lastCode{kDevOk};
    std::thread writer([&] {
        // The kernel's thread number is needed to find this thread under /proc.
        writerTid = gettid();
        for (int i = 0; i < 200; ++i) {
            chunks = i + 1;
            const int32_t code = DevWrite(handle, chunk.data(), static_cast<uint16_t>(chunk.size()));
            if (code != kDevOk) {
                lastCode = code;
                return;
            }
        }
    });
    // Twelve megabytes fit into no terminal: the writer ends up waiting in poll for room.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool waiting = false;
    while (!waiting && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
        if (chunks < 1 || writerTid == 0)
            continue;
        // On Linux wchan names the kernel function a thread sleeps in. A name with "poll" in it
        // shows that the write really is waiting, so the close does not come too early; a fixed
        // pause could not tell.
        std::ifstream wchan("/proc/self/task/" + std::to_string(writerTid) + "/wchan");
        std::string where;
        wchan >> where;
        waiting = where.find("poll") != std::string::npos;
    }
    EXPECT_TRUE(waiting) << "the writer never waited";
    // Must come before the join: only the close ends the waiting write.
    EXPECT_EQ(DevClose(handle), kDevOk);
    writer.join();
    // The interrupted write reports the handle as gone, not a fault of the line.
    EXPECT_EQ(lastCode, kDevErrHandle);
    // All 200 chunks would mean that the line took everything and the close interrupted nothing.
    EXPECT_LT(chunks, 200);
}

TEST_F(SerialPortDriverTest, CloseWhileDataFlows)
{
    // Open and close under traffic: the reader thread is inside its callback at some of the closes.
    Pty pty;
    std::atomic<bool> running{true};
    std::thread modem([&] {
        const std::string burst = test::RandomBytes(512, 4);
        while (running) {
            // Writes directly and drops what does not fit. WriteMaster would wait for room and
            // report a failure if nobody read for ten seconds, which can happen while the port is
            // closed.
            if (write(pty.Master(), burst.data(), burst.size()) < 0)
                std::this_thread::yield();
            char drain[4096];
            // Takes away what the driver sends, so that its blocking writes find room.
            while (read(pty.Master(), drain, sizeof drain) > 0) {
            }
        }
    });
    for (int i = 0; i < 30; ++i) {
        // Destroyed at the end of each round, so DevClose must not return while a callback can
        // still use it.
        Receiver receiver;
        uint8_t handle = 0;
        ASSERT_EQ(DevOpen(&handle, pty.Options(), Receiver::Callback, &receiver), kDevOk);
        // Makes sure the reader thread is at work before the write and the close.
        ASSERT_TRUE(receiver.WaitFor([&] { return !receiver.data.empty(); }));
        EXPECT_EQ(DevWrite(handle, "x", 1), kDevOk);
        ASSERT_EQ(DevClose(handle), kDevOk);
    }
    running = false;
    modem.join();
}

}  // namespace
}  // namespace wyx
