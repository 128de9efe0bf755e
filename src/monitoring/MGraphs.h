#pragma once
// The trend series of the loaded system without their panels: one series per series key of the
// poll list, the arrangement of the series on panels ("All in one" or one panel per WYX ID), the
// rows of the series list with the selected series, and the visibility and style commands of
// the list. Deleting the series first detaches them from every panel and forgets the selection.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/MLogEntry.h"
#include "model/MPollItem.h"
#include "monitoring/MScopeSeries.h"

namespace wyx {

// One panel of an arrangement: its scope key ("ScopeAll", or "Scope" and a WYX ID) and its
// series in key order.
struct TMScopeGroup {
    std::string ScopeKey;
    std::vector<TScopeSeries*> Series;
};

class TMGraphs {
public:
    TMGraphs() = default;
    ~TMGraphs();
    TMGraphs(const TMGraphs&) = delete;
    TMGraphs& operator=(const TMGraphs&) = delete;

    // Detaches every series from its panels, deletes them and forgets the selected series.
    void ClearGraphs();
    // ClearGraphs, then one series per key: a random colour but white for line and marks, marks
    // shown, the unit of the WYX ID, at most maxPoints points.
    void CreateSeries(const std::map<std::string, TMPollItem>& items, int maxPoints, uint32_t seed);
    void SortAllSeries();
    // The series at a position in key order, with its key; null past the end.
    TScopeSeries* SeriesAt(int index, std::string* key = nullptr) const;
    TScopeSeries* Find(const std::string& key) const;
    // The panels of an arrangement in the order they are made.
    std::vector<TMScopeGroup> Arrange(bool byWyxId) const;

    // The series list: row 0 is the header, row r the series at r - 1. At least two rows.
    int RowCount() const { return SeriesByKey.empty() ? 2 : static_cast<int>(SeriesByKey.size()) + 1; }
    static int GridRowToSeriesIndex(int row) { return row - 1; }
    TScopeSeries* SeriesOfRow(int row) const { return SeriesAt(GridRowToSeriesIndex(row)); }
    // The previous selection goes back to width 1, the row's series (if any) gets width 3; both
    // repaint their panels.
    void SelectRow(int row);
    // Forgets the selection without touching the series (the panels are rebuilt).
    void ForgetSelection() { SelectedSeries = nullptr; }

    void ShowAll(bool visible);
    // Every series of the given modem, or of the given WYX ID, becomes visible; others keep
    // their visibility.
    void ShowModem(const std::string& targetId);
    void ShowWyxId(WyxId id);

    std::map<std::string, std::unique_ptr<TScopeSeries>> SeriesByKey;
    TScopeSeries* SelectedSeries = nullptr;
    // Counts the rebuilds of the series, so that a window knows when to arrange its panels anew.
    uint64_t Generation = 0;
};

// The series list's columns: the visibility box, the colour, the modem, the WYX ID and the value.
enum TMGridColumn { gcVisible, gcColour, gcModem, gcWyxId, gcValue, gcCount };

// A text fitted to a column of the series list, width pixels wide: unchanged when its width
// (textWidth) is at most width - 5; otherwise its longest prefix that fits, shortened by one
// more character, followed by "..". Characters are whole UTF-8 sequences.
std::string FitTextToWidth(const std::string& text, int width, const std::function<int(const std::string&)>& textWidth);

// The column widths of the series list for the grid's client width: the visibility and colour
// columns 12 pixels each, the last column what the others leave of the client width - 3 (it
// keeps its width when nothing is left), the others as they are.
void FitGridColumnWidths(int clientWidth, std::vector<int>& widths);

}  // namespace wyx
