// deps: wyx_ui_common
// The drawing control at network scale: one full repaint of the visible window with 1,000 icons
// and 2,000 links, and one drag step (pointer move plus repaint), each meant to fit a 16 ms frame.
// Radio links join nearby modems; links between random modems anywhere on the plane are the
// worst case, every one of them crossing the window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <random>
#include <string>

#include "OffscreenApp.h"
#include "ui_common/DrawPanel.h"

using namespace wyx;

namespace {

constexpr int kIcons = 1000;
constexpr int kLinks = 2000;

enum class Links { Near, Random };

// A network of labelled icons spread over spread x spread pixels, seen through a window of
// 1280 x 1024. Near: each icon linked to the two icons made after it on a grid (neighbours);
// Random: each link between two random icons.
std::unique_ptr<TDrawPanel> Network(int spread, Links links = Links::Random)
{
    bench::EnsureApp();
    auto panel = std::make_unique<TDrawPanel>();
    panel->resize(1280, 1024);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(30, spread - 30);
    for (int i = 0; i < kIcons; ++i)
        panel->CreateIcon("M" + std::to_string(i), "Modem " + std::to_string(i), coordinate(random),
                          coordinate(random), 0);
    if (links == Links::Near) {
        // A 40 x 25 grid with some jitter, each icon linked to its right and lower neighbours.
        constexpr int kColumns = 40;
        const int cell = (spread - 60) / kColumns;
        std::uniform_int_distribution<int> jitter(-cell / 4, cell / 4);
        for (int i = 0; i < kIcons; ++i) {
            TDPIconObject* icon = panel->GetIconObjectByIndex(static_cast<uint32_t>(i));
            icon->Pos = {30 + (i % kColumns) * cell + cell / 2 + jitter(random),
                         30 + (i / kColumns) * cell + cell / 2 + jitter(random)};
        }
        for (int i = 0; i < kIcons && panel->u32GetLinkCount() < kLinks; ++i) {
            const std::string name = "M" + std::to_string(i);
            if ((i + 1) % kColumns != 0)
                panel->CreateLink(name, "M" + std::to_string(i + 1), "-71/-68");
            if (i + kColumns < kIcons)
                panel->CreateLink(name, "M" + std::to_string(i + kColumns), "-71/-68");
        }
        // Diagonals until there are 2,000.
        for (int i = 0; i + kColumns + 1 < kIcons && panel->u32GetLinkCount() < kLinks; ++i)
            panel->CreateLink("M" + std::to_string(i), "M" + std::to_string(i + kColumns + 1), "-71/-68");
        panel->RenderVisibleWindow();
        return panel;
    }
    std::uniform_int_distribution<int> icon(0, kIcons - 1);
    for (int made = 0; made < kLinks;) {
        const int a = icon(random);
        const int b = icon(random);
        if (a != b && panel->CreateLink("M" + std::to_string(a), "M" + std::to_string(b), "-71/-68") &&
            panel->u32GetLinkCount() == static_cast<uint32_t>(made + 1))
            ++made;
    }
    panel->RenderVisibleWindow();
    return panel;
}

void BM_RepaintNearLinksOfLargePlane(benchmark::State& state)
{
    auto panel = Network(3000, Links::Near);
    panel->SetScrollPos(900, 900);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->RenderVisibleWindow().constBits());
}
BENCHMARK(BM_RepaintNearLinksOfLargePlane)->Unit(benchmark::kMillisecond);

void BM_RepaintNearLinksAllInView(benchmark::State& state)
{
    auto panel = Network(1200, Links::Near);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->RenderVisibleWindow().constBits());
}
BENCHMARK(BM_RepaintNearLinksAllInView)->Unit(benchmark::kMillisecond);

void BM_RepaintWindowOfLargePlane(benchmark::State& state)
{
    auto panel = Network(3000);
    panel->SetScrollPos(900, 900);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->RenderVisibleWindow().constBits());
}
BENCHMARK(BM_RepaintWindowOfLargePlane)->Unit(benchmark::kMillisecond);

void BM_RepaintEverythingInView(benchmark::State& state)
{
    auto panel = Network(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel->RenderVisibleWindow().constBits());
}
BENCHMARK(BM_RepaintEverythingInView)->Unit(benchmark::kMillisecond);

// One step of dragging a selected icon with its links: the pointer moves and the window is
// painted again.
void BM_DragStep(benchmark::State& state)
{
    auto panel = Network(static_cast<int>(state.range(0)), state.range(1) ? Links::Near : Links::Random);
    panel->MouseDown(TMouseButton::mbLeft, ssLeft, 0, 0);
    TDPIconObject* icon = panel->GetIconObjectByIndex(0);
    panel->vSetActiveIcon(icon->Name);
    int step = 0;
    for (auto _ : state) {
        const int x = 400 + (step % 200);
        panel->MouseMove(ssLeft, x, 500);
        benchmark::DoNotOptimize(panel->RenderVisibleWindow().constBits());
        ++step;
    }
    panel->MouseUp(TMouseButton::mbLeft, 0, 400, 500);
}
// Arguments: the spread of the icons, and 1 for links between neighbours.
BENCHMARK(BM_DragStep)->Args({3000, 1})->Args({1200, 1})->Args({3000, 0})->Args({1000, 0})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
