// deps: wyx_monitoring wyx_files wyx_operations wyx_monitorsupport wyx_testsupport wyx_protocol
// The monitoring program's result processing left running: 200 simulated modems in four networks
// behind the real wyxserial, polled by the engine, every result taken over by the timer step,
// logged, counted and evaluated against a trigger, as wyxmon does. It runs WYX_SOAK_SECONDS
// seconds (default 30; a soak is 600) and reports results per second, the process's memory at
// the start and the end of the polling, the history's size, and the lines lost: results processed
// that did not reach the main log.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimNetwork.h"
#include "SimServer.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MClock.h"
#include "monitoring/MMonitor.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace {

namespace fs = std::filesystem;
using namespace wyx;
using Clock = std::chrono::steady_clock;

constexpr int kNetworks = 4;
constexpr int kModemsPerNetwork = 50;

std::string ProgramDir()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// Resident memory of this process in KiB.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Bytes the program holds from the heap now: unlike resident memory, this does not count what the
// allocator keeps for later.
long HeapInUseKiB()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// Lines of the main logs (their names start with the main log's prefix).
size_t CountLines(const fs::path& folder, const std::string& prefix)
{
    size_t lines = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            ++lines;
    }
    return lines;
}

int SoakSeconds()
{
    const char* text = std::getenv("WYX_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 30;
    return seconds > 0 ? seconds : 30;
}

void BM_MonitorSoak(benchmark::State& state)
{
    TWYXIdentifiers::UseDefinitionFile(ProgramDir() + "/ZorvaWYX.ID");
    std::string pattern = (fs::temp_directory_path() / "wyxmon-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temp folder");
        return;
    }
    const fs::path temp = pattern;
    const fs::path logs = temp / "logs";
    fs::create_directory(logs);

    std::vector<std::unique_ptr<sim::TSimNetwork>> networks;
    std::vector<sim::TSimServedPort> ports;
    for (int n = 0; n < kNetworks; ++n) {
        networks.push_back(std::make_unique<sim::TSimNetwork>());
        for (int m = 1; m <= kModemsPerNetwork; ++m)
            networks.back()->SetValue(static_cast<uint16_t>(m + 1), kIdModemName, "Modem " + std::to_string(m));
        ports.push_back({"COM" + std::to_string(n + 1), networks.back()->SlavePath(), true});
    }
    sim::TSimServer server(ProgramDir() + "/wyxserial", ports, "Timeout=800\r\n");

    TMMonitor monitor(SystemClock());
    TMMonitoringSettings& s = *monitor.Settings;
    s.LogDir = logs.string() + "/";
    s.MsgDelay = 0;
    s.CycleDelay = 0;
    for (int n = 0; n < kNetworks; ++n) {
        const std::string port = "127.0.0.1:" + std::to_string(server.RawPort("COM" + std::to_string(n + 1)));
        for (int m = 1; m <= kModemsPerNetwork; ++m) {
            TMMTinyModem modem;
            modem.ID = "N" + std::to_string(n) + "M" + std::to_string(m);
            modem.Name = "Modem " + std::to_string(m);
            modem.Address = static_cast<uint16_t>(m + 1);
            modem.NetworkID = "N" + std::to_string(n);
            modem.NetworkName = "Network " + std::to_string(n);
            monitor.ModemsByID[modem.ID] = modem;
            TMPollItem item;
            item.MasterPort = port;
            item.TargetID = modem.ID;
            item.WYXID = kIdModemName;
            item.Timeout = 800;
            item.RetryCount = 1;
            s.AddPollItem(item);
        }
    }
    TMTrigger silent;
    silent.Name = "Silent";
    silent.TargetID = "TYPE2-system";
    silent.Condition = tcNotResponding;
    s.AddTrigger(silent);

    const int seconds = SoakSeconds();
    long startKiB = 0, midKiB = 0, endKiB = 0;
    double perSecond = 0;
    size_t historySize = 0;
    for (auto _ : state) {
        if (!monitor.SetMonitoring(true)) {
            state.SkipWithError("monitoring did not start");
            return;
        }
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        bool measuredStart = false, measuredMid = false;
        auto nextSample = start + std::chrono::seconds(60);
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(TMMonitor::kDefaultTickMs));
            monitor.Tick();
            // The simulator records every request it serves; in this process that record would
            // be counted as the monitor's memory.
            for (auto& network : networks)
                network->ClearRequests();
            // The first steps fill the tables; memory is taken once they are full.
            if (!measuredStart && Clock::now() - start > std::chrono::seconds(10)) {
                startKiB = ResidentKiB();
                measuredStart = true;
            }
            // A line a minute, so a plateau shows apart from slow growth.
            if (Clock::now() >= nextSample) {
                std::printf("soak: %3lld s, resident %ld KiB, heap in use %ld KiB, history %zu entries\n",
                            static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()),
                            ResidentKiB(), HeapInUseKiB(), monitor.History.size());
                std::fflush(stdout);
                nextSample += std::chrono::seconds(60);
            }
            // Half-way, so a plateau shows apart from growth that never stops.
            if (!measuredMid && Clock::now() - start > std::chrono::seconds(seconds) / 2) {
                midKiB = ResidentKiB();
                measuredMid = true;
            }
        }
        monitor.Shutdown();
        endKiB = ResidentKiB();
        perSecond = static_cast<double>(monitor.ProcessedResults) /
                    std::chrono::duration<double>(Clock::now() - start).count();
        historySize = monitor.History.size();
    }
    const size_t written = CountLines(logs, monitor.Settings->CommPrefix);
    const uint64_t processed = monitor.ProcessedResults;
    const uint64_t lost = processed > written ? processed - written : 0;
    state.counters["results_per_s"] = perSecond;
    state.counters["rss_start_KiB"] = static_cast<double>(startKiB);
    state.counters["rss_mid_KiB"] = static_cast<double>(midKiB);
    state.counters["rss_end_KiB"] = static_cast<double>(endKiB);
    state.counters["history_entries"] = static_cast<double>(historySize);
    state.counters["lines_lost"] = static_cast<double>(lost);
    std::printf("soak: %d s, %d modems, %llu results (%.1f/s), main log lines %zu, lost %llu, held %zu, "
                "memory %ld KiB after 10 s, %ld KiB half-way, %ld KiB at the end, history %zu entries\n",
                seconds, kNetworks * kModemsPerNetwork, static_cast<unsigned long long>(processed), perSecond,
                written, static_cast<unsigned long long>(lost), monitor.LogFiles.HeldLines(), startKiB, midKiB, endKiB,
                historySize);
    std::error_code ec;
    fs::remove_all(temp, ec);
}
BENCHMARK(BM_MonitorSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
