// deps: wyx_protocol wyx_foundation
// Throughput of packet serialising and parsing and of the stream reassembler, each beside a plain
// memcpy of the same bytes in the same pieces (memcpy_MB/s, and x_memcpy: the share of memcpy's
// speed), measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/ZorvaWyxBase.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXProtocol.h"

namespace {

constexpr uint16_t kValueId = 0x1100;  // defined below as UINT16

void InstallDefinitions()
{
    static const bool done = [] {
        auto base = std::make_unique<wyx::TZorvaWyxBase>();
        auto v = std::make_unique<wyx::TZorvaWyxValue>(wyx::WyxIdToString(kValueId));
        v->SetValueType(wyx::vtUInt16);
        v->SetDescription("Bench Value");
        base->Values.push_back(std::move(v));
        wyx::TWYXIdentifiers::UseDefinitions(std::move(base));
        return true;
    }();
    (void)done;
}

std::string GetValBytes(uint16_t reqId)
{
    wyx::TWYXPacket p;
    p.SetCommand(wyx::kWyxCmdGetVal);
    p.SetID(kValueId);
    p.SetDAddr(5);
    p.SetSAddr(1);
    p.SetReqID(reqId);
    return p.GetData();
}

std::string ValueBytes(uint16_t reqId)
{
    wyx::TWYXPacket p;
    p.SetCommand(wyx::kWyxCmdValue);
    p.SetID(kValueId);
    p.GetParameter()->SetValue("4660");
    p.SetReqID(reqId);
    return p.GetData();
}

std::string AckBytes(uint16_t reqId)
{
    wyx::TWYXPacket p;
    p.SetCommand(wyx::kWyxCmdAck);
    p.SetAckKind(wyx::kWyxAckOk);
    p.SetReqID(reqId);
    return p.GetData();
}

// Packets of every common kind with garbage between them (no start characters in the garbage,
// so the run measures framing rather than the debug output of false starts) and now and then a
// packet with a damaged CRC.
std::string MixedStream(size_t target, size_t& packets)
{
    std::mt19937 rng(7);
    std::string s;
    packets = 0;
    for (uint16_t i = 0; s.size() < target; ++i) {
        for (unsigned g = rng() % 8; g > 0; --g)
            s.push_back(static_cast<char>(0x03 + rng() % 250));
        std::string p = i % 3 == 0 ? GetValBytes(i) : i % 3 == 1 ? ValueBytes(i) : AckBytes(i);
        if (i % 97 == 0)
            p[p.size() - 1] ^= 0x55;
        else
            ++packets;
        s += p;
    }
    return s;
}

// Bytes per second of copying source in pieces of chunk bytes, for the ratio beside each result:
// the same bytes in the same pieces, on the same machine in the same run.
double MemcpyRate(const std::string& source, size_t chunk)
{
    std::vector<char> to(source.size());
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    size_t copied = 0;
    do {
        for (size_t pos = 0; pos < source.size(); pos += chunk) {
            const size_t n = std::min(chunk, source.size() - pos);
            std::memcpy(to.data() + pos, source.data() + pos, n);
            benchmark::DoNotOptimize(to.data());
        }
        benchmark::ClobberMemory();
        copied += source.size();
    } while (Clock::now() - start < std::chrono::milliseconds(50));
    return static_cast<double>(copied) / std::chrono::duration<double>(Clock::now() - start).count();
}

void ReportBesideMemcpy(benchmark::State& state, size_t bytes, const std::string& source, size_t chunk)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    const double memcpyRate = MemcpyRate(source, chunk);
    state.counters["memcpy_MB/s"] = memcpyRate / 1e6;
    // The share of memcpy's speed: the benchmark's own bytes/s divided by memcpy's.
    state.counters["x_memcpy"] = benchmark::Counter(static_cast<double>(bytes) / memcpyRate, benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<char> from(size, 'x');
    std::vector<char> to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Memcpy)->Arg(1 << 20)->Arg(64 << 20);

// Serialising a run of packets into one buffer whose room is reused: 0 GETVAL, 1 VALUE.
void BM_SerialisePackets(benchmark::State& state)
{
    InstallDefinitions();
    wyx::TWYXPacket p;
    if (state.range(0) == 0) {
        p.SetCommand(wyx::kWyxCmdGetVal);
        p.SetID(kValueId);
    } else {
        p.SetCommand(wyx::kWyxCmdValue);
        p.SetID(kValueId);
        p.GetParameter()->SetValue("4660");
    }
    p.SetDAddr(5);
    p.SetSAddr(1);
    constexpr int kPackets = 4096;
    std::string out;
    size_t bytes = 0;
    for (auto _ : state) {
        out.clear();
        for (int i = 0; i < kPackets; ++i) {
            p.SetReqID(static_cast<uint16_t>(2 * i));
            p.AppendData(out);
        }
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    ReportBesideMemcpy(state, bytes, out, out.size() / kPackets);
}
BENCHMARK(BM_SerialisePackets)->Arg(0)->Arg(1);

// GetData makes a string per packet: the allocation is part of what it costs.
void BM_GetDataPerPacket(benchmark::State& state)
{
    InstallDefinitions();
    wyx::TWYXPacket p;
    p.SetCommand(wyx::kWyxCmdGetVal);
    p.SetID(kValueId);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = p.GetData();
        bytes += s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_GetDataPerPacket);

// Parses a buffer of back-to-back packets; range 0: GETVAL only, 1: VALUE only (which also
// checks the value against its type from the identifier registry).
void BM_ParsePackets(benchmark::State& state)
{
    InstallDefinitions();
    std::string buffer;
    size_t packetSize = 0;
    for (uint16_t i = 0; buffer.size() < (256u << 10); ++i) {
        const std::string packet = state.range(0) == 0 ? GetValBytes(i) : ValueBytes(i);
        packetSize = packet.size();
        buffer += packet;
    }
    wyx::TWYXPacket p;
    for (auto _ : state) {
        size_t pos = 0;
        while (pos < buffer.size()) {
            size_t consumed = 0;
            if (p.Parse(buffer.data() + pos, buffer.size() - pos, consumed) != wyx::WYX_SETDATA_OK)
                state.SkipWithError("parse failed");
            pos += consumed;
        }
        benchmark::DoNotOptimize(p.GetReqID());
    }
    ReportBesideMemcpy(state, state.iterations() * buffer.size(), buffer, packetSize);
}
BENCHMARK(BM_ParsePackets)->Arg(0)->Arg(1);

// The reassembler on a mixed stream fed in pieces of range(0) bytes, every packet taken out.
void BM_ReassembleMixedStream(benchmark::State& state)
{
    InstallDefinitions();
    size_t packets = 0;
    const std::string stream = MixedStream(1u << 20, packets);
    const size_t chunk = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        wyx::TWYXProtocol r;
        r.SetTimeout(0);
        size_t taken = 0;
        bool timedOut = false;
        for (size_t pos = 0; pos < stream.size(); pos += chunk) {
            r.AddData(stream.data() + pos, std::min(chunk, stream.size() - pos));
            while (r.GetPacketCount() > 0) {
                auto p = r.GetPacket(timedOut);
                ++taken;
            }
        }
        if (taken != packets)
            state.SkipWithError("lost packets");
    }
    ReportBesideMemcpy(state, state.iterations() * stream.size(), stream, chunk);
    state.counters["packets"] = static_cast<double>(packets);
}
BENCHMARK(BM_ReassembleMixedStream)->Arg(4096)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
