/*
 * Starts the server program with settings of its own and talks to it over loopback TCP. The
 * constructor of the server class writes the ini file, launches the process and takes the port
 * number from its first output line; a client then connects to that port. Received bytes pass
 * through one buffer per client, which the text reads, byte reads and packet reads all consume
 * from the front, so they can be mixed on one connection. Waiting is done in short polls against a
 * steady-clock deadline.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "foundation/WellKnownIds.h"
#include "protocol/WYXParameter.h"
#include "protocol/WYXProtocol.h"

namespace wyx::test {

namespace fs = std::filesystem;

TTempDir::TTempDir()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "wyxserial-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TTempDir::~TTempDir()
{
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TServerProcess::TServerProcess(const std::string& configHome, const std::string& iniText)
{
    const fs::path folder = fs::path(configHome) / "Zorva/wyxserial/1.0";
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the process starts.
    std::ofstream(folder / "wyxserial.ini") << iniText;

    process_ = std::make_unique<sim::TSimProcess>(
        std::string(WYX_PROGRAM_DIR) + "/wyxserial", std::vector<std::string>{"--minimized", "--port", "0"},
        std::vector<std::string>{"XDG_CONFIG_HOME=" + configHome, "QT_QPA_PLATFORM=offscreen"}, std::chrono::seconds(30));
    // Text that is no number gives 0, which tests check for as a failed start.
    port_ = static_cast<uint16_t>(std::atoi(process_->FirstLine().c_str()));
}

TServerProcess::~TServerProcess() = default;

int TServerProcess::Stop(std::chrono::milliseconds timeout)
{
    return process_->Stop(SIGTERM, timeout);
}

TClient::TClient(uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Without this, a small write could be held back until earlier data is acknowledged.
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TClient::~TClient()
{
    Close();
}

void TClient::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting the descriptor lets the destructor call this again without closing a number that
    // has since been reused.
    fd_ = -1;
}

void TClient::Send(const std::string& bytes)
{
    // A send may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL turns a
    // broken connection into an error return instead of a SIGPIPE that would end the test program;
    // the rest is then dropped silently.
    size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

void TClient::ShutdownSending()
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_WR);
}

// False means either that nothing came in time or that the connection ended; callers tell these
// apart by closed_, which is never reset.
bool TClient::Receive(int timeoutMs)
{
    if (fd_ < 0 || closed_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string TClient::ReadUntil(const std::string& marker, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    size_t at;
    // The search comes first in the condition, so buffered text is found even with a zero
    // time-out, and the last bytes received are still searched.
    while ((at = buffer_.find(marker)) == std::string::npos && !closed_ && std::chrono::steady_clock::now() < end)
        Receive(20);
    std::string out;
    if (at == std::string::npos) {
        out.swap(buffer_);
        return out;
    }
    out = buffer_.substr(0, at + marker.size());
    // What follows the marker stays for the next read.
    buffer_.erase(0, at + marker.size());
    return out;
}

std::string TClient::Command(const std::string& line, std::chrono::milliseconds timeout)
{
    SendLine(line);
    std::string reply = ReadUntil("> ", timeout);
    // The prompt is missing after a time-out or a close, and the text is then returned whole:
    // "value 3\r\n> " becomes "value 3\r\n".
    if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "> ") == 0)
        reply.resize(reply.size() - 2);
    return reply;
}

std::string TClient::ReadBytes(size_t count, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (buffer_.size() < count && !closed_ && std::chrono::steady_clock::now() < end)
        Receive(20);
    std::string out = buffer_.substr(0, std::min(count, buffer_.size()));
    buffer_.erase(0, out.size());
    return out;
}

bool TClient::WaitClosed(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!closed_ && std::chrono::steady_clock::now() < end)
        Receive(20);
    return closed_;
}

std::vector<std::unique_ptr<TWYXPacket>> ReadPackets(TClient& client, size_t count, std::chrono::milliseconds timeout,
                                                     bool untilListEnd)
{
    TWYXProtocol reassembler;
    reassembler.SetTimeout(0);
    std::vector<std::unique_ptr<TWYXPacket>> packets;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (packets.size() < count && std::chrono::steady_clock::now() < end) {
        // One byte at a time leaves whatever follows the last wanted packet in the client's
        // buffer; a larger read would lose it with the local reassembler.
        const std::string bytes = client.ReadBytes(1, std::chrono::milliseconds(50));
        if (!bytes.empty())
            reassembler.AddData(bytes.data(), bytes.size());
        bool timedOut = false;
        while (reassembler.GetPacketCount() > 0)
            packets.push_back(reassembler.GetPacket(timedOut));
        if (untilListEnd && !packets.empty() && packets.back()->GetParameter() &&
            packets.back()->GetParameter()->GetID() == kIdListEnd)
            break;
    }
    return packets;
}

}  // namespace wyx::test
