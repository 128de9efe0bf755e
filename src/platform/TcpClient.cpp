/*
 * Opens TCP connections with a bounded wait and reads from them through a buffer. Connect and
 * PortAnswers share OpenConnection, which resolves the host and tries its addresses in turn
 * against one deadline. Reads are served from buffer_ starting at bufferPos_, and Fill fetches
 * more from the socket when that is not enough. A failed receive or send goes through Disconnect,
 * which also empties the buffer, before ESocketClosed is thrown, so the object can then be
 * connected again.
 */
#include "platform/TcpClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace wyx {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time-out as a wait without end. Less than a
// millisecond left counts as 0.
int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Connects one address within the time-out; the connected socket, or -1 with err set.
int ConnectAddress(const addrinfo* ai, int timeoutMs, int& err)
{
    // The socket starts non-blocking so that connect returns at once with EINPROGRESS and poll can
    // limit the wait.
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            // errno is saved before close, which may change it.
            err = errno;
            ::close(fd);
            return -1;
        }
        pollfd p{fd, POLLOUT, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            err = ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        // poll reporting the socket ready only means that the attempt has ended; SO_ERROR tells
        // whether it succeeded (0) or why it failed.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (r < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
            err = r < 0 ? errno : (soError != 0 ? soError : errno);
            ::close(fd);
            return -1;
        }
    }
    // Back to blocking mode, so that send in Write waits for room instead of failing with EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Turns off Nagle's algorithm, so a short write is not held back until earlier data is
    // acknowledged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int OpenConnection(const std::string& host, uint16_t port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int gai = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (gai != 0) {
        const bool notFound = gai == EAI_NONAME || gai == EAI_FAIL || gai == EAI_NODATA;
        // getaddrinfo codes are not errno values, so the system error is 0 and the text comes from
        // gai_strerror.
        throw ESocketConnectError(notFound ? TSocketErrorKind::HostNotFound : TSocketErrorKind::Other,
                                  0, std::string("Host not found: ") + ::gai_strerror(gai));
    }
    // The time starts after the name lookup and is shared by all addresses: of 5000 ms, a first
    // address that is refused after 2000 leaves 3000 for the next.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int err = ECONNREFUSED;
    int fd = -1;
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
        fd = ConnectAddress(ai, RemainingMs(deadline), err);
        // After a time-out the remaining addresses are not tried; other errors move on to the next
        // one, and the last error is the one reported.
        if (fd < 0 && err == ETIMEDOUT)
            break;
    }
    ::freeaddrinfo(list);
    if (fd >= 0)
        return fd;
    const TSocketErrorKind kind = err == ECONNREFUSED ? TSocketErrorKind::Refused
                                  : err == ETIMEDOUT  ? TSocketErrorKind::TimedOut
                                                      : TSocketErrorKind::Other;
    throw ESocketConnectError(kind, err, std::string("Socket error: ") + std::strerror(err));
}

}  // namespace

TTcpClient::~TTcpClient()
{
    Disconnect();
}

void TTcpClient::Connect()
{
    // Closing first also drops unread bytes of the old connection, and leaves the object
    // disconnected if OpenConnection throws.
    Disconnect();
    fd_ = OpenConnection(Host, Port, ConnectTimeout);
}

void TTcpClient::Disconnect()
{
    // The test and the reset to -1 make repeated calls harmless, so the descriptor is not closed
    // twice.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    bufferPos_ = 0;
}

bool TTcpClient::Fill(int timeoutMs)
{
    if (fd_ < 0)
        throw ESocketClosed("Not connected.");
    pollfd p{fd_, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    char chunk[4096];
    ssize_t n;
    do {
        n = ::recv(fd_, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    // recv gives 0 when the peer has closed its side and a negative value on an error; both end
    // the connection.
    if (n <= 0) {
        Disconnect();
        throw ESocketClosed("Connection closed gracefully.");
    }
    // The buffer is emptied only when all of it has been read, so unread bytes stay in front of
    // the new ones.
    if (bufferPos_ == buffer_.size()) {
        buffer_.clear();
        bufferPos_ = 0;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
}

uint8_t TTcpClient::ReadByte()
{
    if (bufferPos_ >= buffer_.size() && !Fill(ReadTimeout))
        throw ESocketReadTimeout("Read timed out.");
    return static_cast<uint8_t>(buffer_[bufferPos_++]);
}

std::string TTcpClient::ReadLn()
{
    // One deadline covers the whole line, so a peer sending a byte now and then cannot stretch the
    // wait. At a time-out the partial line stays in the buffer, and the next call continues with
    // it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReadTimeout);
    for (;;) {
        const size_t lf = buffer_.find('\n', bufferPos_);
        if (lf != std::string::npos) {
            std::string line = buffer_.substr(bufferPos_, lf - bufferPos_);
            bufferPos_ = lf + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        // Checked only while no LF is buffered, to stop the buffer growing without limit.
        if (buffer_.size() - bufferPos_ > kMaxLineLength) {
            Disconnect();
            throw ESocketClosed("Line too long.");
        }
        if (!Fill(RemainingMs(deadline)))
            throw ESocketReadTimeout("Read timed out.");
    }
}

bool TTcpClient::InputBufferEmpty()
{
    if (bufferPos_ < buffer_.size())
        return false;
    if (fd_ < 0)
        return true;
    try {
        // A time-out of 0 only looks at what has already arrived. Bytes found are moved into the
        // buffer, where the next read gets them.
        return !Fill(0);
    } catch (const ESocketClosed&) {
        return true;
    }
}

void TTcpClient::Write(std::string_view bytes)
{
    if (fd_ < 0)
        throw ESocketClosed("Not connected.");
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE, which would end the process by default. send may take only part of the bytes,
        // hence the loop.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Disconnect();
            throw ESocketClosed("Write failed.");
        }
        done += static_cast<size_t>(n);
    }
}

bool TTcpClient::PortAnswers(const std::string& host, uint16_t port, int timeoutMs)
{
    // Works on a descriptor of its own, without a client object; a host name that cannot be
    // resolved also gives false.
    try {
        const int fd = OpenConnection(host, port, timeoutMs);
        ::close(fd);
        return true;
    } catch (const ESocketConnectError&) {
        return false;
    }
}

}  // namespace wyx
