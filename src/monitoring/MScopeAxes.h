#pragma once
// The arithmetic of a trend graph panel without its painting: the draw area, the conversions
// between time/value and pixels, the grid's time and value steps, the grid lines, the labels
// (skipping time labels that would overlap), what each series style draws, and the windows the
// graphs page sets (view lengths, "Fit all", zoom by double-click).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitoring/MScopeSeries.h"
#include "platform/DateTime.h"

namespace wyx {

constexpr TDateTime kOneSecond = 1.0 / 86400.0;

// The grid's time steps, in seconds (1 second to 30 days).
inline constexpr int kScopeTimeSteps[] = {1, 10, 60, 300, 1800, 3600, 18000, 43200, 86400, 2592000};
// The view lengths of the graphs page, in minutes; entry 0 is "Fit all".
inline constexpr int kViewLengthMinutes[] = {0, 1, 5, 30, 60, 300, 1440, 10080, 43200, 525600};

// t with its time of day aligned down to a multiple of seconds (milliseconds dropped; 0 counts
// as 1). A step longer than a day gives midnight of t's day.
TDateTime AlignTimeDown(TDateTime t, int seconds);
// The label texts: time of day "hh:nn:ss" and date "yyyy-mm-dd".
std::string ScopeTimeText(TDateTime t);
std::string ScopeDateText(TDateTime t);

struct TScopePoint {
    int x;
    int y;
    bool operator==(const TScopePoint&) const = default;
};

// What one series draws: a polyline (line styles), vertical bars as separate segments (small
// bars), filled bars (wide bars) and the point marks.
struct TScopeBar {
    int x;
    int y0;
    int y;
    int half;
};
struct TScopeStroke {
    std::vector<TScopePoint> polyline;
    std::vector<std::pair<TScopePoint, TScopePoint>> segments;
    std::vector<TScopeBar> bars;
    std::vector<TScopePoint> marks;
};

struct TScopeValueLabel {
    double value;
    int y;
    std::string text;
};
struct TScopeTimeLabel {
    TDateTime time;
    int x;
    std::string text;
};

class TScopeAxes {
public:
    TScopeAxes();

    int i32GetDrawAreaLeft() const { return static_cast<int>(BorderWidth) + 1; }
    int i32GetDrawAreaTop() const { return static_cast<int>(BorderWidth) + 1; }
    int i32GetDrawAreaRight() const { return Width - static_cast<int>(BorderWidth); }
    int i32GetDrawAreaBottom() const { return Height - static_cast<int>(BorderWidth); }
    // From the left edge to the right edge of the draw area, so that EndTime lands on the right
    // edge (never less than 0).
    unsigned u32GetDrawAreaWidth() const;
    unsigned u32GetDrawAreaHeight() const;

    // Column of t. Within one second of StartTime in a window of at most one second the last
    // column is kept; an empty or reversed window puts StartTime and earlier on the left edge
    // and later times on the right edge.
    int i32DateToX(TDateTime t);
    int i32ValueToY(double v) const;
    // The read-out under the mouse. Throw Exception for a fault of the arithmetic.
    TDateTime XToDate(int x) const;
    double YToValue(int y) const;

    // The grid steps for the current size and window.
    void ChooseTimeStep();
    void ChooseValueStep();
    // Rows of the horizontal grid lines: below zero, then above (the zero line is separate).
    std::vector<int> HorizontalGridRows() const;
    // Columns of the vertical grid lines, right to left.
    std::vector<int> VerticalGridColumns();
    std::vector<TScopeValueLabel> ValueLabels(const std::string& unitText) const;
    // Time labels right to left; a label whose right end reaches the label to its right is left
    // out. textWidth gives a text's width in pixels.
    std::vector<TScopeTimeLabel> TimeLabels(const std::function<int(const std::string&)>& textWidth);
    // What the series draws in the current window (nothing for an invisible one).
    TScopeStroke SeriesStroke(const TScopeSeries& series);

    // Moves the right edge to t; the window keeps its length unless fitAll.
    void SetEndTime(TDateTime t, bool fitAll);

    int Width = 100;
    int Height = 50;
    unsigned BorderWidth = 2;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;
    TDateTime TimeStep = 5 * kOneSecond;
    double MaxValue = 100;
    double MinValue = -135;
    double ValueStep = 1;
    int TimeStepSeconds = 0;
    int LastX = 0;

private:
    // Grid lines and labels are counted against this bound so that no window can keep a loop
    // running (a window shorter than a second maps many times to one column).
    size_t LineBound() const;
    void LineStroke(const TScopeSeries& series, TScopeStroke& stroke);
    void WideBarStroke(const TScopeSeries& series, TScopeStroke& stroke);
};

// The window of "Fit all": from the earliest result to the newest entry of the last history key
// (hasLast false when there is no history: then the window ends now, and starts five minutes
// earlier when no result was seen). Never reversed.
void FitAllWindow(TDateTime earliest, bool hasLast, TDateTime last, TDateTime now, TDateTime& start, TDateTime& end);
// A double-click at time tx: the window becomes half as long, starting at tx (with fitAll only
// the right edge moves to tx + half the length, the left edge moves in by a quarter).
void ZoomWindow(TDateTime tx, bool fitAll, TDateTime& start, TDateTime& end);

}  // namespace wyx
