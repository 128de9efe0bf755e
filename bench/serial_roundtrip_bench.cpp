// deps: wyx_testsupport wyx_protocol wyx_foundation
// Round trips of one GETVAL over TCP to the simulated modem network on a pseudo-terminal, all in
// one run against the same simulator: socat (TCP to the pseudo-terminal, the floor to compare
// with), wyxserial's raw IP port, its raw mode and its text command "wyx get". The same again as a
// program outside the suite sees it (plain_roundtrip.py beside this file): a plain socket client in
// front of a simulator of its own that acknowledges every request before it answers, through socat,
// the raw IP port and "wyx get" (left out when python3 cannot run it). The modes take turns in
// blocks, so a machine whose load changes during the run treats them alike; the summary gives p50
// and p99 of each and their ratio to the socat of the same view. Then 1, 8 and 64 clients share the
// raw IP port, taking turns in blocks in the same way: exchanges per second and the count of answers
// that reached a client other than the asker.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPort.h"
#include "SimClient.h"
#include "SimNetwork.h"
#include "SummaryMain.h"
#include "foundation/WellKnownIds.h"
#include "protocol/WYXPacket.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kAnswerTimeoutMs = 3000;
constexpr int kExchangesPerBlock = 200;
constexpr int kWarmUpExchanges = 5;
// Long enough for the previous user of the pseudo-terminal (a socat child, a wyxserial port
// closed with its last session) to have let go of it.
constexpr auto kHandOverPause = std::chrono::milliseconds(150);

// Starts a program; its standard error goes nowhere (the server's debug lines would drown the
// results).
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
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// Receives into buffer until done(buffer) holds; false when the peer closed or nothing came
// within the time-out.
template <typename Done>
bool ReceiveUntil(int fd, std::string& buffer, Done done)
{
    while (!done(buffer)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kAnswerTimeoutMs) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

bool ReceiveText(int fd, const std::string& marker)
{
    std::string got;
    return ReceiveUntil(fd, got, [&](const std::string& b) { return b.find(marker) != std::string::npos; });
}

bool SendAll(int fd, const std::string& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

size_t PacketSize(const std::string& b)
{
    if (b.size() < 3)
        return 0;
    return ((static_cast<size_t>(static_cast<uint8_t>(b[1])) << 8) | static_cast<uint8_t>(b[2])) + 5;
}

uint16_t PacketReqId(const std::string& b)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(b[4]) << 8) | static_cast<uint8_t>(b[5]));
}

// One raw exchange: the GETVAL out, its answer packet in. The answer's request id, or -1 when
// none came.
int RawExchange(int fd, const std::string& request, std::string& pending)
{
    if (!SendAll(fd, request))
        return -1;
    if (!ReceiveUntil(fd, pending, [](const std::string& b) { return PacketSize(b) > 0 && b.size() >= PacketSize(b); }))
        return -1;
    const int reqId = PacketReqId(pending);
    pending.erase(0, PacketSize(pending));
    return reqId;
}

enum class Mode { Socat, RawIpPort, RawMode, TextGet, PlainSocat, PlainRawIpPort, PlainTextGet };
constexpr Mode kModes[] = {Mode::Socat,      Mode::RawIpPort,      Mode::RawMode,     Mode::TextGet,
                           Mode::PlainSocat, Mode::PlainRawIpPort, Mode::PlainTextGet};

const char* ModeName(Mode m)
{
    switch (m) {
    case Mode::Socat: return "socat TCP-to-pty";
    case Mode::RawIpPort: return "wyxserial raw IP port";
    case Mode::RawMode: return "wyxserial mode raw";
    case Mode::TextGet: return "wyxserial wyx get";
    case Mode::PlainSocat: return "plain: socat";
    case Mode::PlainRawIpPort: return "plain: raw IP port";
    case Mode::PlainTextGet: return "plain: wyx get";
    }
    return "";
}

bool IsPlain(Mode m)
{
    return m == Mode::PlainSocat || m == Mode::PlainRawIpPort || m == Mode::PlainTextGet;
}

// The socat row that a mode's ratios are taken against: the one of the same view.
Mode FloorOf(Mode m)
{
    return IsPlain(m) ? Mode::PlainSocat : Mode::Socat;
}

// The plain client and its simulator, a script beside this file.
const std::string kPlainScript = std::string(WYX_BENCH_DIR) + "/plain_roundtrip.py";

// Reads what fd gives until it closes.
std::string ReadAll(int fd)
{
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    return text;
}

// Starts a program with its standard output on a pipe; the pipe's read end, or -1.
int SpawnReading(const std::vector<std::string>& args, pid_t& pid)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return -1;
    pid = Spawn(args, {}, out[1]);
    ::close(out[1]);
    if (pid <= 0) {
        ::close(out[0]);
        return -1;
    }
    return out[0];
}

// The simulator, socat and wyxserial, started once for the whole run.
class TRig {
public:
    TRig()
    {
        sim_.SetValue(1, wyx::kIdFirmware, "FW 4.2");
        socatPort_ = wyx::sim::FreeLoopbackPort();
        socat_ = Spawn({"socat", "-t", "0.02", "TCP-LISTEN:" + std::to_string(socatPort_) + ",bind=127.0.0.1,reuseaddr,fork,nodelay",
                        "FILE:" + sim_.SlavePath() + ",raw,echo=0"},
                       {}, -1);
        rawPort_ = wyx::sim::FreeLoopbackPort();
        StartPlainSim();
        config_ = fs::temp_directory_path() / ("wyxserial-bench-" + std::to_string(::getpid()));
        fs::create_directories(config_ / "Zorva/wyxserial/1.0");
        std::ofstream ini(config_ / "Zorva/wyxserial/1.0/wyxserial.ini");
        ini << "[Settings]\nPorts=COM1" << (PlainReady() ? ",COM2" : "") << "\nKeepOpen=0\nTimeout="
            << kAnswerTimeoutMs << "\n[COM1]\nDevice=" << sim_.SlavePath() << "\nIPPort=" << rawPort_ << "\n";
        if (PlainReady())
            ini << "[COM2]\nDevice=" << plainPty_ << "\nIPPort=" << plainRawPort_ << "\n";
        ini.close();
        int out[2];
        if (::pipe(out) != 0)
            return;
        server_ = Spawn({ProgramDir() + "/wyxserial", "--minimized", "--port", "0"},
                        {"XDG_CONFIG_HOME=" + config_.string(), "QT_QPA_PLATFORM=offscreen"}, out[1]);
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        commandPort_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    }
    ~TRig()
    {
        StopProcess(server_);
        StopProcess(socat_);
        StopProcess(plainSocat_);
        StopProcess(plainSim_);
        std::error_code ec;
        fs::remove_all(config_, ec);
    }
    TRig(const TRig&) = delete;
    TRig& operator=(const TRig&) = delete;

    bool Ready() const { return socat_ > 0 && server_ > 0 && commandPort_ != 0; }
    // The plain client's simulator and its socat run.
    bool PlainReady() const { return !plainPty_.empty() && plainSocat_ > 0; }

    // One block of the plain client: its round trips in microseconds (warm-up included); empty
    // when it failed.
    std::vector<double> RunPlainClient(Mode mode, int count) const
    {
        std::this_thread::sleep_for(kHandOverPause);
        const uint16_t port = mode == Mode::PlainSocat ? plainSocatPort_ : mode == Mode::PlainRawIpPort ? plainRawPort_ : commandPort_;
        pid_t pid = -1;
        const int fd = SpawnReading({"python3", kPlainScript, "client", "127.0.0.1", std::to_string(port),
                                     mode == Mode::PlainTextGet ? "text" : "raw", "COM2", std::to_string(count)},
                                    pid);
        if (fd < 0)
            return {};
        const std::string out = ReadAll(fd);
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::vector<double> times;
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = out.find('\n', at);
            times.push_back(std::atof(out.substr(at, end - at).c_str()));
            at = end == std::string::npos ? out.size() : end + 1;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || times.size() != static_cast<size_t>(count))
            return {};
        return times;
    }

    // A connection ready for exchanges of the mode, after the pause that lets the previous user of
    // the pseudo-terminal go; -1 when it cannot be had.
    int Open(Mode mode) const
    {
        std::this_thread::sleep_for(kHandOverPause);
        return OpenNext(mode);
    }
    // The same without the pause, for one more connection of a mode already in use.
    int OpenNext(Mode mode) const
    {
        switch (mode) {
        case Mode::Socat:
            return Connect(socatPort_);
        case Mode::RawIpPort:
            return Connect(rawPort_);
        case Mode::RawMode:
        case Mode::TextGet: {
            const int fd = Connect(commandPort_);
            bool ok = fd >= 0 && ReceiveText(fd, "> ") && SendAll(fd, "open COM1\r\n") && ReceiveText(fd, "> ");
            if (ok && mode == Mode::RawMode)
                ok = SendAll(fd, "mode raw\r\n") && ReceiveText(fd, "RAW\r\n");
            if (!ok && fd >= 0)
                ::close(fd);
            return ok ? fd : -1;
        }
        case Mode::PlainSocat:
        case Mode::PlainRawIpPort:
        case Mode::PlainTextGet:
            break;  // the plain client connects by itself
        }
        return -1;
    }

private:
    static std::string ProgramDir() { return fs::canonical("/proc/self/exe").parent_path().string(); }

    // The plain client's own simulator (it prints its pseudo-terminal) and a socat in front of it.
    void StartPlainSim()
    {
        const int fd = SpawnReading({"python3", kPlainScript, "sim"}, plainSim_);
        if (fd < 0)
            return;
        char c;
        while (::read(fd, &c, 1) == 1 && c != '\n')
            plainPty_ += c;
        ::close(fd);
        if (plainPty_.empty())
            return;
        plainSocatPort_ = wyx::sim::FreeLoopbackPort();
        plainRawPort_ = wyx::sim::FreeLoopbackPort();
        plainSocat_ = Spawn({"socat", "-t", "0.02", "TCP-LISTEN:" + std::to_string(plainSocatPort_) + ",bind=127.0.0.1,reuseaddr,fork,nodelay",
                             "FILE:" + plainPty_ + ",raw,echo=0"},
                            {}, -1);
    }

    wyx::sim::TSimNetwork sim_;
    fs::path config_;
    pid_t socat_ = -1;
    pid_t server_ = -1;
    uint16_t socatPort_ = 0;
    uint16_t rawPort_ = 0;
    uint16_t commandPort_ = 0;
    pid_t plainSim_ = -1;
    pid_t plainSocat_ = -1;
    std::string plainPty_;
    uint16_t plainSocatPort_ = 0;
    uint16_t plainRawPort_ = 0;
};

TRig& Rig()
{
    static TRig rig;
    return rig;
}

// Round-trip times in microseconds of each mode, gathered by every run of the interleaved
// benchmark; printed as a table at the end.
std::map<Mode, std::vector<double>>& Samples()
{
    static std::map<Mode, std::vector<double>> samples;
    return samples;
}

// One block of exchanges on a fresh connection of the mode. False when the mode failed.
bool RunBlock(Mode mode, std::vector<double>& latencies)
{
    if (IsPlain(mode)) {
        if (!Rig().PlainReady())
            return true;  // no python3: the plain view is left out
        const std::vector<double> times = Rig().RunPlainClient(mode, kWarmUpExchanges + kExchangesPerBlock);
        if (times.empty())
            return false;
        latencies.insert(latencies.end(), times.begin() + kWarmUpExchanges, times.end());
        return true;
    }
    const int fd = Rig().Open(mode);
    if (fd < 0)
        return false;
    const std::string getval = wyx::sim::BuildRequest({wyx::kWyxCmdGetVal, wyx::kIdFirmware, 2});
    const std::string text = "wyx get 1.650\r\n";
    std::string pending;
    bool ok = true;
    for (int i = 0; ok && i < kWarmUpExchanges + kExchangesPerBlock; ++i) {
        const auto start = Clock::now();
        if (mode == Mode::TextGet) {
            std::string reply;
            ok = SendAll(fd, text) &&
                 ReceiveUntil(fd, reply, [](const std::string& b) { return b.find("\r\n> ") != std::string::npos; }) &&
                 reply.find("value FW 4.2") != std::string::npos;
        } else {
            ok = RawExchange(fd, getval, pending) == 3;
        }
        const auto end = Clock::now();
        if (ok && i >= kWarmUpExchanges)
            latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    ::close(fd);
    return ok;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t index = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[index];
}

// Each iteration is one round: a block of exchanges in every mode, in turn.
void BM_RoundTripInterleaved(benchmark::State& state)
{
    if (!Rig().Ready()) {
        state.SkipWithError("socat or wyxserial did not start");
        return;
    }
    for (auto _ : state) {
        for (const Mode mode : kModes) {
            if (!RunBlock(mode, Samples()[mode])) {
                state.SkipWithError((std::string(ModeName(mode)) + " failed").c_str());
                return;
            }
        }
    }
    const double socat = Percentile(Samples()[Mode::Socat], 0.5);
    state.counters["socat_p50_us"] = socat;
    state.counters["rawip_x"] = Percentile(Samples()[Mode::RawIpPort], 0.5) / socat;
    state.counters["rawmode_x"] = Percentile(Samples()[Mode::RawMode], 0.5) / socat;
    state.counters["wyxget_x"] = Percentile(Samples()[Mode::TextGet], 0.5) / socat;
    const double plainSocat = Percentile(Samples()[Mode::PlainSocat], 0.5);
    if (plainSocat > 0) {
        state.counters["plain_rawip_x"] = Percentile(Samples()[Mode::PlainRawIpPort], 0.5) / plainSocat;
        state.counters["plain_wyxget_x"] = Percentile(Samples()[Mode::PlainTextGet], 0.5) / plainSocat;
    }
}
BENCHMARK(BM_RoundTripInterleaved)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client counts that share the raw IP port, in the order they take turns.
constexpr int kSharedClientCounts[] = {1, 8, 64};
constexpr int kSharedRounds = 6;
constexpr auto kSharedBlock = std::chrono::milliseconds(500);

struct TSharedPortResult {
    int64_t exchanges = 0;
    double seconds = 0;
    int64_t wrongClient = 0;
    int64_t lost = 0;
    std::vector<double> roundRates;  // exchanges per second of each round

    double ExchangesPerSecond() const { return seconds > 0 ? static_cast<double>(exchanges) / seconds : 0.0; }
};

std::map<int, TSharedPortResult>& SharedPortResults()
{
    static std::map<int, TSharedPortResult> results;
    return results;
}

// One block: the first `clients` connections exchange for a fixed time, each with request ids of
// its own. An answer whose request id is not the asker's is counted as delivered to the wrong
// client. False when a connection failed (its exchanges are counted as lost).
bool RunSharedBlock(const std::vector<int>& fds, int clients, TSharedPortResult& result)
{
    std::atomic<int64_t> exchanges{0}, wrong{0}, lost{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    Clock::time_point end;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            while (!go.load())
                std::this_thread::yield();
            std::string pending;
            for (uint16_t k = 0; Clock::now() < end; k = static_cast<uint16_t>((k + 1) % 256)) {
                // Even request ids, 512 to a client: 64 clients use 0 to 65534.
                const uint16_t reqId = static_cast<uint16_t>(2 * (c * 256 + k));
                const int got = RawExchange(fds[c], wyx::sim::BuildRequest({wyx::kWyxCmdGetVal, wyx::kIdFirmware, reqId}), pending);
                if (got < 0) {
                    ++lost;
                    return;
                }
                if (got != reqId + 1)
                    ++wrong;
                ++exchanges;
            }
        });
    }
    const auto start = Clock::now();
    end = start + kSharedBlock;
    go.store(true);
    for (auto& t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.exchanges += exchanges.load();
    result.seconds += seconds;
    result.wrongClient += wrong.load();
    result.lost += lost.load();
    result.roundRates.push_back(static_cast<double>(exchanges.load()) / seconds);
    return lost.load() == 0;
}

// 1, 8 and 64 clients share the raw IP port. The counts take turns in short blocks on the same
// connections, each iteration one round, so that a machine whose speed changes during the run
// treats them alike; each rate is that of all its blocks together.
void BM_SharedRawPort(benchmark::State& state)
{
    if (!Rig().Ready()) {
        state.SkipWithError("socat or wyxserial did not start");
        return;
    }
    constexpr int kMostClients = kSharedClientCounts[std::size(kSharedClientCounts) - 1];
    std::vector<int> fds;
    for (int c = 0; c < kMostClients; ++c) {
        const int fd = c == 0 ? Rig().Open(Mode::RawIpPort) : Rig().OpenNext(Mode::RawIpPort);
        std::string pending;
        // The first exchange of a connection also opens its session: not counted.
        if (fd < 0 || RawExchange(fd, wyx::sim::BuildRequest({wyx::kWyxCmdGetVal, wyx::kIdFirmware, 2}), pending) != 3) {
            if (fd >= 0)
                ::close(fd);
            for (const int open : fds)
                ::close(open);
            state.SkipWithError("a raw IP port connection failed");
            return;
        }
        fds.push_back(fd);
    }
    bool ok = true;
    for (auto _ : state) {
        for (const int clients : kSharedClientCounts)
            ok = ok && RunSharedBlock(fds, clients, SharedPortResults()[clients]);
    }
    for (const int fd : fds)
        ::close(fd);
    if (!ok)
        state.SkipWithError("a client lost its connection");
    const double single = SharedPortResults()[1].ExchangesPerSecond();
    for (const int clients : kSharedClientCounts) {
        const TSharedPortResult& r = SharedPortResults()[clients];
        const std::string n = std::to_string(clients);
        state.counters["exchanges_per_s_" + n] = r.ExchangesPerSecond();
        state.counters["wrong_client_" + n] = static_cast<double>(r.wrongClient);
        state.counters["lost_" + n] = static_cast<double>(r.lost);
        if (clients != 1 && single > 0)
            state.counters["x_single_" + n] = r.ExchangesPerSecond() / single;
    }
}
BENCHMARK(BM_SharedRawPort)->Iterations(kSharedRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary()
{
    if (!Samples().empty()) {
        std::printf("\n%-24s %8s %10s %10s %10s %8s\n", "round trip", "samples", "p50 us", "p99 us", "p50 x", "p99 x");
        for (const Mode mode : kModes) {
            const auto& v = Samples()[mode];
            if (v.empty())
                continue;
            const double socat50 = Percentile(Samples()[FloorOf(mode)], 0.5);
            const double socat99 = Percentile(Samples()[FloorOf(mode)], 0.99);
            const double p50 = Percentile(v, 0.5);
            const double p99 = Percentile(v, 0.99);
            std::printf("%-24s %8zu %10.1f %10.1f %10.2f %8.2f\n", ModeName(mode), v.size(), p50, p99,
                        socat50 > 0 ? p50 / socat50 : 0.0, socat99 > 0 ? p99 / socat99 : 0.0);
        }
        if (!Rig().PlainReady())
            std::printf("(the plain client's view is left out: python3 could not run %s)\n", kPlainScript.c_str());
    }
    if (!SharedPortResults().empty()) {
        // x single: the rate of all rounds against the single client's; the per-round range beside it.
        std::printf("\n%-24s %14s %12s %6s %10s %16s\n", "clients on one raw port", "exchanges/s", "wrong client",
                    "lost", "x single", "rounds x single");
        const TSharedPortResult& single = SharedPortResults()[1];
        for (const auto& [clients, r] : SharedPortResults()) {
            double low = 0, high = 0;
            for (size_t i = 0; i < r.roundRates.size() && i < single.roundRates.size(); ++i) {
                const double x = single.roundRates[i] > 0 ? r.roundRates[i] / single.roundRates[i] : 0.0;
                low = i == 0 ? x : std::min(low, x);
                high = i == 0 ? x : std::max(high, x);
            }
            std::printf("%-24d %14.0f %12lld %6lld %10.2f %8.2f-%-7.2f\n", clients, r.ExchangesPerSecond(),
                        static_cast<long long>(r.wrongClient), static_cast<long long>(r.lost),
                        single.ExchangesPerSecond() > 0 ? r.ExchangesPerSecond() / single.ExchangesPerSecond() : 0.0,
                        low, high);
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) { return wyx::bench::RunWithSummary(argc, argv, PrintSummary); }
