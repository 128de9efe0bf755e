// deps: wyx_monitoring wyx_operations wyx_testsupport wyx_protocol
// The polling engine against the simulated modem network behind the real wyxserial: the cost of
// one poll (a session of its own, the exchange, the results) beside the plain raw relay round
// trip on an open session, and how exactly the engine keeps its pause between two polls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "SimNetwork.h"
#include "SimServer.h"
#include "foundation/WellKnownIds.h"
#include "model/MMonitoringSettings.h"
#include "monitoring/MPollOwner.h"
#include "monitoring/MPollStrategies.h"
#include "monitoring/MPollingThread.h"
#include "protocol/WYXIdentifiers.h"
#include "operations/WYXOperations.h"

namespace {

namespace fs = std::filesystem;
using namespace wyx;
using Clock = std::chrono::steady_clock;

std::string ProgramDir()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

// Results are counted, and the moments of requests and answers kept for the pacing.
class TBenchOwner : public IMPollOwner {
public:
    const TMMonitoringSettings& GetSettings() const override { return Settings; }
    const std::map<std::string, std::string>& GetRedundantMasterPorts() const override { return redundant_; }
    TMMTinyModem GetModem(const std::string&) const override { return Modem; }
    bool FindModemByAddress(uint16_t, const std::string&, TMMTinyModem& modem) const override
    {
        modem = Modem;
        return true;
    }
    TMMTinyModem ModemByNetworkAddress(const std::string&, uint16_t) const override { return Modem; }
    IMClock& GetClock() override { return SystemClock(); }
    void AddPendingResult(const TMMLogEntry& entry) override
    {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> guard(lock_);
        ++count_;
        if (entry.CommandType == kWyxCmdGetVal)
            Requests.push_back(now);
        else if (entry.CommandType == kWyxCmdValue)
            Answers.push_back(now);
        else
            ++Errors;
    }
    size_t AnswerCount()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return Answers.size();
    }

    TMMonitoringSettings Settings;
    TMMTinyModem Modem;
    std::vector<Clock::time_point> Requests, Answers;
    size_t Errors = 0;

private:
    std::map<std::string, std::string> redundant_;
    std::mutex lock_;
    size_t count_ = 0;
};

// The simulated network with one modem, served by wyxserial on COM1 and on a raw TCP port. The
// server keeps the port open between sessions, as a monitor that opens a session per request
// wants it to.
struct TBenchRig {
    TBenchRig()
    {
        TWYXIdentifiers::SetFailureHandler([](int) {});
        net.SetValue(5, kIdModemName, "Bench modem");
        server = std::make_unique<sim::TSimServer>(ProgramDir() + "/wyxserial",
                                                   std::vector<sim::TSimServedPort>{{"COM1", net.SlavePath(), true}},
                                                   "KeepOpen=1\r\nKeepOpenTime=600\r\n");
        owner.Modem.Address = 5;
        owner.Modem.Name = "Bench modem";
        owner.Modem.MasterAddress = 1;
        owner.Settings.MsgDelay = 0;
        owner.Settings.CycleDelay = 0;
    }
    std::string CommandPort() const { return "127.0.0.1:" + std::to_string(server->CommandPort()) + ":COM1"; }
    std::string RawPort() const { return "127.0.0.1:" + std::to_string(server->RawPort("COM1")); }

    template <class TStrategy = MAnycastPollStrategy>
    std::unique_ptr<TStrategy> Strategy(bool direct)
    {
        auto params = std::make_shared<pollParams>();
        params->Owner = &owner;
        params->MasterPort = direct ? RawPort() : CommandPort();
        params->DirectIP = direct;
        params->MasterAddress = 1;
        TMPollItem item;
        item.MasterPort = params->MasterPort;
        item.WYXID = kIdModemName;
        item.DirectIP = direct ? 1 : 0;
        auto items = std::make_shared<pollList>();
        items->push_back(std::make_shared<const TMPollable>(item, owner.Modem));
        return std::make_unique<TStrategy>(params, items);
    }

    sim::TSimNetwork net;
    std::unique_ptr<sim::TSimServer> server;
    TBenchOwner owner;
};

// The floor: one GETVAL after another on one open raw session through the command port.
void BM_RawRelayRoundTrip(benchmark::State& state)
{
    TBenchRig rig;
    TWYXCommModule comm;
    comm.ConnectionStyle = csRemoteServer;
    comm.SetDescription(rig.CommandPort());
    comm.CommandMode = ccmRaw;
    TWYXOperations ops(&comm);
    for (auto _ : state)
        benchmark::DoNotOptimize(comm.GetValue(5, kIdModemName));
}
BENCHMARK(BM_RawRelayRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One poll of the engine: its own session (opened and closed), the exchange, both results.
// Argument 1: through the raw TCP port (direct IP); 0: through the command port.
void BM_EnginePoll(benchmark::State& state)
{
    TBenchRig rig;
    auto strategy = rig.Strategy(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(strategy->Poll());
    if (rig.owner.Errors)
        state.SkipWithError("a poll failed");
}
BENCHMARK(BM_EnginePoll)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pause between the end of one exchange and the next request, over 1,000 polls, against
// the configured pause. The settings count in seconds; the benchmark asks for 20 ms.
class TShortPauseStrategy : public MAnycastPollStrategy {
public:
    using MAnycastPollStrategy::MAnycastPollStrategy;

protected:
    int GetDelay() override { return 20; }
};

void BM_Pacing(benchmark::State& state)
{
    constexpr size_t kPolls = 1000;
    constexpr double kPauseUs = 20000;
    const bool direct = state.range(0) != 0;
    for (auto _ : state) {
        TBenchRig rig;
        {
            PollingThread thread(rig.Strategy<TShortPauseStrategy>(direct), SystemClock());
            while (rig.owner.AnswerCount() < kPolls + 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<double> errors;
        for (size_t i = 0; i < kPolls; ++i) {
            const double pause =
                std::chrono::duration<double, std::micro>(rig.owner.Requests[i + 1] - rig.owner.Answers[i]).count();
            errors.push_back(pause - kPauseUs);
        }
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double e : errors)
            sum += e;
        state.counters["mean_err_us"] = sum / static_cast<double>(errors.size());
        state.counters["p99_err_us"] = sorted[sorted.size() * 99 / 100];
        state.counters["max_err_us"] = sorted.back();
        state.counters["min_err_us"] = sorted.front();
        state.counters["drift_ms"] = sum / 1000.0;  // what 1,000 pauses added up to beyond the configured ones
        state.counters["errors"] = static_cast<double>(rig.owner.Errors);
    }
}
BENCHMARK(BM_Pacing)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
