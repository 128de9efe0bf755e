// deps: wyx_files wyx_model wyx_filter wyx_protocol wyx_foundation wyx_platform pugixml::pugixml
// A system of 10,000 modems (ten networks of 1,000) saved to its XML text by the string writer
// and by the document writer, and loaded from that text into a new system, next to pugixml alone
// parsing and printing the same text in the same run. The summary at the end gives save + load
// against parse + print. Writing and reading the packed file (zlib and the container) are
// measured on their own: pugixml alone has nothing to compare them with.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "../tests/files/SystemFixture.h"
#include "SummaryMain.h"
#include "files/MStrSaveHandler.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "model/MSystem.h"

using namespace wyx;

namespace {

constexpr int kNetworks = 10;
constexpr int kModemsPerNetwork = 1000;
const TDateTime kTime = EncodeDateTime(2026, 12, 17, 9, 8, 7, 0);

class TStringWriter final : public pugi::xml_writer {
public:
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

struct TFixture {
    std::unique_ptr<TMSystem> system;
    std::string text;
};

TFixture& Fixture()
{
    static TFixture f = [] {
        TFixture made;
        test::UseShippedIdDefinitions();
        made.system = test::BuildSystem(kNetworks, kModemsPerNetwork);
        made.text = MStrSaveHandler::saveSystem(*made.system, nullptr, kTime);
        return made;
    }();
    return f;
}

// Fastest time of each benchmark, milliseconds.
std::map<std::string, double>& Best()
{
    static std::map<std::string, double> best;
    return best;
}

template <typename Fn>
void Measure(benchmark::State& state, const char* name, Fn&& fn)
{
    TFixture& f = Fixture();
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fn(f);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Best()[name] = std::min(Best().count(name) ? Best()[name] : 1e300, best);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.text.size()));
}

void BM_SaveStringWriter(benchmark::State& state)
{
    Measure(state, "save, string writer", [](TFixture& f) {
        benchmark::DoNotOptimize(MStrSaveHandler::writeDocument(*f.system, nullptr, kTime));
    });
}

void BM_SaveDocumentWriter(benchmark::State& state)
{
    Measure(state, "save, document writer", [](TFixture& f) {
        benchmark::DoNotOptimize(MXMLHandler::writeDocument(*f.system, nullptr, kTime));
    });
}

// The new system is freed inside the measured time, as a program that loads another file does.
void BM_Load(benchmark::State& state)
{
    Measure(state, "load", [](TFixture& f) {
        std::unique_ptr<TMSystem> loaded = MXMLHandler::parseXml(f.text, nullptr);
        benchmark::DoNotOptimize(loaded.get());
    });
}

void BM_PugixmlParse(benchmark::State& state)
{
    Measure(state, "pugixml parse", [](TFixture& f) {
        pugi::xml_document document;
        XMLUtility::parseDocument(document, f.text);
        benchmark::DoNotOptimize(document.first_child());
    });
}

void BM_PugixmlPrint(benchmark::State& state)
{
    static pugi::xml_document document;
    static const bool parsed = (XMLUtility::parseDocument(document, Fixture().text), true);
    (void)parsed;
    Measure(state, "pugixml print", [](TFixture&) {
        TStringWriter writer;
        document.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.out);
    });
}

std::string PackedPath()
{
    return (std::filesystem::temp_directory_path() / "wyx-bench-system.wqxd").string();
}

void BM_WritePackedFile(benchmark::State& state)
{
    Measure(state, "write packed file", [](TFixture& f) { XMLUtility::writeProtectedFile(PackedPath(), f.text); });
}

void BM_ReadPackedFile(benchmark::State& state)
{
    XMLUtility::writeProtectedFile(PackedPath(), Fixture().text);
    Measure(state, "read packed file", [](TFixture&) {
        benchmark::DoNotOptimize(XMLUtility::readProtectedFile(PackedPath()));
    });
    std::filesystem::remove(PackedPath());
}

void PrintSummary()
{
    auto& b = Best();
    if (!b.count("load") || !b.count("pugixml parse") || !b.count("pugixml print"))
        return;
    const double pugi = b["pugixml parse"] + b["pugixml print"];
    std::printf("\n%s, %.1f MB of XML; fastest run of each, ms\n", "10,000 modems",
                static_cast<double>(Fixture().text.size()) / 1e6);
    for (const auto& [name, ms] : b)
        std::printf("  %-28s %8.1f\n", name.c_str(), ms);
    std::printf("  %-28s %8.1f\n", "pugixml parse + print", pugi);
    for (const char* writer : {"save, string writer", "save, document writer"}) {
        if (!b.count(writer))
            continue;
        const double ours = b[writer] + b["load"];
        std::printf("  %-28s %8.1f  = %.2f x pugixml parse + print\n",
                    (std::string(writer).substr(6) + " + load").c_str(), ours, ours / pugi);
    }
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_SaveStringWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocumentWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePackedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPackedFile)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, PrintSummary); }
