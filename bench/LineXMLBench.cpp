// deps: wyx_foundation wyx_platform
// Reading and writing line-oriented XML documents shaped like the ID definition file: one
// element with a child per ID, each with a few attributes.

#include <benchmark/benchmark.h>

#include <string>

#include "foundation/XMLFile.h"

using namespace wyx;

namespace {

// Generates a document with the wanted number of ID elements, then times parsing its text and
// writing the parsed tree back to text. The sizes run from 1,000 to 70,000 for reading and to
// 10,000 for writing, so growth with length can be seen.
std::string IdDocument(int ids)
{
    TXMLFile file;
    TQVXMLNode* list = file.AddNode("ZorvaWyxIDs")->AddChild("IDs");
    for (int i = 0; i < ids; ++i) {
        TQVXMLNode* id = list->AddChild("ID");
        id->AddAttribute("Name", "Parameter " + std::to_string(i));
        // The number is split at 12 bits: 5000 becomes "1.904", as 5000 = 1 * 4096 + 904.
        id->AddAttribute("ID", std::to_string(i >> 12) + "." + std::to_string(i & 0xFFF));
        id->AddAttribute("Type", "UINT16");
        id->AddAttribute("Access", "RW");
    }
    return file.SaveToText();
}

void BM_LineXMLRead(benchmark::State& state)
{
    const std::string text = IdDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TXMLFile file;
        file.LoadFromText(text);
        benchmark::DoNotOptimize(file.GetNode(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LineXMLRead)->Arg(1000)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_LineXMLWrite(benchmark::State& state)
{
    TXMLFile file;
    // Loaded once before the loop, so each iteration writes the same tree.
    file.LoadFromText(IdDocument(static_cast<int>(state.range(0))));
    size_t bytes = 0;
    // Adding up the sizes also puts each result to use, so the work is not dropped as dead code.
    for (auto _ : state)
        bytes += file.SaveToText().size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LineXMLWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
