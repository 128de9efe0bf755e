#pragma once
// The "Trend Graphs" page of wyxmon's main window: the series list on the left (visibility,
// colour, modem, WYX ID and latest value of every series, with its buttons and style menu) and
// the trend graph panels on the right, "All in one" or one panel per WYX ID, under a tool bar
// that sets the window's length and position, autoscroll, the crosshair and the colours. The
// series themselves live in the monitor (TMMonitor::Graphs).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

class QAction;
class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QTimeEdit;
class QVBoxLayout;

namespace wyx {

class TMMonitor;
class TScopePanel;
class TScopeSeries;

class TFrameGraphs : public QWidget {
    Q_OBJECT
public:
    explicit TFrameGraphs(TMMonitor& monitor, QWidget* parent = nullptr);
    ~TFrameGraphs() override;

    // Rebuilds the panels from the series by the arrangement chosen; forgets the selected series.
    void ArrangeScopes();
    // Arranges anew when the monitor rebuilt its series since the last look (a system loaded or
    // cleared); refreshes the series list.
    void SyncSeries();
    // The timer's repaint while the page is shown: scroll to the newest result or just repaint.
    void RefreshGraphs();
    void RepaintScopes();
    void ScrollScopesTo(TDateTime t);
    void ComboBoxViewLengthSelect(int index);
    void TimePickerChange();
    void ScopeDblClick(TScopePanel* sender, int x);
    void ShowCursorPosition(int x, int y);
    void SelectRow(int row);
    void ToggleVisible(int row);
    void ButtonAllClick();
    void NoneClick();
    void ButtonSameModemClick();
    void ButtonSameIDClick();
    void SetStyleOfCurrentRow(int style);
    void DotsClick();
    void RefreshSeriesList();
    // The column widths of the series list: boxes 12 pixels, the last column the rest.
    void FitGridColumns();
    // The modem and WYX ID columns start wide enough for their longest text (within a limit), and
    // the list's side of the page widens so that the value column keeps room.
    void FitNameColumns();
    // The widest the modem and WYX ID columns start.
    static constexpr int kMaxNameColumnWidth = 150;
    void Splitter2Moved();

    const std::vector<TScopePanel*>& ScopePanels() const { return ScopePanels_; }
    // Runs the colour dialog: preset in, the chosen colour out; false when cancelled. Tests
    // replace it.
    std::function<bool(uint32_t& color)> ExecuteColorDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    TScopePanel* NewPanel(const std::string& scopeKey, bool fill);
    void HookScope(TScopePanel* panel);
    int CurrentRow() const;
    TScopeSeries* CurrentSeries() const;
    void SetPickers(TDateTime t);
    void ChangeColour(int which);
    void PopupMenuLineStylePopup();
    // Widens the list's side of the page to the width FitNameColumns asked for, once the page is
    // shown, as far as the graphs' side leaves room.
    void WidenList();

    TMMonitor& monitor_;
    uint64_t seenGeneration_ = ~uint64_t{0};
    std::vector<TScopePanel*> ScopePanels_;
    bool settingPickers_ = false;
    int wantedListWidth_ = 0;

    QComboBox* ComboBoxViewLength = nullptr;
    QDateEdit* DatePicker = nullptr;
    QTimeEdit* TimePicker = nullptr;
    QPushButton* ButtonScopeSettings = nullptr;
    QCheckBox* CheckBoxAutoscroll = nullptr;
    QCheckBox* CheckBoxCursor = nullptr;
    QLabel* LabelCursor = nullptr;
    QComboBox* ComboBoxArrange = nullptr;
    QWidget* Panel4 = nullptr;
    // The graph panels: in ScopeBox, which scrolls in ScrollBoxScopes inside Panel4.
    QScrollArea* ScrollBoxScopes = nullptr;
    QWidget* ScopeBox = nullptr;
    QVBoxLayout* ScopeLayout = nullptr;
    QLabel* NoFileLabel = nullptr;
    QSplitter* Splitter2 = nullptr;
    QTableWidget* DrawGrid1 = nullptr;
    QMenu* PopupMenuScope = nullptr;
    QAction* ScopeBG = nullptr;
    QAction* ScopeGrid = nullptr;
    QAction* ScopeText = nullptr;
    QMenu* PopupMenuLineStyle = nullptr;
    QAction* Line1 = nullptr;
    QAction* FlatLine1 = nullptr;
    QAction* SmallBar1 = nullptr;
    QAction* Dots = nullptr;
};

}  // namespace wyx
