#pragma once
// The trend graph control of wyxmon: plots trend series against a time window into an off-screen
// picture and copies it to the screen in one step, only when its owner asks (ManualPaint) unless
// AutoPaint is set. The arithmetic lives in TScopeAxes (src/monitoring).

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RGBColor.h"
#include "monitoring/MScopeAxes.h"
#include "monitoring/MScopeSeries.h"

class QPainter;

namespace wyx {

class TScopePanel : public QWidget, public IScopePanel {
    Q_OBJECT
public:
    explicit TScopePanel(QWidget* parent = nullptr);
    ~TScopePanel() override;

    // Draws into the bitmap and shows it; does nothing unless visible and asked (ManualPaint)
    // or AutoPaint is set.
    void Paint();
    void ManualPaint() override;
    TScopeSeries* AddSeries(TScopeSeries* series);
    void RemoveAllSeries() override;
    void SetEndTime(TDateTime t);

    int i32DateToX(TDateTime t) { return Axes.i32DateToX(t); }
    int i32ValueToY(double v) const { return Axes.i32ValueToY(v); }
    TDateTime XToDate(int x) const { return Axes.XToDate(x); }
    double YToValue(int y) const { return Axes.YToValue(y); }
    int i32GetDrawAreaLeft() const { return Axes.i32GetDrawAreaLeft(); }
    int i32GetDrawAreaTop() const { return Axes.i32GetDrawAreaTop(); }
    int i32GetDrawAreaRight() const { return Axes.i32GetDrawAreaRight(); }
    int i32GetDrawAreaBottom() const { return Axes.i32GetDrawAreaBottom(); }

    // The window and the steps of the last grid.
    TDateTime& StartTime() { return Axes.StartTime; }
    TDateTime& EndTime() { return Axes.EndTime; }
    TDateTime GetTimeStep() const { return Axes.TimeStep; }
    double GetValueStep() const { return Axes.ValueStep; }
    int GetTimeStepSeconds() const { return Axes.TimeStepSeconds; }

    uint32_t GetGridColor() const { return GridColor.ToColor(); }
    void SetGridColor(uint32_t c) { GridColor.AssignColor(c); Paint(); }
    uint32_t GetZerolineColor() const { return ZerolineColor.ToColor(); }
    void SetZerolineColor(uint32_t c) { ZerolineColor.AssignColor(c); Paint(); }
    uint32_t GetBackgroundColor() const { return BackgroundColor.ToColor(); }
    void SetBackgroundColor(uint32_t c) { BackgroundColor.AssignColor(c); Paint(); }
    uint32_t GetBorderColor() const { return BorderColor.ToColor(); }
    void SetBorderColor(uint32_t c) { BorderColor.AssignColor(c); Paint(); }
    uint32_t GetTextColor() const { return TextColor.ToColor(); }
    void SetTextColor(uint32_t c) { TextColor.AssignColor(c); }
    uint32_t GetDefaultLineColor() const { return DefaultLineColor.ToColor(); }
    void SetDefaultLineColor(uint32_t c) { DefaultLineColor.AssignColor(c); }
    uint32_t GetDefaultBarColor() const { return DefaultBarColor.ToColor(); }
    void SetDefaultBarColor(uint32_t c) { DefaultBarColor.AssignColor(c); }
    uint32_t GetDefaultHiliteColor() const { return DefaultHiliteColor.ToColor(); }
    void SetDefaultHiliteColor(uint32_t c) { DefaultHiliteColor.AssignColor(c); }
    uint32_t GetDefaultFillColor() const { return DefaultFillColor.ToColor(); }
    void SetDefaultFillColor(uint32_t c) { DefaultFillColor.AssignColor(c); }
    unsigned GetBorderWidth() const { return Axes.BorderWidth; }
    void SetBorderWidth(unsigned w) { Axes.BorderWidth = w; Paint(); }
    unsigned GetGridSize() const { return GridSize; }
    void SetGridSize(unsigned s) { GridSize = s; Paint(); }
    unsigned GetZerolineWidth() const { return ZerolineWidth; }
    void SetZerolineWidth(unsigned w) { ZerolineWidth = w; Paint(); }

    // The off-screen picture (what the last paint drew) and the crosshair's copy of it.
    const QImage& GetBitmap() const { return Bitmap; }
    const QImage& GetCursorBitmap() const { return CursorBitmap; }

    TScopeAxes Axes;
    std::vector<TScopeSeries*> Series;
    // Where the mouse was last seen over the panel (a double-click zooms there).
    QPoint LastMousePos;
    _SeriesStyle DefaultSeriesStyle = ssLINE;
    _SeriesAlign DefaultSeriesAlign = saLEFT;
    std::string UnitText;
    unsigned GridSize = 10;
    unsigned ZerolineWidth = 1;
    bool ShowGrid = true;
    bool ShowZeroline = true;
    bool AutoPaint = false;
    bool DrawCoordinates = true;
    bool CursorEnabled = false;
    bool FitAll = false;
    std::string ScopeKey;
    std::function<void(TScopePanel* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(TScopePanel* sender)> OnDblClick;

    TRGBColor DefaultLineColor;
    TRGBColor DefaultBarColor;
    TRGBColor DefaultHiliteColor;
    TRGBColor DefaultFillColor;
    TRGBColor GridColor;
    TRGBColor ZerolineColor;
    TRGBColor BackgroundColor;
    TRGBColor BorderColor;
    TRGBColor TextColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Everything into the bitmap: background and grid, labels, zero line, the series.
    void vDrawAll();
    void vDrawBackground(QPainter& p);
    void vDrawGrid(QPainter& p);
    void vDrawCoordinates(QPainter& p);
    void vDrawZeroline(QPainter& p);
    void vDrawSeries(QPainter& p, const TScopeSeries& series);
    void vDrawCursor(int x, int y);

    QImage Bitmap;
    QImage CursorBitmap;
    bool PaintRequested = false;
    bool showCursor_ = false;
};

}  // namespace wyx
