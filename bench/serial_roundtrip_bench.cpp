// deps: wyx_testsupport wyx_protocol wyx_foundation
// Round trip of one GETVAL over TCP to the simulated modem network on a pseudo-terminal: through
// wyxserial in raw mode, and through socat (TCP to the pseudo-terminal) as the floor to compare with.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXPacket.h"
#include "protocol/WYXProtocol.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int stdoutFd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, argv;
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> a = args;
    for (auto& v : a)
        argv.push_back(v.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    pid_t pid = -1;
    if (posix_spawnp(&pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void StopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

int Connect(uint16_t port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string ReadUntil(int fd, const std::string& marker)
{
    std::string got;
    char c;
    while (got.find(marker) == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
        got += c;
    return got;
}

// One GETVAL written, its VALUE read back whole.
void RoundTrips(benchmark::State& state, int fd)
{
    const std::string request = wyx::sim::BuildRequest({wyx::kWyxCmdGetVal, wyx::kIdFirmware, 2});
    wyx::TWYXProtocol reassembler;
    reassembler.SetTimeout(0);
    for (auto _ : state) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        while (reassembler.GetPacketCount() == 0) {
            char buf[512];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                state.SkipWithError("connection closed");
                return;
            }
            reassembler.AddData(buf, static_cast<size_t>(n));
        }
        bool timedOut = false;
        benchmark::DoNotOptimize(reassembler.GetPacket(timedOut));
    }
}

std::string ProgramDir()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

void BM_GetValThroughWyxserial(benchmark::State& state)
{
    wyx::sim::TSimNetwork sim;
    sim.SetValue(1, wyx::kIdFirmware, "FW 4.2");
    const fs::path config = fs::temp_directory_path() / ("wyxserial-bench-" + std::to_string(::getpid()));
    fs::create_directories(config / "Zorva/wyxserial/1.0");
    std::ofstream(config / "Zorva/wyxserial/1.0/wyxserial.ini")
        << "[Settings]\nPorts=COM1\nKeepOpen=0\n[COM1]\nDevice=" << sim.SlavePath() << "\n";
    int out[2];
    if (::pipe(out) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    pid_t pid = Spawn({ProgramDir() + "/wyxserial", "--minimized", "--port", "0"},
                      {"XDG_CONFIG_HOME=" + config.string(), "QT_QPA_PLATFORM=offscreen"}, out[1]);
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    const int fd = Connect(static_cast<uint16_t>(std::atoi(line.c_str())));
    if (pid <= 0 || fd < 0) {
        state.SkipWithError("wyxserial did not start");
        StopProcess(pid);
        return;
    }
    ReadUntil(fd, "> ");
    const std::string open = "open COM1\r\n";
    ::send(fd, open.data(), open.size(), MSG_NOSIGNAL);
    ReadUntil(fd, "> ");
    const std::string raw = "mode raw\r\n";
    ::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
    ReadUntil(fd, "RAW\r\n");
    RoundTrips(state, fd);
    ::close(fd);
    StopProcess(pid);
    std::error_code ec;
    fs::remove_all(config, ec);
}
BENCHMARK(BM_GetValThroughWyxserial)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetValThroughSocat(benchmark::State& state)
{
    wyx::sim::TSimNetwork sim;
    sim.SetValue(1, wyx::kIdFirmware, "FW 4.2");
    const uint16_t port = wyx::sim::FreeLoopbackPort();
    pid_t pid = Spawn({"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,nodelay",
                       "FILE:" + sim.SlavePath() + ",raw,echo=0"},
                      {}, -1);
    const int fd = Connect(port);
    if (pid <= 0 || fd < 0) {
        state.SkipWithError("socat did not start");
        StopProcess(pid);
        return;
    }
    RoundTrips(state, fd);
    ::close(fd);
    StopProcess(pid);
}
BENCHMARK(BM_GetValThroughSocat)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
