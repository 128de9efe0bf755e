// The trend of one polled quantity.

#include "monitoring/MScopeSeries.h"

#include <algorithm>

namespace wyx {

void TScopeSeries::SortByTime()
{
    std::sort(Values.begin(), Values.end(),
              [](const TSeriesValue& a, const TSeriesValue& b) { return a.time < b.time; });
}

void TScopeSeries::TrimToMaxPoints(bool repaint)
{
    const size_t keep = MaxPoints > 0 ? static_cast<size_t>(MaxPoints) : 0;
    if (Values.size() > keep)
        Values.erase(Values.begin(), Values.end() - static_cast<std::ptrdiff_t>(keep));
    if (repaint)
        RepaintPanels();
}

size_t TScopeSeries::FindFirstAfter(TDateTime t) const
{
    // The points are in time order, so a binary search finds what a scan from the oldest would.
    auto it = std::upper_bound(Values.begin(), Values.end(), t,
                               [](TDateTime time, const TSeriesValue& point) { return time < point.time; });
    return static_cast<size_t>(it - Values.begin());
}

void TScopeSeries::RemovePanel(IScopePanel* panel)
{
    auto it = std::find(Panels.begin(), Panels.end(), panel);
    if (it != Panels.end())
        Panels.erase(it);
}

void TScopeSeries::RepaintPanels()
{
    for (IScopePanel* panel : Panels)
        panel->ManualPaint();
}

}  // namespace wyx
