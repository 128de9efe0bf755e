// deps: wyx_ui_common
// The drawing control at network scale: one full repaint of the visible window with 1,000 icons
// and 2,000 links, and one drag step (pointer move plus repaint). Both should stay well within a
// 16 ms frame.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <random>
#include <string>

#include "ui_common/DrawPanel.h"

using namespace wyx;

namespace {

constexpr int kIcons = 1000;
constexpr int kLinks = 2000;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "DrawPanelBench";
    static char* argv[] = {name, nullptr};
    if (qApp)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// A network of labelled icons spread over spread x spread pixels, each link between two random
// icons, seen through a window of 1280 x 1024.
std::unique_ptr<TDrawPanel> Network(int spread)
{
    EnsureApp();
    auto panel = std::make_unique<TDrawPanel>();
    panel->resize(1280, 1024);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(30, spread - 30);
    for (int i = 0; i < kIcons; ++i)
        panel->CreateIcon("M" + std::to_string(i), "Modem " + std::to_string(i), coordinate(random),
                          coordinate(random), 0);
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
    auto panel = Network(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_DragStep)->Arg(3000)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
