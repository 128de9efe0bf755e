// deps: wyx_foundation wyx_platform
// Throughput of the container's CRC, the compressor and the container reader on a system-file
// sized text (about 1 MB of XML lines).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "foundation/Compressor.h"
#include "foundation/Crc16.h"
#include "foundation/Protector.h"
#include "platform/MemoryStream.h"

namespace {

// Makes one repeatable XML text and measures four steps on it: the checksum, compressing,
// decompressing, and loading a container from bytes in memory. Every rate is worked out from the
// length of the plain text, so the figures can be set side by side.
std::string SystemText()
{
    std::string s = "<?xml version=\"1.0\"?>\r\n<system>\r\n";
    // The size is tested before each line is added, so the text passes 1,000,000 bytes by less
    // than one line, plus the closing tag. The rssi values run from -40 to -99 and start again at
    // i = 60.
    for (int i = 0; s.size() < 1000000; ++i)
        s += "  <modem address=\"" + std::to_string(i) + "\" name=\"Modem " + std::to_string(i) +
             "\" rssi=\"" + std::to_string(-40 - i % 60) + "\"/>\r\n";
    return s + "</system>\r\n";
}

void BM_Crc16(benchmark::State& state)
{
    const std::string text = SystemText();
    for (auto _ : state)
        benchmark::DoNotOptimize(wyx::CalcCRC16(text.data(), static_cast<uint32_t>(text.size()),
                                                0xFFFF, 0x1021, 1, 1, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Compress(benchmark::State& state)
{
    const std::string text = SystemText();
    for (auto _ : state) {
        // A new compressor for each iteration, so its setup is timed; the decompressing benchmark
        // below reuses one.
        wyx::TCompressor c;
        benchmark::DoNotOptimize(c.CompressString(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Decompress(benchmark::State& state)
{
    const std::string text = SystemText();
    wyx::TCompressor c;
    const std::string packed = c.CompressString(text);
    // Plain size over packed size: 4 would mean the packed text is a quarter as long.
    state.counters["ratio"] = static_cast<double>(text.size()) / static_cast<double>(packed.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(c.DecompressString(packed));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LoadContainer(benchmark::State& state)
{
    const std::string text = SystemText();
    // The process number keeps two runs at the same time from sharing a file.
    const std::string path = "/tmp/wyx-bench-container-" + std::to_string(::getpid());
    wyx::TProtector p;
    p.Key = "bench-key";
    // The argument, 0 or 1, chooses the setting for saving, so it must be set before SaveToFile.
    p.Compress = static_cast<uint8_t>(state.range(0));
    p.SaveToFile(path, text);
    std::string bytes;
    wyx::ReadFileBytes(path, bytes);
    // The bytes are already in memory, so the file can go and the loop does no reading from disk.
    std::remove(path.c_str());
    for (auto _ : state) {
        p.LoadFromBytes(bytes);
        benchmark::DoNotOptimize(p.Data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_Crc16);
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadContainer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
