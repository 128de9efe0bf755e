// deps: wyx_monitor wyx_setup wyx_ui_common wyx_monitoring wyx_files wyx_model pugixml::pugixml
// A large system (ten networks of 1,000 modems, tree links, monitoring settings) opened, saved
// and loaded through the programs' real main windows offscreen, each measured beside the
// library's own step on the same file in the same run:
//   open   File > Open of the plain file in a running wyxpc that shows it already, against the
//          library's load of that file (both free the system they had before); a load asks for a
//          check of the system it made (its to-do lists, shown in the to-do view, and the
//          navigation tree drawn again), and is timed until the command has returned, that check
//          has run and the window is painted;
//   start  wyxpc started with the file on its command line until its caption names the file and
//          the check the load asks for has run;
//   save   wyxpc saving the opened system (packed), against the library's string writer and
//          packing on a system loaded from the same file; the window's file is checked to hold
//          exactly the text the library writes for its system; a save asks for a check of the
//          system (its to-do lists, shown in the to-do view) that runs after it in the GUI
//          thread, and is timed until that check has run too;
//   load   wyxmon loading the packed file, against the library's load of that file (and its
//          monitoring reader alone).
// Each iteration times the library first and the window next, in wall time and in the process's
// processor time (every thread's); the summary gives the fastest of each and the median of the
// per-iteration ratios (window / library).

#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../tests/files/SystemFixture.h"
#include "BenchFolder.h"
#include "OffscreenApp.h"
#include "SummaryMain.h"
#include "files/MStrSaveHandler.h"
#include "files/XMLUtility.h"
#include "model/MSystem.h"
#include "model/MSystemThread.h"
#include "monitor/FormMonitorMain.h"
#include "monitoring/MClock.h"
#include "monitoring/MMonitoringData.h"
#include "setup/FormSetupMain.h"
#include "setup/SetupProgram.h"

using namespace wyx;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kNetworks = 10;
constexpr int kModemsPerNetwork = 1000;

double ProcessorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and processor time of one step, ms.
struct TTime {
    double wall = 0;
    double cpu = 0;
};

class TStopwatch {
public:
    TStopwatch() : wall_(Clock::now()), cpu_(ProcessorMs()) {}
    TTime Elapsed() const
    {
        return {std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(), ProcessorMs() - cpu_};
    }

private:
    Clock::time_point wall_;
    double cpu_;
};

// Every modem but the first linked to its parent in a binary tree below the master.
void TreeLinks(TMNetwork& net)
{
    net.Links.clear();
    for (size_t i = 1; i < net.Modems.size(); ++i) {
        auto link = std::make_unique<TMLink>(&net);
        link->Modem1 = net.Modems[(i - 1) / 2]->ObjectId;
        link->Modem2 = net.Modems[i]->ObjectId;
        net.AddLink(std::move(link));
    }
}

struct TFiles {
    bench::TBenchFolder folder{"wyx-bench-windows"};
    std::string plain;   // the XML text as it is
    std::string packed;  // the same text packed
    size_t size = 0;
};

TFiles& Files()
{
    static TFiles files = [] {
        TFiles made;
        test::UseShippedIdDefinitions();
        std::unique_ptr<TMSystem> system = test::BuildSystem(kNetworks, kModemsPerNetwork);
        for (const auto& net : system->Networks)
            TreeLinks(*net);
        const std::string text = MStrSaveHandler::saveSystem(*system, nullptr);
        made.size = text.size();
        made.plain = made.folder.File("large.wqxd");
        made.packed = made.folder.File("large-packed.wqxd");
        XMLUtility::writePlainFile(made.plain, text);
        XMLUtility::writeProtectedFile(made.packed, text);
        return made;
    }();
    return files;
}

struct TPair {
    std::vector<TTime> library;
    std::vector<TTime> window;
};

std::map<std::string, TPair>& Results()
{
    static std::map<std::string, TPair> results;
    return results;
}

void Record(benchmark::State& state, const char* name, TTime library, TTime window)
{
    TPair& pair = Results()[name];
    pair.library.push_back(library);
    pair.window.push_back(window);
    state.counters["library_ms"] = library.wall;
    state.counters["window_ms"] = window.wall;
    state.counters["ratio"] = window.wall / library.wall;
    state.counters["cpu_ratio"] = window.cpu / library.cpu;
}

// Runs the GUI thread's events until the condition holds.
template <typename Condition>
void WaitFor(Condition&& condition)
{
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    timer.start(1);
    if (!condition())
        loop.exec();
}

// The library's load of the file, and the freeing of the system it made (a program that opens a
// file frees the system it showed before).
TTime LibraryLoad(const std::string& file)
{
    const TStopwatch watch;
    std::unique_ptr<TMSystem> loaded = XMLUtility::loadSystemFile(file, nullptr);
    benchmark::DoNotOptimize(loaded.get());
    loaded.reset();
    return watch.Elapsed();
}

// Runs the GUI thread's events until the shown system's check thread has run more than count
// checks and none is asked for that has not run (a check asked for while one runs comes after
// it); false when that did not come within a minute.
bool WaitForCheck(TSetupMainForm& form, int count)
{
    const auto giveUp = Clock::now() + std::chrono::minutes(1);
    const auto checked = [&] {
        const TMSystemThread& thread = *form.GetSystem()->CheckThread;
        return thread.CheckCount() > count && !thread.IsCheckPending();
    };
    WaitFor([&] { return checked() || Clock::now() > giveUp; });
    return checked();
}

// wyxpc with the file on its command line, from the program's start to its caption naming the
// file (the caption may show it with or without its folder) and the check that the load asks
// for run, the window painted. False in checked when the check did not come.
TTime StartSetupTool(const std::string& file, std::unique_ptr<TSetupProgram>& program, bool& checked)
{
    const TStopwatch watch;
    program = std::make_unique<TSetupProgram>(std::vector<std::string>{"wyxpc", file});
    TSetupMainForm& form = program->MainForm();
    form.resize(1000, 700);
    form.show();
    const QString name = QString::fromStdString(fs::path(file).filename().string());
    WaitFor([&] { return form.windowTitle().contains(name); });
    checked = WaitForCheck(form, 0);
    QApplication::processEvents();
    return watch.Elapsed();
}

bool HoldsTheWholeSystem(TSetupProgram& program)
{
    return program.MainForm().GetSystem()->GetModemCount() == kNetworks * kModemsPerNetwork;
}

// wyxpc started with the file, for the steps that begin with the system shown; false when it
// did not show and check the whole system.
bool StartWithTheSystem(const std::string& file, std::unique_ptr<TSetupProgram>& program)
{
    bool checked = false;
    StartSetupTool(file, program, checked);
    return checked && HoldsTheWholeSystem(*program);
}

// File > Open in a running wyxpc that shows the system already, the open dialog answered with
// the file, until the command has returned, the check that the load asks for has run in the
// system it made and the window is painted.
void BM_OpenInSetupTool(benchmark::State& state)
{
    bench::EnsureApp();
    TFiles& files = Files();
    std::unique_ptr<TSetupProgram> program;
    if (!StartWithTheSystem(files.plain, program)) {
        state.SkipWithError("wyxpc did not start with the whole system");
        return;
    }
    TSetupMainForm& form = program->MainForm();
    form.ExecuteOpenDialog = [&](TFileDialogState& dialog) {
        dialog.FileName = files.plain;
        return true;
    };
    for (auto _ : state) {
        const TTime library = LibraryLoad(files.plain);
        const TStopwatch watch;
        form.ExecuteAction("FileOpen");
        const bool checked = WaitForCheck(form, 0);
        QApplication::processEvents();
        const TTime window = watch.Elapsed();
        if (!checked || !HoldsTheWholeSystem(*program)) {
            state.SkipWithError("the window did not open and check the whole system");
            break;
        }
        Record(state, "open in wyxpc", library, window);
    }
}

// The same file named on the command line of a wyxpc that starts.
void BM_StartSetupToolWithFile(benchmark::State& state)
{
    bench::EnsureApp();
    TFiles& files = Files();
    for (auto _ : state) {
        const TTime library = LibraryLoad(files.plain);
        std::unique_ptr<TSetupProgram> program;
        bool checked = false;
        const TTime window = StartSetupTool(files.plain, program, checked);
        if (!checked || !HoldsTheWholeSystem(*program)) {
            state.SkipWithError("the window did not open and check the whole system");
            break;
        }
        program.reset();
        Record(state, "start wyxpc", library, window);
    }
}

// The ContentModTime of a saved text: the time the window's save used, for the library's text.
TDateTime ContentTimeOf(const std::string& text)
{
    const std::string key = "ContentModTime=\"";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str() + at + key.size(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return 0;
    return EncodeDateTime(y, mo, d, h, mi, s, 0);
}

void BM_SaveFromSetupTool(benchmark::State& state)
{
    bench::EnsureApp();
    TFiles& files = Files();
    std::unique_ptr<TMSystem> own = XMLUtility::loadSystemFile(files.plain, nullptr);
    std::unique_ptr<TSetupProgram> program;
    if (!StartWithTheSystem(files.plain, program)) {
        state.SkipWithError("wyxpc did not start with the whole system");
        return;
    }
    TSetupMainForm& form = program->MainForm();
    const std::string libraryFile = files.folder.File("library-saved.wqxd");
    const std::string windowFile = files.folder.File("window-saved.wqxd");
    for (auto _ : state) {
        const TStopwatch libraryWatch;
        XMLUtility::writeProtectedFile(libraryFile, MStrSaveHandler::saveSystem(*own, nullptr));
        const TTime library = libraryWatch.Elapsed();
        const int checks = form.GetSystem()->CheckThread->CheckCount();
        const TStopwatch windowWatch;
        const bool saved = form.SaveSystem(form.GetSystem(), windowFile, true, true);
        const bool checked = WaitForCheck(form, checks);
        const TTime window = windowWatch.Elapsed();
        if (!saved || !checked) {
            state.SkipWithError("the window did not save and check");
            break;
        }
        const std::string written = XMLUtility::readProtectedFile(windowFile);
        if (written != MStrSaveHandler::writeDocument(*form.GetSystem(), nullptr, ContentTimeOf(written))) {
            state.SkipWithError("the window's file is not the library's text");
            break;
        }
        Record(state, "save from wyxpc", library, window);
    }
    program.reset();
}

void BM_LoadInMonitor(benchmark::State& state)
{
    bench::EnsureApp();
    TFiles& files = Files();
    TFormMain form(SystemClock());
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    double reader = 1e300;
    for (auto _ : state) {
        const TTime library = LibraryLoad(files.packed);
        const TStopwatch readerWatch;
        benchmark::DoNotOptimize(WYXMonitoring::readMonitoringFile(files.packed));
        reader = std::min(reader, readerWatch.Elapsed().wall);
        const TStopwatch windowWatch;
        form.LoadSystemFile(files.packed);
        QApplication::processEvents();
        const TTime window = windowWatch.Elapsed();
        Record(state, "load in wyxmon", library, window);
    }
    state.counters["monitoring_reader_ms"] = reader;
    form.Shutdown();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename Of>
double Fastest(const std::vector<TTime>& times, Of of)
{
    double best = 1e300;
    for (const TTime& t : times)
        best = std::min(best, of(t));
    return best;
}

void PrintSummary()
{
    if (Results().empty())
        return;
    std::printf("\n%d networks x %d modems, %.1f MB of XML; ms (fastest), window / library\n", kNetworks,
                kModemsPerNetwork, static_cast<double>(Files().size) / 1e6);
    std::printf("  %-16s %8s %8s %8s %8s %9s %9s\n", "", "library", "window", "ratio", "median", "cpu", "cpu");
    std::printf("  %-16s %8s %8s %8s %8s %9s %9s\n", "", "wall", "wall", "of best", "ratio", "ratio",
                "median");
    for (const auto& [name, pair] : Results()) {
        std::vector<double> ratios;
        std::vector<double> cpuRatios;
        for (size_t i = 0; i < pair.library.size(); ++i) {
            ratios.push_back(pair.window[i].wall / pair.library[i].wall);
            cpuRatios.push_back(pair.window[i].cpu / pair.library[i].cpu);
        }
        const auto wall = [](const TTime& t) { return t.wall; };
        const auto cpu = [](const TTime& t) { return t.cpu; };
        const double library = Fastest(pair.library, wall);
        const double window = Fastest(pair.window, wall);
        std::printf("  %-16s %8.1f %8.1f %7.2fx %7.2fx %8.2fx %8.2fx\n", name.c_str(), library, window,
                    window / library, Median(ratios), Fastest(pair.window, cpu) / Fastest(pair.library, cpu),
                    Median(cpuRatios));
    }
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_OpenInSetupTool)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StartSetupToolWithFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveFromSetupTool)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_LoadInMonitor)->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char** argv) { return bench::RunWithSummary(argc, argv, PrintSummary); }
