/*
 * Accepts TCP clients and serves each admitted one on its own thread. An accepting thread per
 * binding polls its socket and a wake pipe, and passes new descriptors to Admit, which either
 * starts a session thread or lets a hook refuse the client. Serve runs the hooks on the
 * connection, closes it and marks the session done; an accepting thread later joins it. The
 * session list, the limit and the refusal hooks are shared under sessionsLock_, the bindings under
 * listenersLock_, and no thread is joined while either lock is held.
 */
#include "platform/TcpServer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/DateTime.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Turns a socket address into text and a host-order port. For a family other than IPv4 or IPv6 the
// address becomes empty and the port keeps the caller's value.
void AddressOf(const sockaddr_storage& sa, std::string& address, uint16_t& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&sa);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        port = ntohs(in6->sin6_port);
    }
    address = text;
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// How often an accepting thread joins the threads of ended sessions, and how soon it tries again
// while the process has no descriptor left for a new connection.
constexpr int kReapIntervalMs = 1000;
constexpr int kStarvedRetryMs = 100;

bool IsStarvation(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// True when the next descriptor would leave fewer than the headroom free below the limit: the
// lowest free descriptor number tells, since every lower one is in use.
bool DescriptorsRunShort(int anyFd, int headroom)
{
    // Without a readable or finite limit there is nothing to measure against, so the answer is
    // false and accept4 itself has to report a shortage.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    // Duplicating from 0 yields the lowest free number, which is the one the next accept would
    // get. With a limit of 1024 and a headroom of 16, probe 1007 passes (1023 < 1024) and leaves
    // 1008 to 1023 free, while probe 1008 gives 1024 and counts as short.
    const int probe = ::fcntl(anyFd, F_DUPFD_CLOEXEC, 0);
    if (probe < 0)
        return true;
    ::close(probe);
    return static_cast<rlim_t>(probe) + static_cast<rlim_t>(headroom) >= limit.rlim_cur;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTcpConnection

TTcpConnection::TTcpConnection(int fd) : fd_(fd)
{
    // TCP_NODELAY sends small writes at once instead of holding them until earlier data is
    // acknowledged. Both addresses are looked up here and kept, so they can still be asked for
    // after Close has given up the descriptor.
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        AddressOf(sa, localAddress_, localPort_);
    len = sizeof sa;
    sa = {};
    if (getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        AddressOf(sa, peerAddress_, peerPort_);
}

TTcpConnection::~TTcpConnection()
{
    Close();
}

bool TTcpConnection::Fill(int timeoutMs)
{
    // Buffered bytes are handed out before any closed flag is looked at, so what the peer sent
    // before closing is still read; only an empty buffer leads to the exception.
    if (inputPos_ < input_.size())
        return true;
    input_.clear();
    inputPos_ = 0;
    if (disconnected_.load() || peerClosed_.load())
        throw ETcpClosed("Connection Closed Gracefully.");
    // The deadline is fixed once, so waits cut short by a signal do not extend the time-out: after
    // 300 ms of a 1000 ms time-out, the next poll gets 700. A negative time-out gives -1, which
    // poll takes as waiting without end.
    const int64_t deadline = timeoutMs < 0 ? -1 : static_cast<int64_t>(GetTickCount64()) + timeoutMs;
    // Bytes that are already there are taken without asking poll first.
    bool waitFirst = false;
    for (;;) {
        if (waitFirst) {
            int wait = -1;
            if (deadline >= 0)
                wait = static_cast<int>(std::max<int64_t>(0, deadline - static_cast<int64_t>(GetTickCount64())));
            pollfd p{fd_, POLLIN, 0};
            int n = ::poll(&p, 1, wait);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw ETcpClosed("Socket Error # " + std::to_string(errno) + " " + ErrnoText(errno));
            }
            if (n == 0)
                return false;
        }
        char buf[4096];
        ssize_t got = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) {
            input_.assign(buf, static_cast<size_t>(got));
            return true;
        }
        // EAGAIN means nothing has arrived, so the next round polls first. After EINTR the recv is
        // simply repeated. With a time-out of 0 this makes one recv, one poll that does not wait,
        // and then false.
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitFirst = errno != EINTR;
            continue;
        }
        // The error number is saved before anything else can change errno. A recv of 0 is the
        // peer's orderly end of sending: it sets peerClosed_ but not broken_, so CanAnswer can
        // stay true for a half-closed peer. A failure after our own Disconnect is also reported as
        // a graceful close.
        const int err = errno;
        peerClosed_.store(true);
        if (disconnected_.load() || got == 0)
            throw ETcpClosed("Connection Closed Gracefully.");
        broken_.store(true);
        throw ETcpClosed("Socket Error # " + std::to_string(err) + " " + ErrnoText(err));
    }
}

bool TTcpConnection::TryReadByte(uint8_t& byte, int timeoutMs)
{
    if (!Fill(timeoutMs))
        return false;
    byte = static_cast<uint8_t>(input_[inputPos_++]);
    return true;
}

size_t TTcpConnection::ReadSome(char* buffer, size_t max)
{
    // A request for no bytes returns before Fill, which could otherwise wait or throw.
    if (max == 0)
        return 0;
    if (!Fill(readTimeout_.load()))
        throw ETcpReadTimeout("Read timed out.");
    // Only what is in the buffer is copied, and one Fill brings at most 4096 bytes. Anything
    // beyond max stays buffered for the next read.
    const size_t n = std::min(max, input_.size() - inputPos_);
    std::memcpy(buffer, input_.data() + inputPos_, n);
    inputPos_ += n;
    return n;
}

uint8_t TTcpConnection::ReadByte()
{
    uint8_t byte = 0;
    if (!TryReadByte(byte, readTimeout_.load()))
        throw ETcpReadTimeout("Read timed out.");
    return byte;
}

std::string TTcpConnection::ReadLn(size_t maxLength)
{
    std::string line;
    for (;;) {
        char c = ReadChar();
        if (c == '\n')
            break;
        // The LF is tested first, so a line of exactly maxLength bytes still passes; a CR before
        // the LF counts towards the length. With maxLength 4 "abcd" and LF is accepted, while
        // "abcd", CR and LF fails at the CR.
        if (line.size() >= maxLength) {
            Disconnect();
            throw ETcpClosed("Line too long.");
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

bool TTcpConnection::InputBufferEmpty()
{
    if (inputPos_ < input_.size())
        return false;
    // Fill(0) takes in what the socket already holds without waiting. A close counts as empty here
    // and is not lost: the flag set in Fill makes the next read throw.
    try {
        return !Fill(0);
    } catch (const ETcpClosed&) {
        return true;
    }
}

void TTcpConnection::WriteLnLater(std::string_view text)
{
    output_ += text;
    output_ += "\r\n";
}

void TTcpConnection::WriteLater(std::string_view bytes)
{
    output_ += bytes;
}

void TTcpConnection::Flush()
{
    // Write puts the held-back bytes in front of its own text, so an empty text sends just those.
    if (!output_.empty())
        Write({});
}

void TTcpConnection::Write(std::string_view text)
{
    // The held-back bytes are swapped out before sending, so output_ is empty even if the send
    // fails and they are not sent twice. The joined string must live as long as the view into it,
    // hence its place outside the block.
    std::string joined;
    std::string_view bytes = text;
    if (!output_.empty()) {
        joined.swap(output_);
        joined += text;
        bytes = joined;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        if (disconnected_.load())
            throw ETcpClosed("Connection Closed Gracefully.");
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which
        // would by default end the process. MSG_DONTWAIT leaves the waiting to the poll below,
        // where the time-out applies.
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            // The time-out covers one stall, not the whole write: each time the peer takes some
            // bytes, the next wait starts afresh. A slow but steady reader is therefore not cut
            // off.
            int r = ::poll(&p, 1, writeTimeout_.load());
            if (r == 0) {
                Disconnect();
                throw ETcpClosed("Write timed out.");
            }
            continue;
        }
        const int err = errno;
        peerClosed_.store(true);
        broken_.store(true);
        throw ETcpClosed("Socket Error # " + std::to_string(err) + " " + ErrnoText(err));
    }
}

void TTcpConnection::WriteLn(std::string_view text)
{
    // Text and line ending go out in one Write, so they are not split into two small sends.
    std::string line(text);
    line += "\r\n";
    Write(line);
}

bool TTcpConnection::Connected()
{
    if (disconnected_.load() || peerClosed_.load())
        return false;
    // A poll of 0 ms only looks at the state. POLLRDHUP has to be asked for to see a peer that
    // ended its sending side; an idle, open connection reports nothing and counts as connected.
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return true;
    if (p.revents & (POLLERR | POLLNVAL)) {
        peerClosed_.store(true);
        return false;
    }
    if (p.revents & (POLLRDHUP | POLLHUP)) {
        // Bytes still unread before the close are the session's to read; the read then reports it.
        char c;
        // MSG_PEEK leaves the byte in the socket for the next Fill. Bytes in the kernel or in
        // input_ keep the session running until they are read.
        ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0 || inputPos_ < input_.size())
            return true;
        peerClosed_.store(true);
        return false;
    }
    return true;
}

bool TTcpConnection::CanAnswer()
{
    if (disconnected_.load() || broken_.load())
        return false;
    // Errors and hang-ups are reported whatever is asked for.
    pollfd p{fd_, 0, 0};
    // As no events are requested, a half-close does not show up here: POLLRDHUP is reported only
    // on request, unlike POLLHUP and POLLERR.
    if (::poll(&p, 1, 0) <= 0)
        return true;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        broken_.store(true);
        return false;
    }
    return true;
}

void TTcpConnection::Disconnect()
{
    // The exchange lets just the first caller shut the socket down; later calls return at once.
    // The flag is set before the shutdown, so a read or write woken by it finds the flag and
    // reports a graceful close.
    if (disconnected_.exchange(true))
        return;
    std::lock_guard<std::mutex> guard(fdLock_);
    // Shutdown wakes a thread waiting on the socket but keeps the descriptor number taken. Closing
    // it here could let another open reuse the number while the connection's thread still works
    // with it.
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void TTcpConnection::Close()
{
    // Disconnect takes fdLock_ itself, so it must run before the lock is taken here; the mutex is
    // not recursive. Setting fd_ to -1 makes a second Close, such as the destructor's after Serve,
    // do nothing.
    Disconnect();
    std::lock_guard<std::mutex> guard(fdLock_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// ---------------------------------------------------------------------------------------------
// TTcpServer

TTcpServer::~TTcpServer()
{
    Stop();
}

uint16_t TTcpServer::Listen(const std::string& address, uint16_t port, std::string& error)
{
    error.clear();
    sockaddr_storage sa{};
    socklen_t saLen = 0;
    int family = AF_INET;
    auto* in = reinterpret_cast<sockaddr_in*>(&sa);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&sa);
    // An empty address binds to loopback only. The address must be numeric, since inet_pton
    // resolves no host names; it is tried as IPv4 first, then as IPv6.
    const std::string host = address.empty() ? "127.0.0.1" : address;
    if (inet_pton(AF_INET, host.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        saLen = sizeof(sockaddr_in);
    } else if (inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) == 1) {
        family = AF_INET6;
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        saLen = sizeof(sockaddr_in6);
    } else {
        error = "Invalid listen address " + host;
        return 0;
    }
    // Non-blocking, so that an accept retried after a shortage never waits for a client.
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = "Socket Error # " + std::to_string(errno) + " " + ErrnoText(errno);
        return 0;
    }
    int one = 1;
    // SO_REUSEADDR allows binding again while connections of an earlier run linger in TIME_WAIT; a
    // socket still listening on the port still gives EADDRINUSE.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), saLen) != 0 || ::listen(fd, 64) != 0) {
        const int err = errno;
        ::close(fd);
        error = kAddressInUse;
        if (err != EADDRINUSE)
            error = "Socket Error # " + std::to_string(err) + " " + ErrnoText(err);
        return 0;
    }
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    // With port 0 the system picks the port, so the real one is read back. StopListening and
    // ListeningPorts work with this number.
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    std::string boundAddress;
    uint16_t boundPort = 0;
    AddressOf(bound, boundAddress, boundPort);

    auto listener = std::make_unique<Listener>();
    listener->fd = fd;
    listener->port = boundPort;
    // The pipe lets CloseListener wake the accepting thread out of its poll at once.
    if (::pipe2(listener->wake, O_CLOEXEC) != 0) {
        ::close(fd);
        error = "Socket Error # " + std::to_string(errno) + " " + ErrnoText(errno);
        return 0;
    }
    Listener* raw = listener.get();
    // The lock is held until the thread is stored, so StopListening or Stop cannot take out a
    // listener whose thread member is not yet set and skip joining it. The raw pointer stays valid
    // when the vector grows, because the Listener lives on the heap.
    std::lock_guard<std::mutex> guard(listenersLock_);
    listeners_.push_back(std::move(listener));
    raw->thread = std::thread([this, raw] { AcceptLoop(raw); });
    return boundPort;
}

void TTcpServer::CloseListener(Listener& listener)
{
    // The order matters: wake the thread, join it, and only then close the descriptors, which the
    // loop polls until it returns. It must not run on the accepting thread itself, which cannot
    // join itself.
    if (listener.wake[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(listener.wake[1], &c, 1);
    }
    if (listener.thread.joinable())
        listener.thread.join();
    for (int* fd : {&listener.fd, &listener.wake[0], &listener.wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void TTcpServer::StopListening(uint16_t port)
{
    // The listeners are moved out under the lock and closed after it is released. The join may
    // wait for a hook on the accepting thread, and a hook that asks for ListeningPorts would
    // otherwise deadlock.
    std::vector<std::unique_ptr<Listener>> removed;
    {
        std::lock_guard<std::mutex> guard(listenersLock_);
        for (auto it = listeners_.begin(); it != listeners_.end();) {
            if ((*it)->port == port) {
                removed.push_back(std::move(*it));
                it = listeners_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& listener : removed)
        CloseListener(*listener);
}

std::vector<uint16_t> TTcpServer::ListeningPorts() const
{
    std::lock_guard<std::mutex> guard(listenersLock_);
    std::vector<uint16_t> ports;
    for (const auto& listener : listeners_)
        ports.push_back(listener->port);
    return ports;
}

void TTcpServer::SetConnectionLimit(size_t limit, Hook refuse)
{
    // Admit copies the limit and the hook under this lock, so both may be changed while the server
    // runs.
    std::lock_guard<std::mutex> guard(sessionsLock_);
    limit_ = limit;
    refuse_ = std::move(refuse);
}

void TTcpServer::SetNoThreadRefusal(Hook refuse)
{
    std::lock_guard<std::mutex> guard(sessionsLock_);
    refuseNoThread_ = std::move(refuse);
}

void TTcpServer::Tell(const std::string& text) const
{
    if (onLog_)
        onLog_(text);
}

void TTcpServer::AcceptLoop(Listener* listener)
{
    const std::string port = std::to_string(listener->port);
    // Out of descriptors (or memory) for a new connection: the listening socket stays readable,
    // so only the wake pipe is watched while a retry is due, and ended sessions are reaped
    // meanwhile, whether or not anything is accepted.
    bool starved = false;
    for (;;) {
        ReapFinished();
        pollfd p[2] = {{listener->wake[0], POLLIN, 0}, {listener->fd, POLLIN, 0}};
        // The time-out bounds how long ended sessions wait to be joined: 1000 ms normally, 100 ms
        // while starved. When starved only the first entry is polled, since the readable listening
        // socket would make poll return at once and spin.
        const int n = ::poll(p, starved ? 1 : 2, starved ? kStarvedRetryMs : kReapIntervalMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || p[0].revents)
            return;
        if (!starved && !(p[1].revents & POLLIN))
            continue;
        int err = 0;
        int fd = -1;
        if (DescriptorsRunShort(listener->fd, kDescriptorHeadroom)) {
            // Running into the headroom is treated like a real shortage: nothing is accepted, and
            // the client waits in the listen backlog.
            err = EMFILE;
        } else {
            fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_CLOEXEC);
            err = fd < 0 ? errno : 0;
        }
        if (fd < 0 && IsStarvation(err)) {
            // The shortage is logged when it begins, not at each retry.
            if (!starved)
                Tell("Cannot accept connections on IP port " + port + ": " + ErrnoText(err) +
                     "; waiting for sessions to end");
            starved = true;
            continue;
        }
        // EAGAIN also ends the shortage: the headroom check passed and merely no client was
        // waiting. Other accept errors leave the state as it is, and the loop goes on.
        if (starved && (fd >= 0 || err == EAGAIN || err == EWOULDBLOCK)) {
            Tell("Accepting connections on IP port " + port + " again");
            starved = false;
        }
        if (fd >= 0)
            Admit(fd);
    }
}

void TTcpServer::Admit(int fd)
{
    // The connection owns the descriptor from here on, so each return that has not handed it to a
    // session closes it.
    auto connection = std::make_unique<TTcpConnection>(fd);
    Hook refuse;
    size_t limit = 0;
    std::string failure;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        if (stopping_)
            return;
        // Sessions that are done but not yet joined do not count. With a limit of 2 and three
        // listed sessions, one of them done, active is 2 and the new client is refused.
        size_t active = 0;
        for (const auto& session : sessions_)
            active += session->done.load() ? 0 : 1;
        limit = limit_;
        if (limit != 0 && active >= limit) {
            refuse = refuse_;
        } else {
            auto session = std::make_unique<Session>();
            session->connection = std::move(connection);
            Session* raw = session.get();
            // The thread is stored and the session listed under the lock, so no reaper sees a
            // session without its thread. If the start throws, the connection is taken back from
            // the session for the refusal below.
            try {
                auto body = [this, raw] { Serve(raw); };
                raw->thread = startThread_ ? startThread_(body) : std::thread(body);
                sessions_.push_back(std::move(session));
                return;
            } catch (const std::exception& e) {
                // A task limit or no memory for a stack: this connection is refused, the server
                // goes on.
                failure = e.what();
                connection = std::move(session->connection);
                refuse = refuseNoThread_;
            }
        }
    }
    const std::string peer = connection->PeerAddress() + ":" + std::to_string(connection->PeerPort());
    if (!failure.empty())
        Tell("Could not start a thread for the connection from " + peer + " (" + failure + "); connection closed");
    else
        Tell("Refused the connection from " + peer + ": " + std::to_string(limit) + " sessions are served already");
    if (!refuse)
        return;
    // The hook runs after the lock is released, so it may call ConnectionCount, and a slow write
    // does not block other users of the session list. It does hold up accepting on this binding.
    try {
        refuse(*connection);
    } catch (const std::exception& e) {
        Tell("Could not tell " + peer + " why it was refused: " + e.what());
    }
}

void TTcpServer::Serve(Session* session)
{
    TTcpConnection& connection = *session->connection;
    // An exception leaving a thread function would end the whole process, so everything is caught
    // here.
    try {
        if (onConnect_)
            onConnect_(connection);
        while (onExecute_ && connection.Connected())
            onExecute_(connection);
    } catch (...) {
        // The hooks report their own errors; the connection ends either way.
        std::fprintf(stderr, "TTcpServer: a session ended with %s\n", CurrentExceptionText().c_str());
    }
    // The descriptor is free at once, not only when the accepting thread reaps this session.
    connection.Close();
    // Set last, so a session that no longer counts as active has already given its descriptor
    // back.
    session->done.store(true);
}

void TTcpServer::ReapFinished()
{
    // Ended sessions are moved out under the lock and joined outside it. Each is joined before the
    // list is destroyed, because destroying a joinable std::thread terminates the program.
    std::list<std::unique_ptr<Session>> finished;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if ((*it)->done.load()) {
                finished.push_back(std::move(*it));
                it = sessions_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& session : finished)
        session->thread.join();
}

size_t TTcpServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> guard(sessionsLock_);
    size_t count = 0;
    for (const auto& session : sessions_)
        count += session->done.load() ? 0 : 1;
    return count;
}

void TTcpServer::Stop()
{
    // Accepting threads are joined first, so these listeners admit nothing more once the sessions
    // are taken.
    std::vector<std::unique_ptr<Listener>> listeners;
    {
        std::lock_guard<std::mutex> guard(listenersLock_);
        listeners.swap(listeners_);
    }
    for (auto& listener : listeners)
        CloseListener(*listener);

    std::list<std::unique_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> guard(sessionsLock_);
        // While this is set, Admit drops a new socket without starting a session. Disconnect wakes
        // sessions waiting in a read or write; a hook busy elsewhere is waited for.
        stopping_ = true;
        for (auto& session : sessions_)
            session->connection->Disconnect();
        sessions.swap(sessions_);
    }
    // Joined without the lock, as a hook may still call ConnectionCount. Stop must not be called
    // from a session's hook, since that thread would have to join itself.
    for (auto& session : sessions)
        session->thread.join();
    std::lock_guard<std::mutex> guard(sessionsLock_);
    // Cleared again so that the server can be given new bindings after a Stop.
    stopping_ = false;
}

}  // namespace wyx
