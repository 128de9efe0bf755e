// Pseudo-terminals and a receiving callback for the serial device tests.

#include "PtyHelpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <termios.h>
#include <unistd.h>

namespace wyx::test {

Pty::Pty()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed: " << errno;
        return;
    }
    path_ = name;
    termios t{};
    // On Linux, attributes set through the master apply to the slave's line, so this turns off
    // echo and newline conversion there.
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    // WriteMaster and ReadMaster count on EAGAIN and then wait in poll with a limit, so a stuck
    // peer cannot hang the test.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty()
{
    CloseMaster();
    // Held until here so that master reads do not fail with EIO after the driver closes its own
    // descriptor.
    if (slave_ >= 0)
        close(slave_);
}

std::string Pty::Options(const std::string& settings) const
{
    return std::string(kServerFlags) + "device=serialport:" + path_ + ";" + settings;
}

void Pty::WriteMaster(const std::string& bytes) const
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{master_, POLLOUT, 0};
            // The fatal assertion returns from this function only; the calling test runs on.
            ASSERT_GT(poll(&p, 1, 10000), 0) << "master side stuck";
        } else if (!(n < 0 && errno == EINTR)) {
            FAIL() << "master write failed: " << errno;
        }
    }
}

std::string Pty::ReadMaster(size_t count, std::chrono::milliseconds deadline) const
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        // Goes back to the deadline check, so an interrupted poll is retried and an expired one
        // ends the loop.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    // May be shorter than count after a time-out or a read error; callers compare the content.
    return got;
}

void Pty::CloseMaster()
{
    if (master_ >= 0)
        close(master_);
    // Makes a second call do nothing, as when the destructor follows a test that closed the master
    // itself.
    master_ = -1;
}

void Receiver::Callback(uint8_t handle, uint32_t kind, uint32_t data, void* user)
{
    auto* self = static_cast<Receiver*>(user);
    std::lock_guard<std::mutex> guard(self->lock);
    if (kind == kDevEventByte) {
        self->data.push_back(static_cast<char>(data));
    } else if (kind == kDevEventWritten) {
        self->written.push_back(data);
    } else if (kind == kDevEventDataArrived) {
        self->masks.push_back(data);
        char buffer[512];
        uint16_t count = 0;
        // A full buffer means more may be waiting: 1300 bytes come as 512, 512 and 276, and the
        // short read ends the loop.
        do {
            count = 0;
            self->lastReadCode = DevRead(handle, buffer, sizeof buffer, &count);
            self->data.append(buffer, count);
        } while (self->lastReadCode == kDevOk && count == sizeof buffer);
        if (data & kDevMaskLineLost)
            self->lineLost = true;
    }
    // All fields change under the lock, so a WaitFor condition sees an event's data, masks and
    // flags together.
    self->changed.notify_all();
}

std::string RandomBytes(size_t count, unsigned seed)
{
    // The standard fixes this generator's sequence, so a seed gives the same bytes on each run.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace wyx::test
