/*
 * Runs wyxserial as a child process with settings of its own. The constructor makes a temporary
 * config folder, picks the port and writes the ini file; Start launches the program against that
 * folder and returns once the port accepts connections. Folder and port outlive Stop, which is why
 * a later Start finds the same server settings. An empty configHome_ or a zero port_ marks a
 * failed setup, and Start then refuses to run.
 */
#include "SerialServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LoopbackPort.h"
#include "SimProcess.h"

namespace wyx::sim {

namespace fs = std::filesystem;

namespace {

// A sanitizer build of the server on a loaded machine takes its time to come up.
constexpr auto kStartWait = std::chrono::seconds(60);

// Tries a connection and drops it at once. The socket does not block, so a try that stays pending
// costs at most 500 ms.
bool PortAnswers(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (!answered && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // A socket becomes writable when the connection fails as well, so SO_ERROR decides whether
        // it was made.
        answered = ::poll(&p, 1, 500) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
                   error == 0;
    }
    ::close(fd);
    return answered;
}

}  // namespace

TSerialServerFixture::TSerialServerFixture(const std::vector<TServerPortSection>& ports, const std::string& settings)
{
    std::string pattern = (fs::temp_directory_path() / "wyxserialfixture-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern then holds the real folder
    // name.
    if (!::mkdtemp(pattern.data()))
        return;  // Start fails
    configHome_ = pattern;
    port_ = PortOutsideTheEphemeralRange();

    std::string names, sections;
    for (const TServerPortSection& port : ports) {
        names += (names.empty() ? "" : ",") + port.name;
        // For COM1 and COM2, names becomes "COM1,COM2" and sections holds two blocks. The next
        // header follows port.more directly, hence its need to end in CR LF.
        sections += "[" + port.name + "]\r\nDevice=" + port.device + "\r\n" + port.more;
    }
    const fs::path folder = fs::path(configHome_) / "Zorva/wyxserial/1.0";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The test's settings must come before the port sections, or they would belong to the last
    // port. The unnamed stream closes at the end of the statement, so the file is complete before
    // any Start.
    std::ofstream(folder / "wyxserial.ini") << "[Settings]\r\nCommandModePort=" << port_ << "\r\nPorts=" << names
                                            << "\r\n" << settings << sections;
}

TSerialServerFixture::~TSerialServerFixture()
{
    // The server has to end before its folder is removed.
    Stop();
    if (!configHome_.empty()) {
        std::error_code ec;
        fs::remove_all(configHome_, ec);
    }
}

bool TSerialServerFixture::Start()
{
    if (Running())
        return true;
    if (configHome_.empty() || port_ == 0)
        return false;
    // The command port is also named on the command line: the server then prints it once it
    // listens there, which tells its start from another program answering on the same port.
    try {
        process_ = std::make_unique<TSimProcess>(
            std::string(WYX_PROGRAM_DIR) + "/wyxserial",
            std::vector<std::string>{"--minimized", "--port", std::to_string(port_)},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + configHome_, "QT_QPA_PLATFORM=offscreen"}, kStartWait);
    } catch (const std::exception&) {
        process_.reset();
        return false;
    }
    // With port 23456 the first line must be "23456"; anything else counts as a failed start.
    if (process_->FirstLine() != std::to_string(port_)) {
        Stop();
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + kStartWait;
    while (!PortAnswers(port_)) {
        // A result of zero or more means the process has ended, so a server that dies early is not
        // waited for until the deadline.
        if (std::chrono::steady_clock::now() >= end || process_->Wait(std::chrono::milliseconds(0)) >= 0) {
            Stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void TSerialServerFixture::Stop()
{
    if (process_)
        process_->Stop(SIGTERM, std::chrono::seconds(15));
    // Without a process, Running gives false, Pid gives -1 and another Stop does nothing.
    process_.reset();
}

bool TSerialServerFixture::Running() const
{
    return process_ && process_->Wait(std::chrono::milliseconds(0)) < 0;
}

pid_t TSerialServerFixture::Pid() const
{
    return process_ ? process_->Pid() : -1;
}

}  // namespace wyx::sim
