// deps: wyx_filter wyx_foundation wyx_platform pugixml::pugixml
// Writing and reading filter files of realistic size: a file of 10 sets of 10 filters each with
// four lines and two end characters, and a set's text form as the system files keep it.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "filter/WYXFilterFile.h"

using namespace wyx;

namespace {

// Builds filter files in memory and times three paths over them: a whole file to XML text, that
// text back into a file, and one set read from its own text. The builder gives the same content at
// each call, so only the counts of sets and filters set the size of the work.
std::unique_ptr<TWYXFilterFile> MakeFile(int sets, int filtersPerSet)
{
    auto file = std::make_unique<TWYXFilterFile>();
    file->Comment = "Benchmark file";
    for (int s = 0; s < sets; ++s) {
        // The file takes ownership of the new set, and the returned pointer is used to fill it in
        // place; the filters below are added the same way.
        TWYXFilterSet* set = file->AddFilterSet(std::make_unique<TWYXFilterSet>());
        set->Name = "Protocol " + std::to_string(s);
        for (int i = 0; i < filtersPerSet; ++i) {
            TWYXFilter* f = set->AddFilter(std::make_unique<TWYXFilter>());
            f->SetId(i + 1);
            f->SetName("Filter " + std::to_string(i));
            f->SetMaxLen(256);
            f->SetEndCharCount(2);
            f->SetEndChars(0, 0x0D);
            f->SetEndChars(1, 0x0A);
            for (int l = 0; l < 4; ++l) {
                TWYXFilterLine line;
                // The four lines come out as addr 1, addr 2, start 1, start 2, at positions 4, 3,
                // 2, 1.
                line.SetType(l < 2 ? "addr" : "start", l % 2 + 1);
                line.SetPosition(static_cast<uint8_t>(4 - l));
                line.SetValueFlags(1);
                line.SetValue1(static_cast<uint8_t>(l));
                f->AddLine(line);
            }
        }
    }
    return file;
}

void BM_FilterFileToXMLText(benchmark::State& state)
{
    const auto file = MakeFile(10, 10);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = file->ToXMLText();
        // Summed over the iterations, so the total is not multiplied by their number below.
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FilterFileToXMLText);

void BM_FilterFileRead(benchmark::State& state)
{
    const std::string text = MakeFile(10, 10)->ToXMLText();
    for (auto _ : state) {
        // A new file each time keeps earlier contents out of the read; making and freeing it is
        // part of the measured time.
        TWYXFilterFile file;
        std::string reason;
        benchmark::DoNotOptimize(file.LoadFromFileBytes(text, reason));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FilterFileRead);

void BM_FilterSetLoadFromXML(benchmark::State& state)
{
    // The file is a temporary that ends with this statement, so the text is kept as a string of
    // its own.
    const std::string text = MakeFile(1, 10)->GetFilterSet(0)->ToXMLText();
    for (auto _ : state) {
        TWYXFilterSet set;
        set.LoadFromXML(text);
        benchmark::DoNotOptimize(set.GetCount());
    }
}
BENCHMARK(BM_FilterSetLoadFromXML);

}  // namespace

BENCHMARK_MAIN();
