// Trace lines: their parts, the level filter, hex dumps, the ring's bursts into the log file
// and the TCP trace listener, which may be absent, slow or go away.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "foundation/Trace.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

// Every test runs in a process of its own, so each may configure the library afresh.
std::string ReadLog(const std::string& path)
{
    std::string bytes;
    ReadFileBytes(path, bytes);
    return bytes;
}

// Counts the CR LF pairs, so a last line without its ending is not counted: "a\r\nb" gives 1.
int CountLines(const std::string& text)
{
    int n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

// A trace listener on a free loopback port.
class Listener {
public:
    // With port 0 the system picks a free port. A failure is only recorded, so a test has to check
    // Ok() before it relies on the listener.
    explicit Listener(uint16_t port = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Address reuse lets a later listener bind a port whose old connections are still winding
        // down, as the reconnect test needs.
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        // Once listen succeeds, the system completes incoming connections by itself, up to the
        // backlog, so TraceInit can connect before the test thread reaches Accept.
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
        // Reads back the port actually bound, since with port 0 only the system knows it.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener()
    {
        CloseClient();
        ::close(fd_);
    }
    bool Ok() const { return ok_; }
    uint16_t Port() const { return port_; }
    // Waits in poll first, because accept on its own would block without limit if nobody connects.
    // Returns false when the time runs out.
    bool Accept(int timeoutMs = 60000)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return false;
        client_ = ::accept(fd_, nullptr, nullptr);
        return client_ >= 0;
    }
    // Reads until count CR LF-ended lines arrived (or a minute passed: a bound for lines that
    // never come).
    std::vector<std::string> ReadLines(size_t count)
    {
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            // The short wait makes the loop look at the deadline about ten times a second even
            // when nothing arrives.
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1)
                continue;
            char buf[4096];
            const ssize_t n = ::read(client_, buf, sizeof buf);
            // Zero means that the other side closed the connection and a negative value is an
            // error; either way the lines collected so far are returned.
            if (n <= 0)
                break;
            buffer_.append(buf, static_cast<size_t>(n));
            // One read can hold several lines or end inside one. All complete lines are taken, so
            // the result may be longer than count, and an unfinished rest waits in the buffer for
            // the next read.
            for (size_t at; (at = buffer_.find("\r\n")) != std::string::npos;) {
                lines.push_back(buffer_.substr(0, at));
                buffer_.erase(0, at + 2);
            }
        }
        return lines;
    }
    void CloseClient()
    {
        if (client_ >= 0)
            ::close(client_);
        // The reset makes a second call harmless: the destructor calls this again after a test has
        // already done so, and the descriptor number may belong to something else by then.
        client_ = -1;
    }

private:
    int fd_ = -1;
    int client_ = -1;
    bool ok_ = false;
    uint16_t port_ = 0;
    // Bytes received after the last complete line; they survive from one ReadLines call to the
    // next.
    std::string buffer_;
};

}  // namespace

// The level letter is always present with a space on both sides. The channel and the time bring
// their own trailing space, which is why two spaces stand before the letter when either comes
// directly before it.
TEST(TraceFormat, PartsAppearInTheirOrderAsTheFlagsSay)
{
    TTraceLineParts p;
    p.channel = "Zorva_WYX_PC_log";
    p.year = 2024;
    p.month = 3;
    p.day = 7;
    p.hour = 4;
    p.minute = 5;
    p.second = 6;
    // Printed as seconds with five digits and, if flag 0x0010 is set, the milliseconds: 12345
    // becomes 00012.345.
    p.elapsedMs = 12345;
    p.diffMs = 42;
    p.threadId = 0xabc;
    p.level = TRACE_WARNING;
    p.file = "C:\\src\\app\\main.cpp";
    p.line = 77;
    p.function = "Open";
    p.message = "port 3 opened";
    struct Case {
        uint16_t flags;
        const char* line;
    };
    // Some flags work only together with another. The difference (0x0020) needs the milliseconds
    // (0x0010), and the date parts (0x0200, 0x0400, 0x0800) need the time (0x0100); alone they add
    // nothing.
    const Case cases[] = {
        {0x0018, "00012.345 W "},
        {0x0008, "00012 W "},
        {0x0000, " W "},
        {0x0038, "00012.345-0042 W "},
        {0x0020, " W "},  // the difference only with the milliseconds
        {0x0080 | 0x0040, "Zorva_WYX_PC_log  W port 3 opened"},
        {0x0100, "04:05:06  W "},
        {0x0100 | 0x0200 | 0x0400 | 0x0800, "2024-03-07 04:05:06  W "},
        {0x0100 | 0x0400 | 0x0800, "03-07 04:05:06  W "},
        {0x0100 | 0x0200, "2024 04:05:06  W "},
        {0x0200 | 0x0400, " W "},  // date parts only with the time
        {0x1000, " x00000abc W "},
        {0x0001 | 0x0004 | 0x0002, " W main.cpp(00077) Open() "},
        {0x0004, " W (00077) "},
        {0x6000, " W "},  // no effect
        // The set-up tool's flags: no wall clock (0x0100 is off) and no file name.
        {0xFEFE, "Zorva_WYX_PC_log 00012.345-0042 x00000abc W (00077) Open() port 3 opened"},
        {0xFFFF, "Zorva_WYX_PC_log 2024-03-07 04:05:06 00012.345-0042 x00000abc W "
                 "main.cpp(00077) Open() port 3 opened"},
    };
    for (const Case& c : cases) {
        p.flags = c.flags;
        EXPECT_EQ(TraceBuildLine(p), c.line) << std::hex << c.flags;
    }
    // Without a file or function name their parts are left out.
    p.flags = 0x0007;
    // The line number does not depend on the file name and is still shown without it.
    p.file = nullptr;
    p.function = nullptr;
    EXPECT_EQ(TraceBuildLine(p), " W (00077) ");
    p.file = "main.cpp";  // a name without folders is shown whole
    p.flags = 0x0001;
    EXPECT_EQ(TraceBuildLine(p), " W main.cpp");
    // Folders are cut off at forward slashes as well as at the backslashes used above.
    p.file = "/work/src/trace.cpp";
    EXPECT_EQ(TraceBuildLine(p), " W trace.cpp");
}

TEST(TraceFormat, LongLinesAreCutAndLevelsNamed)
{
    TTraceLineParts p;
    p.flags = 0x0040;
    const std::string message(5000, 'x');
    p.message = message;
    // The limit applies to the whole line, including the level letter in front of the message.
    EXPECT_EQ(TraceBuildLine(p).size(), kTraceLineMax);

    const struct {
        uint8_t level;
        const char* name;
        char letter;
    } levels[] = {{1, "FATAL", 'F'},   {2, "ERROR", 'E'}, {4, "WARNING", 'W'}, {8, "INFO", 'I'},
                  {16, "DEBUG", 'D'},  {32, "ALWAYS", 'A'}, {64, "HEXDUMP", 'H'},
                  {0, "?????", 'A'},   {3, "?????", 'A'}, {128, "?????", 'A'}};
    for (const auto& l : levels) {
        EXPECT_STREQ(TraceLevelName(l.level), l.name);
        EXPECT_EQ(TraceLevelLetter(l.level), l.letter);
    }
}

// Each byte takes three characters, two digits and a space. The header always states the full
// length, even when the dump is cut.
TEST(TraceFormat, HexDumpShowsAtMost84Bytes)
{
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 0xA0);
    std::string expected = "rx len=100 (=0x0064) ";
    for (size_t i = 0; i < 84; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, "%02X ", bytes[i]);
        expected += b;
    }
    EXPECT_EQ(TraceHexDumpText("rx", bytes.data(), 100), expected + "...");
    EXPECT_EQ(TraceHexDumpText("tx", bytes.data(), 10),
              "tx len=10 (=0x000A) A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 ");
    EXPECT_EQ(TraceHexDumpText("x", bytes.data(), 84).substr(0, 20), "x len=84 (=0x0054) A");
    // The header "x len=84 (=0x0054) " has 19 characters and the bytes take 84 * 3 = 252, so the
    // dots start at 271. They appear at exactly 84 bytes already, although nothing is left out.
    EXPECT_EQ(TraceHexDumpText("x", bytes.data(), 84).substr(20 + 84 * 3 - 1), "...");
    // A null pointer gives the header with the length as passed, and no bytes are read.
    EXPECT_EQ(TraceHexDumpText("none", nullptr, 5), "none len=5 (=0x0005) ");
}

// The longest channel name accepted has 23 characters, and a file name of 255 is too long. A
// refused call does not prevent a later valid one from working.
TEST(Trace, InitRefusesOverlongNames)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("t.log");
    EXPECT_EQ(TraceInit(std::string(24, 'c'), 255, 0x40, 0, log, 1, "", 0, TRACE_OUT_FILE), -1);
    EXPECT_EQ(TraceInit("c", 255, 0x40, 0, std::string(255, 'f'), 1, "", 0, TRACE_OUT_FILE), -1);
    EXPECT_EQ(TraceInit(std::string(23, 'c'), 255, 0x40, 0, log, 1, "", 0, TRACE_OUT_FILE), 0);
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "after %d", 1);
    EXPECT_EQ(ReadLog(log), " I after 1\r\n");
}

// A line passes when all of its level bits are in the mask. With mask 3, FATAL with ERROR passes,
// but ERROR with INFO (2 + 8) lacks bit 8 and is dropped. Level zero has no bit that could be
// missing, and ALWAYS passes even a mask of 0.
TEST(Trace, LevelMaskFiltersLinesIntoTheLogFile)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("levels.log");
    ASSERT_EQ(TraceInit("ch", 3, 0x0040, 0, log, 1, "", 0, TRACE_OUT_FILE), 0);
    TraceWrite(TRACE_WARNING, "a.cpp", 1, "f", "warning dropped");
    TraceWrite(TRACE_ERROR, "a.cpp", 1, "f", "error %s", "kept");
    TraceWrite(TRACE_ALWAYS, "a.cpp", 1, "f", "always kept");
    TraceWrite(0, "a.cpp", 1, "f", "level zero kept");
    TraceWrite(TRACE_FATAL | TRACE_ERROR, "a.cpp", 1, "f", "both bits kept");
    TraceWrite(TRACE_ERROR | TRACE_INFO, "a.cpp", 1, "f", "one bit missing dropped");
    EXPECT_EQ(ReadLog(log), " E error kept\r\n A always kept\r\n A level zero kept\r\n"
                            " A both bits kept\r\n");
    ASSERT_EQ(TraceInit("ch", 0, 0x0040, 0, log, 1, "", 0, TRACE_OUT_FILE), 0);
    TraceWrite(TRACE_ALWAYS, nullptr, 0, nullptr, "mask 0");
    TraceWrite(TRACE_FATAL, nullptr, 0, nullptr, "dropped");
    EXPECT_EQ(ReadLog(log), " A mask 0\r\n");  // truncated by the second init
}

TEST(Trace, HexDumpLinesReachTheFile)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("hex.log");
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, log, 1, "", 0, TRACE_OUT_FILE), 0);
    const uint8_t packet[] = {0x7E, 0x00, 0x10};
    WYX_TRACE_HEX("packet", packet, sizeof packet);
    // The untyped form: label, pointer and count as further arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    TraceWrite(TRACE_HEXDUMP, nullptr, 0, nullptr, "vararg", packet, 2u);
#pragma GCC diagnostic pop
    // Each dumped byte is followed by a space, so the lines end in a space before the CR LF.
    EXPECT_EQ(ReadLog(log), " H packet len=3 (=0x0003) 7E 00 10 \r\n"
                            " H vararg len=2 (=0x0002) 7E 00 \r\n");
}

TEST(Trace, RingWritesTheLogFileInBursts)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("ring.log");
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 5, log, 1, "", 0, TRACE_OUT_RING | TRACE_OUT_FILE), 0);
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "line %d", 1);
    EXPECT_EQ(ReadLog(log), " I line 1\r\n");  // nothing was written before: at once
    std::string expected = " I line 1\r\n";
    for (int i = 2; i <= 9; ++i) {
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "line %d", i);
        // Every fourth line writes the four pending ones, oldest first.
        if (i == 5 || i == 9) {
            for (int k = i - 3; k <= i; ++k)
                expected += " I line " + std::to_string(k) + "\r\n";
        }
        EXPECT_EQ(ReadLog(log), expected) << "after line " << i;
    }
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "line 10");
    EXPECT_EQ(CountLines(ReadLog(log)), 9);
    TraceFlush();
    EXPECT_EQ(ReadLog(log), expected + " I line 10\r\n");
}

// The ring of 50 is far from full, so only the fatal call can cause the write. Its own text fails
// the mask and does not appear, yet the pending lines before it are saved.
TEST(Trace, FatalFlushesTheRingEvenWhenMasked)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("fatal.log");
    ASSERT_EQ(TraceInit("ch", TRACE_INFO, 0x0040, 50, log, 1, "", 0,
                        TRACE_OUT_RING | TRACE_OUT_FILE),
              0);
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "a");  // written at once (first)
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "b");
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "c");
    EXPECT_EQ(ReadLog(log), " I a\r\n");
    TraceWrite(TRACE_FATAL, nullptr, 0, nullptr, "masked");
    EXPECT_EQ(ReadLog(log), " I a\r\n I b\r\n I c\r\n");
}

TEST(Trace, ConcurrentLinesStayWhole)
{
    test::TempFolder tmp;
    const std::string log = tmp.File("threads.log");
    // The small ring forces many bursts while the four threads are still writing.
    ASSERT_EQ(TraceInit("ch", 255, 0x1040, 20, log, 1, "", 0, TRACE_OUT_RING | TRACE_OUT_FILE), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The fixed width of the number, like that of the thread id, gives every line the same
            // length, so a torn or mixed line shows up in the size check below.
            for (int i = 0; i < 250; ++i)
                TraceWrite(TRACE_DEBUG, nullptr, 0, nullptr, "thread %d line %03d end", t, i);
        });
    for (auto& th : threads)
        th.join();
    // Must come after the joins, otherwise lines written later could stay in the ring and the
    // count would fall short of 4 * 250.
    TraceFlush();
    const std::string text = ReadLog(log);
    EXPECT_EQ(CountLines(text), 1000);
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        const std::string line = text.substr(start, at - start);
        ASSERT_EQ(line.size(), std::string(" x00000000 D thread 0 line 000 end").size()) << line;
        ASSERT_EQ(line.substr(line.size() - 4), " end") << line;
        start = at + 2;
    }
}

TEST(Trace, ListenerReceivesEveryLine)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    ASSERT_EQ(TraceInit("Zorva_WYX_PC_log", 255, 0x00C0, 2000, "", 1, "127.0.0.1",
                        listener.Port(), TRACE_OUT_TCP),
              0);
    // No line has been written yet, so the connection must already come from TraceInit.
    ASSERT_TRUE(listener.Accept());
    for (int i = 0; i < 3; ++i)
        WYX_TRACE(TRACE_INFO, "value %d", i);
    const std::vector<std::string> lines = listener.ReadLines(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zorva_WYX_PC_log  I value 0",
                                               "Zorva_WYX_PC_log  I value 1",
                                               "Zorva_WYX_PC_log  I value 2"}));
}

// Uses a host name instead of an address, and file and listener at the same time.
TEST(Trace, ListenerByHostNameWithTheProgramsSettings)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    test::TempFolder tmp;
    const std::string log = tmp.File("Zorva_WYX_PC.log");
    ASSERT_EQ(TraceInit("Zorva_WYX_PC_log", 255, 0xFEFE, 2000, log, 1, "localhost",
                        listener.Port(), 0x1C),
              0);
    ASSERT_TRUE(listener.Accept());
    WYX_TRACE(TRACE_ERROR, "open failed: %s", "busy");
    const std::vector<std::string> lines = listener.ReadLines(1);
    ASSERT_EQ(lines.size(), 1u);
    // Times, thread id and source line number change from run to run, so only the fixed parts are
    // compared. TestBody is the method that googletest makes of a TEST body.
    EXPECT_EQ(lines[0].rfind("Zorva_WYX_PC_log ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" E ("), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(") TestBody() open failed: busy"), std::string::npos) << lines[0];
    // The ring does not delay this line because it is the first one, so the file can be compared
    // at once. Both outputs must carry the same text.
    EXPECT_EQ(ReadLog(log), lines[0] + "\r\n");
}

TEST(Trace, NoListenerNeitherBlocksNorStopsTheOtherOutputs)
{
    uint16_t freePort = 0;
    {
        // The probe closes its socket at the end of the block, which leaves a port number on which
        // nobody listens.
        Listener probe;
        freePort = probe.Port();
    }
    test::TempFolder tmp;
    const std::string log = tmp.File("nolistener.log");
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, log, 1, "127.0.0.1", freePort,
                        TRACE_OUT_TCP | TRACE_OUT_FILE),
              0);
    for (int i = 0; i < 100; ++i)
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "line %d", i);
    EXPECT_EQ(CountLines(ReadLog(log)), 100);
    // Unknown host names and over-long host texts are no target at all.
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, log, 0, "no-such-host.invalid", 1, TRACE_OUT_TCP | TRACE_OUT_FILE), 0);
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, log, 0, std::string(64, 'h'), 1, TRACE_OUT_TCP | TRACE_OUT_FILE), 0);
    // These later inits pass 0 after the file name where the first passed 1, so the log is
    // continued and not truncated: 100 old lines and this one make 101.
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "still here");
    EXPECT_EQ(CountLines(ReadLog(log)), 101);
}

TEST(Trace, AListenerThatStopsReadingOrLeavesNeverStallsTheProgram)
{
    Listener listener;
    ASSERT_TRUE(listener.Ok());
    test::TempFolder tmp;
    const std::string log = tmp.File("slow.log");
    ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, log, 1, "127.0.0.1", listener.Port(),
                        TRACE_OUT_TCP | TRACE_OUT_FILE),
              0);
    ASSERT_TRUE(listener.Accept());
    // The listener reads nothing: far more than the socket buffers hold must still go through
    // (the connection is dropped instead of waited for).
    const std::string big(900, 'b');
    // 20000 lines of over 900 bytes are about 18 MB. The log file must hold every one of them even
    // though the listener loses some.
    for (int i = 0; i < 20000; ++i)
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "%s", big.c_str());
    EXPECT_EQ(CountLines(ReadLog(log)), 20000);

    // A listener that went away: writing must not raise SIGPIPE.
    listener.CloseClient();
    for (int i = 0; i < 50; ++i)
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "after close %d", i);
    EXPECT_EQ(CountLines(ReadLog(log)), 20050);
}

TEST(Trace, ReconnectsToAListenerThatCameBack)
{
    uint16_t port = 0;
    test::TempFolder tmp;
    {
        // The end of this block closes both the connection and the listening socket, which breaks
        // the trace connection and frees the port for the second listener.
        Listener first;
        ASSERT_TRUE(first.Ok());
        port = first.Port();
        ASSERT_EQ(TraceInit("ch", 255, 0x0040, 0, "", 1, "127.0.0.1", port, TRACE_OUT_TCP), 0);
        ASSERT_TRUE(first.Accept());
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "to the first");
        EXPECT_EQ(first.ReadLines(1), std::vector<std::string>{" I to the first"});
    }
    // Has to take the same port, since TraceInit is not called again and the trace still aims at
    // the old address.
    Listener second(port);
    ASSERT_TRUE(second.Ok());
    // The first line after the loss finds the connection broken; attempts are at least 4 s
    // apart, so lines are written until a connection is accepted (the bound is for a fault).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool accepted = false;
    while (!accepted && std::chrono::steady_clock::now() < deadline) {
        TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "probe");
        // The 200 ms wait also paces the probe lines, so the loop does not spin between two
        // connection attempts.
        accepted = second.Accept(200);
    }
    ASSERT_TRUE(accepted);
    TraceWrite(TRACE_INFO, nullptr, 0, nullptr, "to the second");
    // The list must hold exactly this line, so the probes written before the connection was
    // accepted are not delivered late.
    EXPECT_EQ(second.ReadLines(1), std::vector<std::string>{" I to the second"});
}
