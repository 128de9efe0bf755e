// The arithmetic of a trend graph panel.

#include "monitoring/MScopeAxes.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "platform/Convert.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Columns and rows far outside the panel are held at this distance: a point years outside a
// minute's window still gives a line in the right direction, and never overflows an int.
constexpr double kPixelLimit = 1e7;

int ToPixel(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

}  // namespace

TDateTime AlignTimeDown(TDateTime t, int seconds)
{
    if (seconds <= 0)
        seconds = 1;
    const TDateTime day = std::floor(t);
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(t, h, m, s, ms);
    int ofDay = h * 3600 + m * 60 + s;
    ofDay -= ofDay % seconds;
    return day + EncodeTime(ofDay / 3600, ofDay / 60 % 60, ofDay % 60, 0);
}

std::string ScopeTimeText(TDateTime t)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(t, h, m, s, ms);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

std::string ScopeDateText(TDateTime t)
{
    int y = 0, mo = 0, d = 0;
    DecodeDate(t, y, mo, d);
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, mo, d);
    return text;
}

TScopeAxes::TScopeAxes()
{
    EndTime = Now();
    StartTime = EndTime - 5.0 / 1440.0;
}

unsigned TScopeAxes::u32GetDrawAreaWidth() const
{
    const int w = i32GetDrawAreaRight() - i32GetDrawAreaLeft();
    return w > 0 ? static_cast<unsigned>(w) : 0;
}

unsigned TScopeAxes::u32GetDrawAreaHeight() const
{
    const int h = Height - 2 * static_cast<int>(BorderWidth);
    return h > 0 ? static_cast<unsigned>(h) : 0;
}

int TScopeAxes::i32DateToX(TDateTime t)
{
    const double d = t - StartTime;
    const double w = EndTime - StartTime;
    if (!(d > kOneSecond || w > kOneSecond))
        return LastX;
    if (w <= 0)
        LastX = d <= 0 ? i32GetDrawAreaLeft() : i32GetDrawAreaLeft() + static_cast<int>(u32GetDrawAreaWidth());
    else
        LastX = ToPixel(i32GetDrawAreaLeft() + u32GetDrawAreaWidth() * d / w);
    return LastX;
}

int TScopeAxes::i32ValueToY(double v) const
{
    const double range = MaxValue - MinValue;
    if (!(range > 0))
        return i32GetDrawAreaBottom();
    return ToPixel(i32GetDrawAreaBottom() - u32GetDrawAreaHeight() * (v - MinValue) / range);
}

TDateTime TScopeAxes::XToDate(int x) const
{
    const int right = i32GetDrawAreaRight();
    const int left = i32GetDrawAreaLeft();
    const double dx = right == left ? 0.0001 : right - left;
    std::feclearexcept(FE_ALL_EXCEPT);
    const TDateTime t = StartTime + (x - left) / dx * (EndTime - StartTime);
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) || !std::isfinite(t)) {
        char text[96];
        std::snprintf(text, sizeof text, "FP Error in XToDate, DrawAreaRight = %i DrawAreaLeft = %i", right, left);
        throw Exception(text);
    }
    return t;
}

double TScopeAxes::YToValue(int y) const
{
    const int bottom = i32GetDrawAreaBottom();
    const int top = i32GetDrawAreaTop();
    const double dy = bottom == top ? 0.0001 : bottom - top;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double v = MinValue + (MaxValue - MinValue) * (bottom - y) / dy;
    if (std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) || !std::isfinite(v)) {
        char text[96];
        std::snprintf(text, sizeof text, "FP Error in YToValue, DrawAreaBottom = %i DrawAreaTop = %i", bottom, top);
        throw Exception(text);
    }
    return v;
}

void TScopeAxes::ChooseTimeStep()
{
    constexpr size_t count = std::size(kScopeTimeSteps);
    size_t index = 0;
    int c = i32DateToX(StartTime + kScopeTimeSteps[0] * kOneSecond);
    if (c == 0)
        c = 1;
    while (c < 10 && index + 1 < count) {
        ++index;
        TimeStep = kScopeTimeSteps[index] * kOneSecond;
        c = i32DateToX(StartTime + 2 * TimeStep) - i32DateToX(StartTime + TimeStep);
    }
    TimeStepSeconds = kScopeTimeSteps[index];
    TimeStep = TimeStepSeconds * kOneSecond;
}

void TScopeAxes::ChooseValueStep()
{
    // A panel too low for lines 10 pixels apart still ends with one step over the whole range.
    const double limit = std::max(1.0, MaxValue - MinValue);
    ValueStep = 0.1;
    do
        ValueStep *= 10;
    while (i32ValueToY(0) - i32ValueToY(ValueStep) < 10 && ValueStep < limit);
}

size_t TScopeAxes::LineBound() const
{
    return 2 * static_cast<size_t>(std::max(Width, Height)) + 8;
}

std::vector<int> TScopeAxes::HorizontalGridRows() const
{
    std::vector<int> rows;
    const size_t bound = LineBound();
    double v = 0;
    int y = i32ValueToY(0);
    while (y < i32GetDrawAreaBottom() && rows.size() < bound) {
        v -= ValueStep;
        y = i32ValueToY(v);
        rows.push_back(y);
    }
    v = 0;
    y = i32ValueToY(0);
    while (y > i32GetDrawAreaTop() && rows.size() < 2 * bound) {
        v += ValueStep;
        y = i32ValueToY(v);
        rows.push_back(y);
    }
    return rows;
}

std::vector<int> TScopeAxes::VerticalGridColumns()
{
    std::vector<int> columns;
    const size_t bound = LineBound();
    TDateTime t = AlignTimeDown(EndTime, TimeStepSeconds);
    // The window bound keeps the loop finite where a short window maps every time to one column.
    while (t >= StartTime - TimeStep && columns.size() < bound) {
        const int x = i32DateToX(t);
        if (x <= i32GetDrawAreaLeft())
            break;
        columns.push_back(x);
        t -= TimeStep;
    }
    return columns;
}

std::vector<TScopeValueLabel> TScopeAxes::ValueLabels(const std::string& unitText) const
{
    std::vector<TScopeValueLabel> labels;
    const size_t bound = LineBound();
    for (double v = 0; v < MaxValue + ValueStep && labels.size() < bound; v += ValueStep)
        labels.push_back({v, i32ValueToY(v), FloatToStr(v) + unitText});
    for (double v = 0; v > MinValue && labels.size() < 2 * bound; v -= ValueStep)
        labels.push_back({v, i32ValueToY(v), FloatToStr(v) + unitText});
    return labels;
}

std::vector<TScopeTimeLabel> TScopeAxes::TimeLabels(const std::function<int(const std::string&)>& textWidth)
{
    std::vector<TScopeTimeLabel> labels;
    const size_t bound = LineBound();
    int lastX = i32GetDrawAreaRight();
    TDateTime t = AlignTimeDown(EndTime, TimeStepSeconds);
    for (size_t visited = 0; t >= StartTime && visited < bound; ++visited, t -= TimeStep) {
        std::string text = TimeStep < 1.1 ? ScopeTimeText(t) : ScopeDateText(t);
        const int x = i32DateToX(t);
        if (x + textWidth(text) < lastX) {
            labels.push_back({t, x, std::move(text)});
            lastX = x;
        }
    }
    return labels;
}

namespace {

// Many points on one column (a day of results across a thousand pixels) draw no more than their
// extremes do: a polyline through a column's first, lowest, highest and last point covers the
// same pixels as one through all of them, and of bars standing on one column only the longest
// above and below the zero line show. The compactors below keep that much of each column while
// the points are made, so that a long window never holds a point per value.

// The points of one column wait here: a column of up to four points goes out as it is, a longer
// one as its first point, its lowest and highest (the first of each, in the order they came)
// and its last, each only when it differs from the point before it.
class TPolylineCompactor {
public:
    explicit TPolylineCompactor(std::vector<TScopePoint>& out) : out_(out) {}
    ~TPolylineCompactor() { Flush(); }
    TPolylineCompactor(const TPolylineCompactor&) = delete;
    TPolylineCompactor& operator=(const TPolylineCompactor&) = delete;

    void Add(const TScopePoint& p)
    {
        if (count_ > 0 && p.x != first_[0].x)
            Flush();
        if (count_ < kKept)
            first_[count_] = p;
        if (count_ == 0) {
            low_ = high_ = {p, 0};
        } else {
            if (p.y < low_.point.y)
                low_ = {p, count_};
            if (p.y > high_.point.y)
                high_ = {p, count_};
        }
        last_ = p;
        ++count_;
    }

private:
    static constexpr size_t kKept = 4;
    struct TAt {
        TScopePoint point;
        size_t index;
    };

    void Flush()
    {
        if (count_ == 0)
            return;
        if (count_ <= kKept) {
            out_.insert(out_.end(), first_, first_ + count_);
        } else {
            out_.push_back(first_[0]);
            const bool lowFirst = low_.index <= high_.index;
            PushChanged((lowFirst ? low_ : high_).point);
            PushChanged((lowFirst ? high_ : low_).point);
            PushChanged(last_);
        }
        count_ = 0;
    }
    void PushChanged(const TScopePoint& p)
    {
        if (!(p == out_.back()))
            out_.push_back(p);
    }

    std::vector<TScopePoint>& out_;
    size_t count_ = 0;
    TScopePoint first_[kKept]{};
    TAt low_{};
    TAt high_{};
    TScopePoint last_{};
};

// The bars of one column wait here: one or two go out as they are, more as the highest and,
// when it reaches another row, the lowest (the first of each). x and top give a bar's column
// and the row of its far end.
template <typename Bar, typename X, typename Top>
class TBarCompactor {
public:
    TBarCompactor(std::vector<Bar>& out, X x, Top top) : out_(out), x_(x), top_(top) {}
    ~TBarCompactor() { Flush(); }
    TBarCompactor(const TBarCompactor&) = delete;
    TBarCompactor& operator=(const TBarCompactor&) = delete;

    void Add(const Bar& bar)
    {
        if (count_ > 0 && x_(bar) != x_(first_))
            Flush();
        if (count_ == 0) {
            first_ = up_ = down_ = bar;
        } else {
            if (count_ == 1)
                second_ = bar;
            if (top_(bar) < top_(up_))
                up_ = bar;
            if (top_(bar) > top_(down_))
                down_ = bar;
        }
        ++count_;
    }

private:
    void Flush()
    {
        if (count_ == 1) {
            out_.push_back(first_);
        } else if (count_ == 2) {
            out_.push_back(first_);
            out_.push_back(second_);
        } else if (count_ > 2) {
            out_.push_back(up_);
            if (top_(down_) != top_(up_))
                out_.push_back(down_);
        }
        count_ = 0;
    }

    std::vector<Bar>& out_;
    X x_;
    Top top_;
    size_t count_ = 0;
    Bar first_{};
    Bar second_{};
    Bar up_{};
    Bar down_{};
};

template <typename Bar, typename X, typename Top>
TBarCompactor(std::vector<Bar>&, X, Top) -> TBarCompactor<Bar, X, Top>;

void CompactMarks(std::vector<TScopePoint>& marks)
{
    std::vector<TScopePoint> out;
    size_t i = 0;
    while (i < marks.size()) {
        size_t end = i;
        std::vector<int> rows;
        while (end < marks.size() && marks[end].x == marks[i].x) {
            if (std::find(rows.begin(), rows.end(), marks[end].y) == rows.end()) {
                rows.push_back(marks[end].y);
                out.push_back(marks[end]);
            }
            ++end;
        }
        i = end;
    }
    marks.swap(out);
}

}  // namespace

TScopeStroke TScopeAxes::SeriesStroke(const TScopeSeries& series)
{
    TScopeStroke stroke;
    if (!series.Visible)
        return stroke;
    if (series.Style == ssWIDE_BAR)
        WideBarStroke(series, stroke);
    LineStroke(series, stroke);
    CompactMarks(stroke.marks);
    return stroke;
}

void TScopeAxes::LineStroke(const TScopeSeries& series, TScopeStroke& stroke)
{
    const auto& values = series.Values;
    if (values.empty())
        return;
    if (values.size() == 1) {
        stroke.marks.push_back({i32DateToX(values[0].time), i32ValueToY(values[0].value)});
        return;
    }
    size_t first = series.FindFirstAfter(StartTime);
    if (first > 0)
        --first;
    size_t last = series.FindFirstAfter(EndTime);
    if (last < values.size())
        ++last;
    last = std::min(last, values.size() - 1);

    const bool penStart = series.Style != ssSMALL_BAR;
    const int zeroY = i32ValueToY(0);
    TPolylineCompactor polyline(stroke.polyline);
    // Every bar of a style stands on the same zero row.
    TBarCompactor segments(
        stroke.segments, [](const auto& s) { return s.second.x; }, [](const auto& s) { return s.second.y; });
    TScopePoint previous{0, 0};
    int penY = 0;
    for (size_t i = first; i <= last; ++i) {
        const TScopePoint p{i32DateToX(values[i].time), i32ValueToY(values[i].value)};
        if (penStart && i == first) {
            polyline.Add(p);
            penY = p.y;
            if (series.ShowHilites)
                stroke.marks.push_back(p);
            continue;
        }
        if (p == previous)
            continue;
        switch (series.Style) {
        case ssFLAT_LINE:
            polyline.Add({p.x, penY});
            polyline.Add(p);
            break;
        case ssSMALL_BAR:
            segments.Add({{p.x, zeroY}, p});
            break;
        default:
            polyline.Add(p);
            break;
        }
        penY = p.y;
        if (series.ShowHilites)
            stroke.marks.push_back(p);
        previous = p;
    }
}

void TScopeAxes::WideBarStroke(const TScopeSeries& series, TScopeStroke& stroke)
{
    const auto& values = series.Values;
    if (values.empty())
        return;
    const size_t inside = series.FindFirstAfter(EndTime) - series.FindFirstAfter(StartTime);
    // With no point inside the window a bar takes the whole draw area.
    const int span = i32GetDrawAreaRight() - i32GetDrawAreaLeft();
    const int width = inside > 0 ? static_cast<int>(span / static_cast<int>(std::min<size_t>(inside, 1u << 30))) : span;
    const int half = width / 2;
    const int zeroY = i32ValueToY(0);
    const size_t first = series.FindFirstAfter(StartTime - TimeStep);
    const size_t last = std::min(series.FindFirstAfter(EndTime + TimeStep), values.size() - 1);
    TBarCompactor bars(stroke.bars, [](const TScopeBar& b) { return b.x; }, [](const TScopeBar& b) { return b.y; });
    for (size_t i = first; i <= last && i < values.size(); ++i) {
        const TScopePoint p{i32DateToX(values[i].time), i32ValueToY(values[i].value)};
        bars.Add({p.x, zeroY, p.y, half});
        if (series.ShowHilites)
            stroke.marks.push_back(p);
    }
}

void TScopeAxes::SetEndTime(TDateTime t, bool fitAll)
{
    if (!fitAll)
        StartTime = t - (EndTime - StartTime);
    EndTime = t;
}

void FitAllWindow(TDateTime earliest, bool hasLast, TDateTime last, TDateTime now, TDateTime& start, TDateTime& end)
{
    end = hasLast ? last : now;
    start = earliest;
    if (!hasLast && start > end)
        start = end - 5.0 / 1440.0;
    if (start > end)
        start = end;
}

void ZoomWindow(TDateTime tx, bool fitAll, TDateTime& start, TDateTime& end)
{
    const TDateTime length = end - start;
    end -= length / 4;
    start += length / 4;
    const TDateTime newEnd = tx + length / 2;
    if (!fitAll)
        start = newEnd - (end - start);
    end = newEnd;
}

}  // namespace wyx
