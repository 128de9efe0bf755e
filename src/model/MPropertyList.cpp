// The property grid's rows: categories, filter, order, selection and cell texts.

#include "model/MPropertyList.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/WellKnownIds.h"
#include "model/MCryptoKeys.h"
#include "model/MModem.h"
#include "model/MProperty.h"
#include "platform/Convert.h"
#include "platform/DateTime.h"

namespace wyx {

// Turns a modem's properties into the rows and cell texts of a grid. MakePropertyList rebuilds the
// rows from scratch: it filters the values by visibility and route count, collects them in one
// bucket per category, then joins the buckets under headers or sorts everything together. Header
// clicks and category toggles change the sort or the expanded flag and rebuild, so row pointers
// from before must not be kept. Rows point to the modem's properties without owning them and have
// to be rebuilt once properties are removed.
const TdPropertyCategories PropertyCategories = {{
    {0x100, 0x17F, 1, 15, "Radio Settings", 1, 1},
    {0x180, 0x1FF, 1, 15, "Protocol & Network Settings", 1, 1},
    {0x200, 0x27F, 1, 15, "Port Settings", 1, 1},
    {0x300, 0x3FF, 1, 15, "Diagnostics Settings", 1, 1},
    {0x280, 0x2FF, 1, 15, "Additional Setup", 1, 1},
    {0x800, 0xBB7, 1, 15, "Routing Tables", 1, 1},
    {0xBB8, 0xBFF, 1, 15, "Packet Filters", 1, 1},
    {0xC00, 0x1000, 1, 15, "Commands", 1, 1},
    {0x020, 0x0FF, 1, 15, "Counters", 1, 1},
    {0x001, 0x0FF, 0, 0, "Identifiers", 1, 1},
    {0x400, 0x7FF, 1, 15, "Calibration", 1, 1},
}};

// Static because Less is passed to the sort as a plain function and has no list object to ask; the
// lists therefore share one sort setting.
TMPropertySort TMPropertyList::Sort;

bool TdPropertyCategory::Holds(WyxId id) const
{
    // An ID holds the number in its low 12 bits and the group in the 4 bits above. 0x1180 is
    // number 0x180 in group 1 and falls under "Protocol & Network Settings".
    const unsigned number = id & 0x0FFF;
    const unsigned group = (id >> 12) & 0xF;
    return FirstNumber <= number && number <= LastNumber && FirstGroup <= group && group <= LastGroup;
}

const char* PropertyColumnHeader(int logicalColumn)
{
    static const char* const kHeaders[kPropertyColumnCount] = {"Name", "ID", "Value", "Type",
                                                               "Updated", "RW", "Previous Value"};
    if (logicalColumn < 0 || logicalColumn >= kPropertyColumnCount)
        return "";
    return kHeaders[logicalColumn];
}

// The result is the highest ID group that may be edited when it is passed on as accessLevel: 8
// admits group 5 but not group 9, and 9 admits both.
int AccessLevelOf(int serviceMode)
{
    if (serviceMode == 2)
        return 9;
    if (serviceMode == 1)
        return 8;
    return 4;
}

std::string TimeOfDayText(double dateTime)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(dateTime, hour, minute, second, msec);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

std::string DateTimeText(double dateTime)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    char text[16];
    // The trailing blank separates the date from the time appended below.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d ", year, month, day);
    return text + TimeOfDayText(dateTime);
}

// Constructing a list resets the sort setting for the others too.
TMPropertyList::TMPropertyList() { Sort = TMPropertySort{}; }

int TMPropertyList::GetCategoryIndex(WyxId id)
{
    // The ranges do not overlap within a group, so at most one entry matches. Number 0x050 is a
    // counter in group 1 but an identifier in group 0; number 0x200 in group 0 matches no entry
    // and goes to the fallback.
    for (int i = 0; i < kPropertyCategoryCount; ++i)
        if (PropertyCategories[i].Holds(id))
            return i;
    return kCalibrationCategory;
}

TdPropertyCategory* TMPropertyList::GetCategory(int index)
{
    if (index < 0 || index >= kPropertyCategoryCount)
        return nullptr;
    return &Categories[index];
}

// Two tests have to pass. The group needs its flag, and groups without one, such as 3, stay
// hidden. Then the category must be shown, a test that a nonzero service mode overrides; it does
// not override the group flags.
bool TMPropertyList::IsVisible(WyxId id) const
{
    const int group = (id >> 12) & 0xF;
    bool allowed = false;
    if (group == 9)
        allowed = ShowFactory;
    else if (group == 5)
        allowed = ShowMaintenance;
    else if (group == 0 || group == 1)
        allowed = ShowUser;
    if (!allowed)
        return false;
    return Categories[GetCategoryIndex(id)].Shown != 0 || ServiceMode != 0;
}

bool TMPropertyList::IsRouteWithinCount(TMModem* modem, const TMPropertyInfo& row)
{
    if (row.Name.find("Source Route") == std::string::npos)
        return true;
    int32_t routeNumber = 0;
    // A name that does not end in a route number is no numbered route: it stays.
    if (row.Name.size() < 3 || !TryStrToInt(row.Name.substr(row.Name.size() - 3), routeNumber))
        return true;
    int32_t routeCount = 0;
    // Contains is asked first because GetProperty would add a route count property to the modem
    // merely by listing it. Without one the count is 0, which drops the routes numbered from 1 up.
    if (modem && modem->Properties.Contains(kIdRouteCount))
        routeCount = StrToIntDef(modem->GetProperty(kIdRouteCount)->GetValue(), 0);
    return routeNumber <= routeCount;
}

namespace {

// The text a row sorts by in the column; empty for a header in every column but Name.
std::string SortKey(const TMPropertyInfo& row, int column)
{
    TMProperty* p = row.Property;
    switch (column) {
    case pcValue:
        // Sorts by the shown text, so the order follows what the cell displays. It is a text
        // order: "10" comes before "9" when ascending.
        return p ? ShownValueText(row.ID, p->GetValue()) : std::string();
    case pcType:
        return p ? p->GetTypeName() : std::string();
    case pcUpdated:
        // Only the time of day counts, not the date. A property without a report sorts as
        // 00:00:00, though its cell reads "Never".
        return p ? TimeOfDayText(p->LastSeen) : std::string();
    case pcRW: {
        if (!p)
            return {};
        const _WyxParameterInfo info = p->GetDefinition();
        // Gives "11" for read and write, "10" for read only, "01" for write only and "00" for
        // neither, so ascending order begins with the inaccessible ones.
        return std::string(1, info.readable ? '1' : '0') + (info.writable ? '1' : '0');
    }
    case pcPreviousValue:
        // The cell shows the undo text, but the key is the sync mark, which groups the rows that
        // wait for sync.
        return p ? (p->IsSyncNeeded() ? "1" : "0") : std::string();
    default:
        return row.Name;
    }
}

}  // namespace

bool TMPropertyList::Less(const TMPropertyInfo& a, const TMPropertyInfo& b)
{
    if (Sort.Column == pcID) {
        // The group is left out: 0x1180 and 0x5180 compare equal and keep their earlier order.
        const unsigned ka = a.ID & 0x0FFF, kb = b.ID & 0x0FFF;
        return Sort.Ascending ? ka < kb : ka > kb;
    }
    // Value columns compare only when both rows have a property; a header has empty keys.
    const bool needProperty = Sort.Column >= pcValue && Sort.Column <= pcPreviousValue;
    if (needProperty && (!a.Property || !b.Property))
        return false;
    const std::string ka = SortKey(a, Sort.Column), kb = SortKey(b, Sort.Column);
    // Descending swaps the comparison instead of negating it; negation would report equal keys as
    // less in both directions, which the sort does not allow.
    return Sort.Ascending ? ka < kb : ka > kb;
}

void TMPropertyList::SortRows(std::deque<TMPropertyInfo>& rows)
{
    // Stability matters for equal keys: within a bucket they keep the ID order of the collection,
    // and in the flat list they keep category order first.
    std::stable_sort(rows.begin(), rows.end(), &TMPropertyList::Less);
}

void TMPropertyList::MakePropertyList(TMModem* modem)
{
    // Runs for a null modem too, which empties the list.
    ClearRows();
    if (modem) {
        std::array<std::deque<TMPropertyInfo>, kPropertyCategoryCount> buckets;
        for (const TWYXValue& value : modem->Properties.GetValues()) {
            if (!IsVisible(value.ID))
                continue;
            TMPropertyInfo row;
            row.CategoryIndex = GetCategoryIndex(value.ID);
            row.ID = value.ID;
            row.Property = modem->GetProperty(value.ID);
            if (!row.Property)
                continue;
            row.Name = row.Property->GetDefinition().Name();
            // Needs the name set just above, because the route number is taken from it.
            if (!IsRouteWithinCount(modem, row))
                continue;
            buckets[row.CategoryIndex].push_back(std::move(row));
        }
        for (int i = 0; i < kPropertyCategoryCount; ++i) {
            if (ShowCategories) {
                // Sorted before the header is added, so the header stays on top and the sort sees
                // only rows that have a property.
                SortRows(buckets[i]);
                TMPropertyInfo header;
                header.IsCategory = true;
                header.CategoryIndex = i;
                header.Name = Categories[i].Name;
                // A category with an empty bucket gets its header as well.
                Rows.push_back(std::move(header));
            }
            // The expanded flag counts only while headers are shown; without them a collapsed
            // category could not be opened again, so its rows are listed.
            if (Categories[i].Expanded || !ShowCategories)
                Rows.insert(Rows.end(), buckets[i].begin(), buckets[i].end());
        }
    }
    if (!ShowCategories)
        SortRows(Rows);
}

// One row more than the data, for the column titles, and at least 2: an empty list still gets one
// blank row, and 5 rows give 6.
int TMPropertyList::GridRowCount() const { return std::max(2, static_cast<int>(Rows.size()) + 1); }

int TMPropertyList::ShownColumnCount() const
{
    return static_cast<int>(std::count(ColumnShown.begin(), ColumnShown.end(), true));
}

int TMPropertyList::GetColumnIndex(int logicalColumn) const
{
    if (logicalColumn < 0 || logicalColumn >= kPropertyColumnCount || !ColumnShown[logicalColumn])
        return -1;
    // The grid position is the number of shown columns to the left. With only "ID" hidden, "Value"
    // moves from logical column 2 to grid column 1.
    return static_cast<int>(std::count(ColumnShown.begin(), ColumnShown.begin() + logicalColumn, true));
}

int TMPropertyList::GetLogicalColumn(int gridColumn) const
{
    for (int l = 0; l < kPropertyColumnCount; ++l)
        if (GetColumnIndex(l) == gridColumn)
            return l;
    // Also the answer when no column matches, so callers that must tell this from the real column
    // 0 check for themselves, as GetHeaderText and GetCellText do.
    return 0;
}

std::string TMPropertyList::GetHeaderText(int gridColumn) const
{
    const int l = GetLogicalColumn(gridColumn);
    return GetColumnIndex(l) == gridColumn ? PropertyColumnHeader(l) : "";
}

TMPropertyInfo* TMPropertyList::RowAt(int gridRow)
{
    // Grid row 0 holds the titles, so grid row 1 is the first entry of Rows.
    if (gridRow < 1 || gridRow > static_cast<int>(Rows.size()))
        return nullptr;
    return &Rows[gridRow - 1];
}

const TMPropertyInfo* TMPropertyList::RowAt(int gridRow) const
{
    // The cast is harmless to a const list because the other overload changes nothing, and the
    // result is const again.
    return const_cast<TMPropertyList*>(this)->RowAt(gridRow);
}

std::string TMPropertyList::CellText(const TMPropertyInfo& row, int logicalColumn)
{
    if (logicalColumn == pcName)
        return row.Name;
    TMProperty* p = row.Property;
    if (row.IsCategory || !p)
        return {};
    switch (logicalColumn) {
    case pcID:
        return WyxIdToString(row.ID);
    case pcValue:
        return ShownValueText(row.ID, p->GetValue());
    case pcType:
        return p->GetTypeName();
    case pcUpdated:
        return p->LastSeen == 0.0 ? "Never" : TimeOfDayText(p->LastSeen);
    case pcRW:
        return p->GetAccessText();
    case pcPreviousValue:
        return ShownValueText(row.ID, p->UndoValue);
    default:
        return {};
    }
}

std::string TMPropertyList::GetCellText(int gridRow, int gridColumn) const
{
    const TMPropertyInfo* row = RowAt(gridRow);
    // The column check is needed because GetLogicalColumn answers 0 for an unknown column, which
    // would show the name there.
    if (!row || gridColumn < 0 || gridColumn >= ShownColumnCount())
        return {};
    return CellText(*row, GetLogicalColumn(gridColumn));
}

TdValueCellKind TMPropertyList::ValueCellKind(const TMPropertyInfo& row, int accessLevel)
{
    if (!row.Property)
        return TdValueCellKind::Hidden;
    const _WyxParameterInfo info = row.Property->GetDefinition();
    const int group = (row.ID >> 12) & 0xF;
    // A property that is readable and writable in group 9 is only Readable at level 8. One that
    // can be written but not read ends as Hidden.
    if (info.readable && info.writable && group <= accessLevel)
        return TdValueCellKind::Editable;
    if (info.readable)
        return TdValueCellKind::Readable;
    return TdValueCellKind::Hidden;
}

bool TMPropertyList::CanEditInPlace(const TMPropertyInfo& row, int accessLevel)
{
    if (!row.Property || row.IsCategory)
        return false;
    // Does not ask for read access, so a write-only property can be edited although ValueCellKind
    // reports it as Hidden.
    return row.Property->GetDefinition().writable && ((row.ID >> 12) & 0xF) <= accessLevel;
}

void TMPropertyList::HeaderClicked(int gridColumn, TMModem* modem)
{
    const int l = GetLogicalColumn(gridColumn);
    if (l == Sort.Column) {
        Sort.Ascending = !Sort.Ascending;
    } else {
        Sort.Column = l;
        // The first click on a new column sorts descending, the second ascending.
        Sort.Ascending = false;
    }
    MakePropertyList(modem);
}

void TMPropertyList::SelectRow(int gridRow, bool ctrl, bool shift)
{
    TMPropertyInfo* row = RowAt(gridRow);
    if (!row)
        return;
    if (ctrl) {
        row->Selected = !row->Selected;
        // Taking a row out of the selection leaves the anchor where it was.
        if (row->Selected)
            AnchorRow = gridRow;
        return;
    }
    for (TMPropertyInfo& r : Rows)
        r.Selected = false;
    if (shift) {
        // The range is limited to existing rows, since the anchor may lie outside them after a
        // rebuild. The anchor does not move on a shift click: with the anchor at 3, row 6 selects
        // 3 to 6, and row 2 afterwards selects 2 to 3.
        const int from = std::max(1, std::min(AnchorRow, gridRow));
        const int to = std::min(static_cast<int>(Rows.size()), std::max(AnchorRow, gridRow));
        for (int r = from; r <= to; ++r)
            Rows[r - 1].Selected = true;
        return;
    }
    row->Selected = true;
    AnchorRow = gridRow;
}

void TMPropertyList::ToggleCategory(int categoryIndex, TMModem* modem)
{
    TdPropertyCategory* category = GetCategory(categoryIndex);
    if (!category)
        return;
    category->Expanded = category->Expanded ? 0 : 1;
    MakePropertyList(modem);
}

TdWYXValues TMPropertyList::SelectedValues() const
{
    TdWYXValues values;
    // Category headers can be selected but have no property, so they are skipped.
    for (const TMPropertyInfo& row : Rows)
        if (row.Selected && row.Property)
            values.emplace_back(row.ID, row.Property->GetValue());
    return values;
}

int TMPropertyList::SelectedCount() const
{
    // Counts selected headers too, so the number can exceed that of SelectedValues.
    return static_cast<int>(std::count_if(Rows.begin(), Rows.end(), [](const TMPropertyInfo& r) { return r.Selected; }));
}

std::string FitCellText(const std::string& text, int room, const std::function<int(const std::string&)>& width)
{
    std::string fitted = text;
    bool cut = false;
    // At 10 units per character and a room of 60, "Frequency" shrinks to "Freque", loses one more
    // character below and becomes "Frequ..". The dots are not measured again, and if nothing fits
    // the result is just "..".
    while (!fitted.empty() && width(fitted) > room) {
        fitted.pop_back();
        cut = true;
    }
    if (!cut)
        return fitted;
    if (!fitted.empty())
        fitted.pop_back();
    return fitted + "..";
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AcceptAddressKey(const std::string& text, bool hasSelection, char key)
{
    if (key == '\b')
        return true;
    if (!IsHexDigit(key))
        return false;
    // A selection lets the key through at full length because typing replaces the selected text:
    // "01A2" takes another digit only with a selection, "01A" takes one without.
    return hasSelection || text.size() < 4;
}

}  // namespace wyx
