#pragma once
// The rows of a modem's property grid: the categories WYX IDs fall into, the access-class
// filter, the source-route rows within the modem's route count, the order by the sort column,
// row selection and folding, and the text of every cell, with encryption keys masked. The grid
// window paints these rows and forwards clicks; everything a test should reach is here.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "foundation/WYXIds.h"
#include "protocol/WYXValue.h"

namespace wyx {

class TMModem;
class TMProperty;

struct TdPropertyCategory {
    uint16_t FirstNumber;
    uint16_t LastNumber;
    uint8_t FirstGroup;
    uint8_t LastGroup;
    char Name[40];
    uint8_t Expanded;
    uint8_t Shown;

    bool Holds(WyxId id) const;
};

constexpr int kPropertyCategoryCount = 11;
// The category that also takes every ID no other category holds.
constexpr int kCalibrationCategory = 10;
using TdPropertyCategories = std::array<TdPropertyCategory, kPropertyCategoryCount>;
// The categories in display order, all unfolded and shown.
extern const TdPropertyCategories PropertyCategories;

// The grid's logical columns, numbered as the sort column is.
enum TdPropertyColumn : int {
    pcName = 0,
    pcID = 1,
    pcValue = 2,
    pcType = 3,
    pcUpdated = 4,
    pcRW = 5,
    pcPreviousValue = 6,
};
constexpr int kPropertyColumnCount = 7;
// "Name", "ID", "Value", "Type", "Updated", "RW", "Previous Value"; empty outside 0-6.
const char* PropertyColumnHeader(int logicalColumn);

// One row of the grid: a category header or one property of the modem.
struct TMPropertyInfo {
    bool Selected = false;
    bool IsCategory = false;
    int CategoryIndex = 0;
    std::string Name;
    WyxId ID = kWyxNoId;
    TMProperty* Property = nullptr;  // not owned; null for a header
};

// The sort column and direction, shared by every modem view; a new view resets them.
struct TMPropertySort {
    int Column = pcName;
    bool Ascending = false;
};

// How a Value cell is coloured when its row is not selected.
enum class TdValueCellKind {
    Editable,  // readable, writable and within the access level: green
    Readable,  // readable only, or beyond the access level: yellow
    Hidden,    // not readable: pink
};

// The highest WYX ID group the person may edit and send: 4 normally, 8 in service mode 1,
// 9 in service mode 2.
int AccessLevelOf(int serviceMode);

// "HH:MM:SS" of the date-time's time of day; 0 is midnight.
std::string TimeOfDayText(double dateTime);
// "YYYY-MM-DD HH:MM:SS".
std::string DateTimeText(double dateTime);

class TMPropertyList {
public:
    // Resets the shared sort to name, descending.
    TMPropertyList();

    // ---- what the "View" menu chooses ----
    bool ShowUser = true;
    bool ShowMaintenance = false;
    bool ShowFactory = false;
    bool ShowCategories = true;
    // 0 normal, 1 and 2 service modes.
    int ServiceMode = 0;
    std::array<bool, kPropertyColumnCount> ColumnShown{true, true, true, true, true, true, true};

    TdPropertyCategories Categories = PropertyCategories;
    std::deque<TMPropertyInfo> Rows;
    // The grid row a Shift click extends from.
    int AnchorRow = 0;

    static TMPropertySort Sort;

    // ---- building the rows ----
    // The first category holding the ID; "Calibration" when none does.
    static int GetCategoryIndex(WyxId id);
    TdPropertyCategory* GetCategory(int index);
    bool IsVisible(WyxId id) const;
    // A "Source Route" row stays while its route number (the name's last three digits) is at
    // most the modem's route count (1.400, 0 when it is not a number). Other rows stay.
    static bool IsRouteWithinCount(TMModem* modem, const TMPropertyInfo& row);
    // Rebuilds the rows from the modem's properties (no modem: no rows). Selections are cleared;
    // fold states stay.
    void MakePropertyList(TMModem* modem);
    void ClearRows() { Rows.clear(); }
    static void SortRows(std::deque<TMPropertyInfo>& rows);
    static bool Less(const TMPropertyInfo& a, const TMPropertyInfo& b);
    // The grid's row count: the header row and at least one data row.
    int GridRowCount() const;

    // ---- columns ----
    int ShownColumnCount() const;
    // The grid column of a logical column; -1 when hidden.
    int GetColumnIndex(int logicalColumn) const;
    // The logical column of a grid column; 0 when none.
    int GetLogicalColumn(int gridColumn) const;
    std::string GetHeaderText(int gridColumn) const;
    // The row of a grid row (grid row 1 is the first data row); null outside.
    TMPropertyInfo* RowAt(int gridRow);
    const TMPropertyInfo* RowAt(int gridRow) const;
    // The text of a cell as the grid shows it and as its hint says: encryption keys masked.
    static std::string CellText(const TMPropertyInfo& row, int logicalColumn);
    std::string GetCellText(int gridRow, int gridColumn) const;
    static TdValueCellKind ValueCellKind(const TMPropertyInfo& row, int accessLevel);
    // True when the row's value may be edited in place: writable and within the access level.
    static bool CanEditInPlace(const TMPropertyInfo& row, int accessLevel);

    // ---- clicks ----
    // A header click sorts by its column: again on the sort column reverses the order, another
    // column sorts descending. The rows are rebuilt from the modem.
    void HeaderClicked(int gridColumn, TMModem* modem);
    // Selection by a click on a data row: Ctrl toggles it, Shift selects the range from the
    // anchor, a plain click selects it alone.
    void SelectRow(int gridRow, bool ctrl, bool shift);
    // Folds or unfolds the category of a header row and rebuilds the rows.
    void ToggleCategory(int categoryIndex, TMModem* modem);
    // (value text, ID) of every selected row with a property, in row order.
    TdWYXValues SelectedValues() const;
    int SelectedCount() const;
};

// Cuts the text to fit: while it is wider than the room and not empty its last character goes;
// when anything went, one more goes and ".." is appended.
std::string FitCellText(const std::string& text, int room, const std::function<int(const std::string&)>& width);

// What the in-place editor of the modem address accepts: hexadecimal digits while the text has
// fewer than four characters or a selection replaces text, and Backspace.
bool IsHexDigit(char c);
bool AcceptAddressKey(const std::string& text, bool hasSelection, char key);

}  // namespace wyx
