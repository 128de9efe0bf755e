/*
 * Gives port tests their surroundings: a log that remembers its lines, a folder per test, packets
 * read from a port, and a second process that competes for a device. Bytes from the port go into a
 * protocol object until it holds a whole packet or the time is up. Two pipes keep parent and child
 * in step: one reports the lock result, the other ends the child when closed.
 */
#include "PortTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"
#include "serialserver/SerialPort.h"

namespace wyx::test {

namespace {
// Packets are moved as bytes here: the tests need no ID file.
const bool kKeepRunningWithoutIdFile = [] {
    TWYXIdentifiers::SetFailureHandler([](int) {});
    return true;
}();
}  // namespace

void RecordingLog::Log(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(text);
}

void RecordingLog::LogDetail(const std::string& text)
{
    Log(text);
}

std::vector<std::string> RecordingLog::Lines() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
}

bool RecordingLog::Contains(const std::string& text) const
{
    // Searches a copy, so lock_ is not held meanwhile. A line matches only as a whole, not by a
    // part of it.
    const auto lines = Lines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TempFolder::TempFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterised tests contain '/', which would split the name into nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = std::filesystem::temp_directory_path() / ("wyx-ports-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::unique_ptr<TWYXPacket> ReadPacketFrom(TSerialPort& port, std::chrono::milliseconds timeout, int32_t* code)
{
    TWYXProtocol reassembler;
    reassembler.SetTimeout(0);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With no time left at the start, the caller gets this code without the port being asked.
    int32_t rc = TSerialPort::kWaitTimedOut;
    while (reassembler.GetPacketCount() == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        rc = port.WaitForData(left);
        if (rc != 0)
            break;
        const std::string bytes = port.Read(0);
        reassembler.AddData(bytes.data(), bytes.size());
    }
    if (code)
        *code = rc;
    bool timedOut = false;
    return reassembler.GetPacketCount() > 0 ? reassembler.GetPacket(timedOut) : nullptr;
}

ExclusiveHolderProcess::ExclusiveHolderProcess(const std::string& device)
{
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls in the child of a threaded process.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // LOCK_NB makes a device locked elsewhere report 0 at once instead of blocking the child
        // and, with it, the parent.
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
        [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        char c;
        // Blocks until the parent closes its end; end of file then lets the child exit, which
        // drops the lock.
        n = ::read(release[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    // Waits for the child's answer, so Holding() is settled when the constructor returns.
    holding_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
}

ExclusiveHolderProcess::~ExclusiveHolderProcess()
{
    // Must come before waitpid: the child ends only after this close.
    if (release_ >= 0)
        ::close(release_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace wyx::test
