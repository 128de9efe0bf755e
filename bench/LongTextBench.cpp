// deps: wyx_setup wyx_ui_common wyx_files wyx_model pugixml::pugixml
// A system file whose system name and network name are each one long text (1 to 8 MB), opened
// with File > Open in wyxpc's real main window offscreen until the window has shown it, next to
// the library's load of the same file. Both should grow in line with the length: the fitted
// complexity at the end of each family says how they grow.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "../tests/files/SystemFixture.h"
#include "BenchFolder.h"
#include "OffscreenApp.h"
#include "files/MStrSaveHandler.h"
#include "files/XMLUtility.h"
#include "model/MSystem.h"
#include "setup/FormSetupMain.h"
#include "setup/SetupProgram.h"

using namespace wyx;

namespace {

// A text that needs escaping every few characters, as a pasted text might.
std::string LongText(size_t length, char first)
{
    const std::string pattern = std::string(1, first) + "orth & South <plant> \"7\" ";
    std::string text;
    text.reserve(length + pattern.size());
    while (text.size() < length)
        text += pattern;
    text.resize(length);
    text.back() = first;  // names are kept without trailing blanks
    return text;
}

bench::TBenchFolder& Folder()
{
    static bench::TBenchFolder folder("wyx-bench-long-text");
    return folder;
}

// The packed file of a system with two texts of that length.
std::string WriteFile(size_t length)
{
    test::UseShippedIdDefinitions();
    std::unique_ptr<TMSystem> system = test::BuildSystem(1, 3);
    system->SetName(LongText(length, 'S'));
    system->GetNetwork(0)->SetName(LongText(length, 'N'));
    const std::string file = Folder().File("long-" + std::to_string(length) + ".wqxd");
    XMLUtility::writeProtectedFile(file, MStrSaveHandler::saveSystem(*system, nullptr));
    return file;
}

bool HoldsTheTexts(const TMSystem& system, size_t length)
{
    return system.GetName().size() == length && system.GetNetworkCount() == 1 &&
           system.GetNetwork(0)->GetName().size() == length;
}

void BM_LibraryLoad(benchmark::State& state)
{
    const auto length = static_cast<size_t>(state.range(0));
    const std::string file = WriteFile(length);
    for (auto _ : state) {
        std::unique_ptr<TMSystem> loaded = XMLUtility::loadSystemFile(file, nullptr);
        if (!loaded || !HoldsTheTexts(*loaded, length)) {
            state.SkipWithError("the texts did not come back whole");
            break;
        }
        benchmark::DoNotOptimize(loaded.get());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

// File > Open in wyxpc, the open dialog answered with the file, until the command has returned
// and the window has handled what the load posted (its layouts and painting).
void BM_OpenInSetupTool(benchmark::State& state)
{
    bench::EnsureApp();
    const auto length = static_cast<size_t>(state.range(0));
    const std::string file = WriteFile(length);
    TSetupProgram program(std::vector<std::string>{"wyxpc"});
    TSetupMainForm& form = program.MainForm();
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    form.ExecuteOpenDialog = [&](TFileDialogState& dialog) {
        dialog.FileName = file;
        return true;
    };
    for (auto _ : state) {
        form.ExecuteAction("FileOpen");
        QApplication::processEvents();
        if (!HoldsTheTexts(*form.GetSystem(), length)) {
            state.SkipWithError("the window did not open the whole system");
            break;
        }
    }
    form.GetSystem()->ResetModified();
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

}  // namespace

BENCHMARK(BM_LibraryLoad)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_OpenInSetupTool)
    ->RangeMultiplier(2)
    ->Range(1 << 20, 8 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

BENCHMARK_MAIN();
