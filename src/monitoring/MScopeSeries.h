#pragma once
// The trend of one polled quantity: its points in time order, the attributes with which the
// trend graph panels draw it and the panels that show it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RGBColor.h"
#include "model/MPollItem.h"
#include "platform/DateTime.h"

namespace wyx {

enum _SeriesStyle { ssLINE = 0, ssFLAT_LINE = 1, ssSMALL_BAR = 2, ssWIDE_BAR = 3, ssLAST = 4 };
enum _SeriesAlign { saLEFT = 0, saRIGHT = 1 };

// One point: value, then time (the layout of the point vector).
struct TSeriesValue {
    double value;
    TDateTime time;
};
static_assert(sizeof(TSeriesValue) == 16);

// What a series needs of a panel that shows it: a repaint on the owner's request, and letting go
// of every series before series are deleted.
class IScopePanel {
public:
    virtual ~IScopePanel() = default;
    virtual void ManualPaint() = 0;
    virtual void RemoveAllSeries() = 0;
};

class TScopeSeries {
public:
    explicit TScopeSeries(std::string name) : Name(std::move(name)) {}
    TScopeSeries(const TScopeSeries&) = delete;
    TScopeSeries& operator=(const TScopeSeries&) = delete;

    // Appends one point at the end; the owner keeps the time order (or sorts after bulk loads).
    void AddValue(double value, TDateTime time) { Values.push_back({value, time}); }
    void SortByTime();
    // Keeps the newest MaxPoints points; repaints the panels when asked, trimmed or not.
    void TrimToMaxPoints(bool repaint);
    // Position of the first point later than t; Count() when there is none.
    size_t FindFirstAfter(TDateTime t) const;
    size_t Count() const { return Values.size(); }

    void AddPanel(IScopePanel* panel) { Panels.push_back(panel); }
    void RemovePanel(IScopePanel* panel);
    void RemoveAllPanels() { Panels.clear(); }
    void RepaintPanels();

    uint32_t GetLineColor() const { return LineColor.ToColor(); }
    void SetLineColor(uint32_t color) { LineColor.AssignColor(color); }
    uint32_t GetHiliteColor() const { return HiliteColor.ToColor(); }
    void SetHiliteColor(uint32_t color) { HiliteColor.AssignColor(color); }
    uint32_t GetFillColor() const { return FillColor.ToColor(); }
    void SetFillColor(uint32_t color) { FillColor.AssignColor(color); }
    void SetMaxPoints(int maxPoints) { MaxPoints = maxPoints; }
    int GetMaxPoints() const { return MaxPoints; }
    int GetLineWidth() const { return LineWidth; }
    void SetLineWidth(int width) { LineWidth = width; }
    unsigned GetHiliteSize() const { return HiliteSize; }
    bool GetShowHilites() const { return ShowHilites; }
    void SetShowHilites(bool show) { ShowHilites = show; }

    std::vector<IScopePanel*> Panels;
    _SeriesStyle Style = ssLINE;
    TRGBColor LineColor;
    TRGBColor HiliteColor;
    TRGBColor FillColor;
    TMPollItem PollItem;
    std::string Name;
    int MaxPoints = 500;
    int LineWidth = 1;
    unsigned HiliteSize = 4;
    bool ShowHilites = false;
    bool Visible = true;
    std::vector<TSeriesValue> Values;
    std::string UnitText;
};

}  // namespace wyx
