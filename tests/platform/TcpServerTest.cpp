// The TCP server layer on loopback: hooks, reads with time-outs, addresses, stopping and bindings.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TcpServer.h"

using namespace wyx;
using namespace std::chrono_literals;

namespace {

// A plain blocking client socket on 127.0.0.1.
class Client {
public:
    // A failed connect is only noted, not reported as a test failure, since one test expects to be
    // refused.
    explicit Client(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~Client() { Close(); }
    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL turns a send on a broken connection into an error; without it SIGPIPE would end
    // the whole test process.
    void Send(const std::string& s) { ASSERT_EQ(::send(fd_, s.data(), s.size(), MSG_NOSIGNAL), (ssize_t)s.size()); }
    // Reads until text ends with the suffix or the time-out passes (a bound for a server that
    // never answers, not a budget: the read returns as soon as the text is there).
    std::string ReadUntil(const std::string& suffix, std::chrono::milliseconds timeout = 60s)
    {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            // Only the end of the collected text is compared, so with "\r\n" as suffix two lines
            // that arrive together are returned together. Tests that expect several lines wait for
            // the last one in full.
            if (got_.size() >= suffix.size() && got_.compare(got_.size() - suffix.size(), suffix.size(), suffix) == 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 20 ms lets the loop look at the deadline again even when
            // nothing arrives.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buf[256];
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative result an error such as a reset; WaitClosed
            // counts both as closed.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got_.append(buf, n);
        }
        std::string out;
        // The swap empties got_, so the next call starts with fresh text. After a time-out or a
        // close the caller gets whatever had arrived.
        out.swap(got_);
        return out;
    }
    // A half-close: nothing more is sent, answers still come.
    void ShutdownSending() { ::shutdown(fd_, SHUT_WR); }
    bool WaitClosed(std::chrono::milliseconds timeout = 60s)
    {
        // No server in these tests sends this suffix, so the read goes on until the connection
        // closes or the time runs out. Text that arrives meanwhile is thrown away.
        ReadUntil(std::string(1, '\0') + "never", timeout);
        return closed_;
    }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // Resetting the descriptor makes a second Close harmless; the destructor calls it again
        // after a test has closed the client itself, and the number may by then belong to another
        // socket.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string got_;
};

// Waits until the condition holds; false when it still does not after a minute (a bound for a
// fault that never lets it hold, far beyond any wait of a working server).
bool Eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

TEST(TcpServer, HooksEchoLinesAndReportAddresses)
{
    TTcpServer server;
    std::atomic_bool closedSeen{false};
    // The connect hook sends its greeting before it fills these strings, so the greeting alone
    // does not prove they are set. The test reads them after the echoes have come back.
    std::string peer, local;
    server.SetOnConnect([&](TTcpConnection& c) {
        c.WriteLn("hello " + c.LocalAddress());
        peer = c.PeerAddress() + ":" + std::to_string(c.PeerPort());
        local = std::to_string(c.LocalPort());
    });
    server.SetOnExecute([&](TTcpConnection& c) {
        try {
            // The loop has no exit of its own: ReadLn throws ETcpClosed once the client is gone.
            // The handler notes that and throws on, so the server also learns that the session is
            // over.
            for (;;)
                c.WriteLn("echo " + c.ReadLn());
        } catch (const ETcpClosed&) {
            closedSeen = true;
            throw;
        }
    });
    std::string error;
    // Port 0 lets the system pick a free port, and Listen returns the one it got. A return of 0
    // means failure, with the reason in error.
    uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0) << error;

    Client client(port);
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.ReadUntil("\r\n"), "hello 127.0.0.1\r\n");
    // The second line is cut in the middle and ends in a bare LF, so ReadLn must join the pieces
    // and accept either line ending.
    client.Send("one\r\ntw");
    client.Send("o\n");
    EXPECT_EQ(client.ReadUntil("echo two\r\n"), "echo one\r\necho two\r\n");
    EXPECT_EQ(local, std::to_string(port));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix;
    // the client's own port differs from run to run.
    EXPECT_EQ(peer.rfind("127.0.0.1:", 0), 0u);
    client.Close();
    EXPECT_TRUE(Eventually([&] { return closedSeen.load(); }));
}

TEST(TcpServer, ReadTimeoutAndConnectedState)
{
    TTcpServer server;
    std::atomic_int stage{0};
    server.SetOnExecute([&](TTcpConnection& c) {
        uint8_t b = 0;
        // TryReadByte reports an expired wait by returning false, while ReadByte, bounded by
        // SetReadTimeout, throws. The client stays silent until it has the answer, so both must
        // run out.
        bool got = c.TryReadByte(b, 50);
        c.SetReadTimeout(50);
        bool threw = false;
        try {
            c.ReadByte();
        } catch (const ETcpReadTimeout&) {
            threw = true;
        }
        c.WriteLn(std::string(got ? "got" : "none") + (threw ? " timeout" : " no-timeout") +
                  (c.Connected() ? " connected" : " gone"));
        // Unread bytes before a close still count as connected; once read, the close shows.
        while (c.Connected() && stage.load() == 0)
            std::this_thread::sleep_for(5ms);
        // Any value but 0 tells the test that the loop has ended. 3 means the connection is still
        // seen as gone when asked again, 2 that the state flipped back.
        stage = c.Connected() ? 2 : 3;
        c.Disconnect();
    });
    std::string error;
    uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0);
    Client client(port);
    EXPECT_EQ(client.ReadUntil("\r\n"), "none timeout connected\r\n");
    client.Close();
    ASSERT_TRUE(Eventually([&] { return stage.load() != 0; }));
    EXPECT_EQ(stage.load(), 3);
}

TEST(TcpServer, StopUnblocksReadsAndJoinsEveryThread)
{
    TTcpServer server;
    std::atomic_int ended{0};
    std::atomic_int reading{0};
    server.SetOnExecute([&](TTcpConnection& c) {
        // Counted before the blocking read, so the test can tell when all three sessions have
        // entered the hook.
        ++reading;
        try {
            c.ReadByte();  // no time-out: only Stop ends it
        } catch (const ETcpClosed&) {
        }
        ++ended;
        c.Disconnect();
    });
    std::string error;
    uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0);
    Client a(port), b(port), c(port);
    // Without this wait Stop could come before some connections have reached the hook, and ended
    // would stay below 3.
    ASSERT_TRUE(Eventually([&] { return reading.load() == 3; }));
    EXPECT_EQ(server.ConnectionCount(), 3u);
    // Stop returns only once every thread has ended: each read without a time-out was ended.
    server.Stop();
    EXPECT_EQ(ended.load(), 3);
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(server.ListeningPorts().empty());
    // A stopped server can listen again (settings reloaded).
    EXPECT_NE(server.Listen("127.0.0.1", port, error), 0) << error;
}

TEST(TcpServer, FailingBindingAffectsOnlyItself)
{
    // This server keeps its port for the whole test, so the second one is certain to fail when it
    // asks for the same port.
    TTcpServer first;
    std::string error;
    uint16_t taken = first.Listen("127.0.0.1", 0, error);
    ASSERT_NE(taken, 0);

    TTcpServer server;
    server.SetOnConnect([](TTcpConnection& c) { c.WriteLn("up"); });
    uint16_t good = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(good, 0);
    // Two different failures, a port in use and a name that does not resolve, each return 0 and
    // leave the earlier binding in the list and serving.
    EXPECT_EQ(server.Listen("127.0.0.1", taken, error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(server.Listen("no.such.address", 0, error), 0);
    EXPECT_EQ(server.ListeningPorts(), std::vector<uint16_t>{good});
    Client client(good);
    EXPECT_EQ(client.ReadUntil("\r\n"), "up\r\n");

    server.StopListening(good);
    // With the listening socket closed the system itself refuses the connection, so connect fails
    // at once.
    Client refused(good);
    EXPECT_FALSE(refused.Connected());
}

TEST(TcpServer, HalfClosedPeerStillTakesTheAnswer)
{
    TTcpServer server;
    std::atomic_int stage{0};
    server.SetOnExecute([&](TTcpConnection& c) {
        const std::string line = c.ReadLn();
        // The peer has shut down its sending side: it is not connected any more, but the answer
        // still reaches it.
        while (c.Connected())
            std::this_thread::sleep_for(5ms);
        // Stored before the answer is written, so a client that has read the answer can check the
        // stage without waiting.
        stage = c.CanAnswer() ? 1 : 2;
        c.WriteLn("answer to " + line);
        c.Disconnect();
    });
    std::string error;
    const uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0) << error;
    Client client(port);
    client.Send("question\r\n");
    client.ShutdownSending();
    EXPECT_EQ(client.ReadUntil("\r\n"), "answer to question\r\n");
    EXPECT_EQ(stage.load(), 1);
}

TEST(TcpServer, PeerThatResetsCannotBeAnswered)
{
    TTcpServer server;
    std::atomic_int stage{0};
    server.SetOnExecute([&](TTcpConnection& c) {
        c.WriteLn("hello");
        // The hook has its own deadline so that a connection which never turns unanswerable ends
        // with stage 1 instead of keeping its thread in the loop for good.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (c.CanAnswer() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(10ms);
            try {
                // The writes are what brings the reset to light: data sent to a closed socket is
                // answered with one. A write may then throw, which is ignored because CanAnswer
                // decides when the loop ends.
                c.Write("x");
            } catch (const ETcpClosed&) {
            }
        }
        stage = c.CanAnswer() ? 1 : 2;
        c.Disconnect();
    });
    std::string error;
    const uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0) << error;
    {
        // Reading the greeting first makes sure the session runs; leaving the block then closes
        // the socket completely, unlike the half-close in the test above.
        Client client(port);
        EXPECT_EQ(client.ReadUntil("\r\n"), "hello\r\n");
    }
    ASSERT_TRUE(Eventually([&] { return stage.load() != 0; }));
    EXPECT_EQ(stage.load(), 2);
}

TEST(TcpServer, ConnectionsBeyondTheLimitAreRefusedWithoutAThread)
{
    TTcpServer server;
    std::vector<std::string> log;
    std::mutex logLock;
    server.SetOnLog([&](const std::string& line) {
        // Log lines can come from the server's threads while the test reads the list, so both
        // sides take this lock.
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back(line);
    });
    // The third connection is handed to this function instead of the normal hooks, and is closed
    // once the function has had its say.
    server.SetConnectionLimit(2, [](TTcpConnection& c) { c.WriteLn("busy"); });
    server.SetOnConnect([](TTcpConnection& c) { c.WriteLn("welcome"); });
    server.SetOnExecute([](TTcpConnection& c) {
        c.ReadLn();
        c.Disconnect();
    });
    std::string error;
    const uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0) << error;
    Client a(port), b(port);
    // Both greetings are awaited before the third client connects; otherwise it could take one of
    // the two places.
    EXPECT_EQ(a.ReadUntil("\r\n"), "welcome\r\n");
    EXPECT_EQ(b.ReadUntil("\r\n"), "welcome\r\n");
    Client c(port);
    EXPECT_EQ(c.ReadUntil("\r\n"), "busy\r\n");
    EXPECT_TRUE(c.WaitClosed());
    // The refused connection is not counted as a session.
    EXPECT_EQ(server.ConnectionCount(), 2u);
    // A session that ends makes room at once.
    a.Send("bye\r\n");
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(Eventually([&] {
        // A try that comes before the server has let go of the first session gets "busy" and is
        // closed, so every try needs a new client.
        Client d(port);
        return d.ReadUntil("\r\n") == "welcome\r\n";
    }));
    std::lock_guard<std::mutex> guard(logLock);
    ASSERT_FALSE(log.empty());
    // The first line belongs to the refusal of the third client; tries made too early above may
    // have added more behind it.
    EXPECT_NE(log.front().find("2 sessions are served already"), std::string::npos) << log.front();
}

TEST(TcpServer, ConnectionWithoutAThreadIsRefusedAndTheServerGoesOn)
{
    TTcpServer server;
    std::atomic_int starts{0};
    std::vector<std::string> log;
    std::mutex logLock;
    server.SetOnLog([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back(line);
    });
    // The first thread cannot be had, as on a machine at its task limit.
    server.SetThreadStarter([&](std::function<void()> body) {
        // The counter is compared before it is raised, so only the first start throws, with the
        // error std::thread itself uses when the system has no thread to give.
        if (starts++ == 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    });
    // This refusal has to be written without a session thread, since getting one is what has just
    // failed.
    server.SetNoThreadRefusal([](TTcpConnection& c) { c.WriteLn("no thread"); });
    server.SetOnConnect([](TTcpConnection& c) { c.WriteLn("welcome"); });
    server.SetOnExecute([](TTcpConnection& c) {
        c.ReadLn();
        c.Disconnect();
    });
    std::string error;
    const uint16_t port = server.Listen("127.0.0.1", 0, error);
    ASSERT_NE(port, 0) << error;
    Client refused(port);
    EXPECT_EQ(refused.ReadUntil("\r\n"), "no thread\r\n");
    EXPECT_TRUE(refused.WaitClosed());
    // A second client that is welcomed shows that the exception did not end the accepting of
    // connections.
    Client served(port);
    EXPECT_EQ(served.ReadUntil("\r\n"), "welcome\r\n");
    std::lock_guard<std::mutex> guard(logLock);
    // Exactly one line is expected, so the served session must not have logged anything by now.
    ASSERT_EQ(log.size(), 1u);
    // Only the text up to the colon is compared, because the client's port behind it changes with
    // each run.
    EXPECT_EQ(log[0].rfind("Could not start a thread for the connection from 127.0.0.1:", 0), 0u) << log[0];
}
