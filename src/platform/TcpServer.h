#pragma once
// TCP server over POSIX sockets: listening bindings, one thread per accepted connection with a
// connect and an execute hook, and the connection's reads (with time-outs), writes and addresses.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Exception.h"

namespace wyx {

// The peer closed the connection, it was disconnected, or a read or write failed.
class ETcpClosed : public Exception {
public:
    using Exception::Exception;
};
// A read found nothing within its time-out.
class ETcpReadTimeout : public Exception {
public:
    using Exception::Exception;
};

// One accepted connection. Reads and writes belong to the connection's own thread; Disconnect may
// be called from any thread and unblocks a waiting read or write. The socket is closed when the
// object is destroyed, after its thread has ended.
class TTcpConnection {
public:
    static constexpr int kInfinite = -1;

    explicit TTcpConnection(int fd);
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    // Read time-out in milliseconds for ReadChar, ReadByte and ReadLn (kInfinite: wait for ever).
    void SetReadTimeout(int milliseconds) { readTimeout_.store(milliseconds); }
    int GetReadTimeout() const { return readTimeout_.load(); }
    // Time-out of a write that the peer does not take (it stops reading); the connection is then
    // closed. 10 s unless changed.
    void SetWriteTimeout(int milliseconds) { writeTimeout_.store(milliseconds); }

    // One byte; throws ETcpClosed when the peer has closed, ETcpReadTimeout at the time-out.
    uint8_t ReadByte();
    char ReadChar() { return static_cast<char>(ReadByte()); }
    // Waits like ReadByte for the first byte, then takes every byte received so far, up to max;
    // returns how many (at least 1).
    size_t ReadSome(char* buffer, size_t max);
    // Waits up to timeoutMs for one byte; false when none came (ETcpClosed when closed).
    bool TryReadByte(uint8_t& byte, int timeoutMs);
    // Bytes up to (without) LF, a CR before the LF removed. Throws ETcpClosed when the line grows
    // beyond maxLength bytes (the connection is then disconnected).
    std::string ReadLn(size_t maxLength = 4096);
    // True when received bytes wait to be read.
    bool InputBufferEmpty();

    // Writes every byte (after the lines held back, see WriteLnLater); throws ETcpClosed when the
    // connection is gone.
    void Write(std::string_view bytes);
    void WriteLn(std::string_view text);
    // Holds a line back until the next Write or Flush, so that a reply and what follows it (the
    // prompt) reach the client in one piece instead of two.
    void WriteLnLater(std::string_view text);
    // The same for bytes as they are (packets that arrived together leave together).
    void WriteLater(std::string_view bytes);
    // Sends the lines held back.
    void Flush();

    // True until the peer has closed its side or the connection was disconnected. Bytes that are
    // still unread do not count as a close.
    bool Connected();
    // True while answers can still reach the peer: the connection was not disconnected and no
    // hang-up or error was seen. A peer that only shut down its sending side (a half-close, as a
    // piped script does) still takes the answers to what it sent, so this stays true for it while
    // Connected turns false; a peer that closed completely shows only once a write fails.
    bool CanAnswer();
    // Shuts the socket down both ways; any thread.
    void Disconnect();
    // Disconnects and closes the socket at once, so that its descriptor is free before the
    // connection object goes; the connection's own thread, when it is done with it.
    void Close();

    std::string LocalAddress() const { return localAddress_; }
    uint16_t LocalPort() const { return localPort_; }
    std::string PeerAddress() const { return peerAddress_; }
    uint16_t PeerPort() const { return peerPort_; }

private:
    // Fills the input buffer from the socket, waiting up to timeoutMs. False at the time-out.
    bool Fill(int timeoutMs);

    std::mutex fdLock_;  // guards closing fd_ against a Disconnect from another thread
    int fd_ = -1;
    std::atomic_bool disconnected_{false};
    std::atomic_bool peerClosed_{false};  // the peer's sending side has ended
    std::atomic_bool broken_{false};      // an error or a hang-up: nothing reaches the peer
    std::atomic_int readTimeout_{kInfinite};
    std::atomic_int writeTimeout_{10000};
    std::string input_;  // received, not yet read (connection thread only)
    std::string output_;  // lines held back (connection thread only)
    size_t inputPos_ = 0;
    std::string localAddress_;
    std::string peerAddress_;
    uint16_t localPort_ = 0;
    uint16_t peerPort_ = 0;
};

class TTcpServer {
public:
    using Hook = std::function<void(TTcpConnection&)>;
    // Descriptors kept free for the rest of the program (the window toolkit's threads, the serial
    // ports of the sessions): a connection that would take one of them waits, as one for which no
    // descriptor is left at all.
    static constexpr int kDescriptorHeadroom = 16;
    using LogHook = std::function<void(const std::string&)>;
    // Starts a connection's thread; the standard one unless a test stands in for a machine that
    // has run out of threads.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    TTcpServer() = default;
    // Stops the server.
    ~TTcpServer();
    TTcpServer(const TTcpServer&) = delete;
    TTcpServer& operator=(const TTcpServer&) = delete;

    // Set before the first binding. Connect runs once on the connection's thread before execute;
    // execute runs again as long as the connection stays connected after it returns. An exception
    // that leaves a hook ends the connection.
    void SetOnConnect(Hook hook) { onConnect_ = std::move(hook); }
    void SetOnExecute(Hook hook) { onExecute_ = std::move(hook); }
    // What the server has to tell about itself: accepting stopped for want of descriptors and
    // started again, a connection refused for want of a thread or beyond the limit.
    void SetOnLog(LogHook hook) { onLog_ = std::move(hook); }
    // At most limit connections are served at a time (0: no limit). A connection beyond it is
    // handed to refuse on the accepting thread (to write a line, briefly) and closed; it gets no
    // thread of its own.
    void SetConnectionLimit(size_t limit, Hook refuse);
    // A connection for which no thread can be started is handed to refuse on the accepting thread
    // in the same way, then closed.
    void SetNoThreadRefusal(Hook refuse);
    void SetThreadStarter(ThreadStarter starter) { startThread_ = std::move(starter); }

    // Listen's reason when another socket (of any program) holds the address and port.
    static constexpr const char* kAddressInUse = "Could not bind socket. Address and port are already in use.";
    // Starts listening on address:port (port 0: a free port). Returns the bound port, or 0 with the
    // reason in error when the address cannot be bound; other bindings are not affected.
    uint16_t Listen(const std::string& address, uint16_t port, std::string& error);
    // Stops listening on every binding of that port; open connections stay.
    void StopListening(uint16_t port);
    std::vector<uint16_t> ListeningPorts() const;

    // Stops listening, disconnects every connection and waits for every connection thread.
    void Stop();
    size_t ConnectionCount() const;

private:
    struct Listener {
        int fd = -1;
        int wake[2] = {-1, -1};
        uint16_t port = 0;
        std::thread thread;
    };
    struct Session {
        std::unique_ptr<TTcpConnection> connection;
        std::thread thread;
        std::atomic_bool done{false};
    };

    void AcceptLoop(Listener* listener);
    // Takes over an accepted socket: refuses it beyond the limit, else starts its session.
    void Admit(int fd);
    void Serve(Session* session);
    void ReapFinished();
    void Tell(const std::string& text) const;
    static void CloseListener(Listener& listener);

    Hook onConnect_;
    Hook onExecute_;
    LogHook onLog_;
    Hook refuse_;
    Hook refuseNoThread_;
    size_t limit_ = 0;
    ThreadStarter startThread_;
    mutable std::mutex listenersLock_;  // guards listeners_
    std::vector<std::unique_ptr<Listener>> listeners_;
    mutable std::mutex sessionsLock_;  // guards sessions_, stopping_ and the refusals; taken after listenersLock_
    std::list<std::unique_ptr<Session>> sessions_;
    bool stopping_ = false;
};

}  // namespace wyx
