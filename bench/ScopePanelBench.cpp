// deps: wyx_monitor
// One repaint of a trend graph offscreen with 100,000 points in its window (a full day of a
// second-by-second series), meant to fit a 16 ms frame; and the same in each series style.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <memory>

#include "OffscreenApp.h"
#include "monitor/ScopePanel.h"
#include "monitoring/MScopeSeries.h"
#include "platform/DateTime.h"

using namespace wyx;

namespace {

constexpr int kPoints = 100000;

void Repaint(benchmark::State& state)
{
    bench::EnsureApp();
    const TDateTime start = EncodeDateTime(2026, 3, 14, 0, 0, 0, 0);
    TScopeSeries series("A1.2");
    series.Style = static_cast<_SeriesStyle>(state.range(0));
    series.SetLineColor(0x00FFFF);
    series.SetFillColor(0x000080);
    series.Values.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        series.AddValue(-70 + 40 * std::sin(i / 500.0) + (i % 13), start + i * kOneSecond);
    TScopePanel panel;
    panel.resize(1280, 400);
    panel.StartTime() = start;
    panel.EndTime() = start + kPoints * kOneSecond;
    panel.AddSeries(&series);
    panel.show();
    for (auto _ : state)
        panel.ManualPaint();
    panel.RemoveAllSeries();
}

}  // namespace

BENCHMARK(Repaint)->Arg(ssLINE)->Arg(ssFLAT_LINE)->Arg(ssSMALL_BAR)->Arg(ssWIDE_BAR)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
