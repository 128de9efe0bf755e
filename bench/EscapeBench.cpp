// deps: wyx_foundation wyx_platform
// Throughput of the byte escape form, which every stored value and traffic log line goes through.

#include <benchmark/benchmark.h>

#include <string>

#include "foundation/HexEscape.h"

using namespace wyx;

namespace {

// Times escaping a block of bytes and turning the escaped text back, at 64 bytes, 4 KB and 1 MB.
// Both benchmarks take their bytes from one fixed generator, so runs are comparable.
std::string Packet(size_t size)
{
    std::string s(size, '\0');
    // The step of 37 is odd, so 256 bytes in a row hold all 256 values; i = 7 gives 270, kept as
    // 14.
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(i * 37 + 11);
    return s;
}

void BM_EscapeAllBytes(benchmark::State& state)
{
    const std::string bytes = Packet(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EscapeBytes(bytes, emAllBytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EscapeAllBytes)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_Unescape(benchmark::State& state)
{
    // Escaped before the loop, so only the way back is timed; the rate below counts plain bytes,
    // not escaped characters.
    const std::string escaped = EscapeBytes(Packet(static_cast<size_t>(state.range(0))), emAllBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(UnescapeHexString(escaped));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Unescape)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
