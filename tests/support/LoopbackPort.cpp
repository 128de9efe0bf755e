// A free TCP port on the loopback address.

#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace wyx::sim {

namespace {

// Binds the port on the loopback address (0: any) and gives the bound port; 0 when it is taken.
uint16_t BindAndRelease(uint16_t wanted)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(wanted);
    socklen_t len = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

}  // namespace

uint16_t FreeLoopbackPort()
{
    return BindAndRelease(0);
}

uint16_t PortOutsideTheEphemeralRange()
{
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<int> range(20000, 32000);
    for (int tries = 0; tries < 100; ++tries)
        if (const uint16_t port = BindAndRelease(static_cast<uint16_t>(range(pick))))
            return port;
    return FreeLoopbackPort();
}

}  // namespace wyx::sim
