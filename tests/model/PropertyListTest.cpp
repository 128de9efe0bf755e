// The property grid's rows: categories, the access-class filter, source routes within the route
// count, the order, selection, folding and the cell texts with keys masked.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PropertyListIds.h"
#include "foundation/WellKnownIds.h"
#include "model/MModem.h"
#include "model/MPropertyList.h"

using namespace wyx;

namespace {

// Gives each test a modem with one property per listed ID and an empty list to build rows in. The
// three key IDs are not created here; the test for masked values adds them itself.
class PropertyList : public testing::Test {
protected:
    void SetUp() override
    {
        test::InstallPropertyListIds();
        // GetProperty creates what it does not find, so this loop alone fills the modem.
        for (const char* id : {"0.5", "1.16", "1.33", "1.256", "1.398", "1.400", "1.512", "1.769", "1.2048",
                               "1.2051", "1.2052", "1.3090", "2.5", "5.261", "9.652"})
            modem_.GetProperty(StringToWyxId(id));
        // A count of 4 leaves out "Source Route 005" (1.2052), so that property exists in the
        // modem but appears in no list built from it.
        modem_.GetProperty(kIdRouteCount)->LoadValue("4");
        modem_.GetProperty(kIdModemName)->LoadValue("North");
    }

    // The Name cells of every row, headers marked with "#".
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const TMPropertyInfo& row : list_.Rows)
            names.push_back(row.IsCategory ? "#" + row.Name : row.Name);
        return names;
    }

    // Declared before list_, whose rows hold pointers to this modem's properties, so that the list
    // is destroyed first.
    TMModem modem_;
    TMPropertyList list_;
};

}  // namespace

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need no modem use
// suite names of their own.
TEST(PropertyCategories, IdsFallIntoTheirCategory)
{
    // The category follows from the ID alone, without any installed definitions. Index 10 takes
    // what fits nowhere else, such as 0.0, 1.16 and 1.1024.
    struct Case {
        const char* id;
        int category;
    } cases[] = {
        {"0.0", 10}, {"1.16", 10}, {"0.5", 9}, {"1.33", 8}, {"1.256", 0}, {"1.398", 1}, {"1.512", 2},
        {"1.769", 3}, {"1.652", 4}, {"1.2048", 5}, {"1.3000", 6}, {"1.3090", 7}, {"1.1024", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMPropertyList::GetCategoryIndex(StringToWyxId(c.id)), c.category) << c.id;
    TMPropertyList list;
    // Valid indexes run from 0 to 10, and anything outside gives null instead of an entry.
    EXPECT_EQ(list.GetCategory(11), nullptr);
    EXPECT_EQ(list.GetCategory(-1), nullptr);
    EXPECT_STREQ(list.GetCategory(4)->Name, "Additional Setup");
}

TEST_F(PropertyList, StartsSortedByNameDescendingUnderEveryHeader)
{
    // Sort is static and so shared by all lists. It is set to something other than the default
    // here, which makes the reset by the next constructor visible.
    TMPropertyList::Sort = {pcID, true};
    TMPropertyList fresh;  // a new view resets the shared order
    EXPECT_EQ(TMPropertyList::Sort.Column, pcName);
    EXPECT_FALSE(TMPropertyList::Sort.Ascending);

    // Within each category the names run backwards, so "Route count" precedes "Modem address".
    // Categories without properties, such as "#Packet Filters", keep their header.
    list_.MakePropertyList(&modem_);
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "#Radio Settings", "Frequency",
                           "#Protocol & Network Settings", "Route count", "Modem address",
                           "#Port Settings", "Port 1 function",
                           "#Diagnostics Settings", "Modem name",
                           "#Additional Setup",
                           "#Routing Tables", "Source Route 004", "Source Route 001",
                           "#Packet Filters",
                           "#Commands", "Reset",
                           "#Counters", "Supply voltage",
                           "#Identifiers", "Hardware revision",
                           "#Calibration", "Odd counter"}));
    // 11 headers and 11 properties make 22 rows, and the grid adds one for the column headings.
    EXPECT_EQ(list_.GridRowCount(), 23);
}

TEST_F(PropertyList, AccessClassesDecideWhichIdsAreListed)
{
    list_.ShowCategories = false;
    list_.MakePropertyList(&modem_);
    // Fetches the names on every call, so it answers for the latest build. Changing a Show flag
    // has no effect on the rows until MakePropertyList runs again.
    auto has = [&](const char* name) {
        const auto names = Names();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has("Frequency"));
    EXPECT_FALSE(has("Maintenance level"));
    EXPECT_FALSE(has("Serial number"));
    EXPECT_FALSE(has("Reset modem"));

    list_.ShowMaintenance = true;
    list_.MakePropertyList(&modem_);
    EXPECT_TRUE(has("Maintenance level"));
    EXPECT_FALSE(has("Serial number"));

    list_.ShowFactory = true;
    // ShowMaintenance is still on from the step above, so two rows remain once the user class is
    // switched off.
    list_.ShowUser = false;
    list_.MakePropertyList(&modem_);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Serial number", "Maintenance level"}));
    EXPECT_FALSE(has("Reset modem"));  // group 2 never
}

TEST_F(PropertyList, SourceRoutesBeyondTheRouteCountAreLeftOut)
{
    list_.ShowCategories = false;
    modem_.GetProperty(kIdRouteCount)->LoadValue("4");
    // Only Name is filled in, because the check reads the route number from the name and not from
    // the ID.
    TMPropertyInfo row;
    row.Name = "Source Route 005";
    EXPECT_FALSE(TMPropertyList::IsRouteWithinCount(&modem_, row));
    row.Name = "Source Route 004";
    EXPECT_TRUE(TMPropertyList::IsRouteWithinCount(&modem_, row));

    modem_.GetProperty(kIdRouteCount)->LoadValue("lots");
    // A route count that is not a number acts as 0: route 4 is now outside, while route 0 still
    // passes.
    EXPECT_FALSE(TMPropertyList::IsRouteWithinCount(&modem_, row));
    row.Name = "Source Route 000";
    EXPECT_TRUE(TMPropertyList::IsRouteWithinCount(&modem_, row));
    row.Name = "Source Route";  // no number: not a numbered route, it stays
    EXPECT_TRUE(TMPropertyList::IsRouteWithinCount(&modem_, row));
}

TEST_F(PropertyList, EmptyCategoriesStillHaveHeadersAndAnEmptyListHasOneRow)
{
    TMModem empty;
    // Cleared explicitly, so the expected row counts do not depend on what a new modem contains.
    empty.Properties.Clear();
    list_.MakePropertyList(&empty);
    EXPECT_EQ(list_.Rows.size(), 11u);
    list_.ShowCategories = false;
    list_.MakePropertyList(&empty);
    EXPECT_TRUE(list_.Rows.empty());
    // The grid never reports fewer than 2 rows: the headings and one blank row, although Rows
    // itself is empty. A null modem gives the same result.
    EXPECT_EQ(list_.GridRowCount(), 2);
    list_.MakePropertyList(nullptr);
    EXPECT_EQ(list_.GridRowCount(), 2);
}

TEST_F(PropertyList, HeaderClicksSortAndFoldsSurviveRebuilds)
{
    list_.ShowCategories = false;
    list_.MakePropertyList(&modem_);
    const int idColumn = list_.GetColumnIndex(pcID);
    // A click on a new column starts descending, so 1.3090, the highest ID listed, comes first.
    // The second click reverses the order and brings 0.5 to the front.
    list_.HeaderClicked(idColumn, &modem_);  // another column: descending by number
    EXPECT_EQ(list_.Rows.front().Name, "Reset");
    list_.HeaderClicked(idColumn, &modem_);  // the same column again: reversed
    EXPECT_EQ(list_.Rows.front().Name, "Hardware revision");
    EXPECT_TRUE(TMPropertyList::Sort.Ascending);

    list_.ShowCategories = true;
    list_.MakePropertyList(&modem_);
    // Folding removes the rows of the category but not its header, so the next header moves up to
    // index 1. The fold has to outlast the rebuild that follows.
    list_.ToggleCategory(0, &modem_);
    EXPECT_EQ(list_.Rows[1].Name, "Protocol & Network Settings");
    list_.MakePropertyList(&modem_);
    EXPECT_EQ(list_.Rows[1].Name, "Protocol & Network Settings");
    list_.ToggleCategory(0, &modem_);
    EXPECT_EQ(list_.Rows[1].Name, "Frequency");
}

TEST_F(PropertyList, ClicksSelectSingleRowsTogglesAndRanges)
{
    list_.ShowCategories = false;
    list_.MakePropertyList(&modem_);
    // One character per row. SelectRow counts grid rows from 1, so grid row 2 is the second
    // character.
    auto selected = [&] {
        std::string marks;
        for (const TMPropertyInfo& row : list_.Rows)
            marks += row.Selected ? 'x' : '.';
        return marks;
    };
    list_.SelectRow(2, false, false);
    EXPECT_EQ(selected(), ".x.........");
    list_.SelectRow(4, true, false);
    EXPECT_EQ(selected(), ".x.x.......");
    // A toggle that deselects does not move the start of the range. It stays at row 4, which is
    // why the next range covers rows 4 to 6.
    list_.SelectRow(2, true, false);
    EXPECT_EQ(selected(), "...x.......");
    list_.SelectRow(6, false, true);  // from the last Ctrl click that selected
    EXPECT_EQ(selected(), "...xxx.....");
    list_.SelectRow(1, false, false);
    EXPECT_EQ(selected(), "x..........");
    list_.SelectRow(99, false, true);  // past the rows: nothing
    EXPECT_EQ(selected(), "x..........");
    EXPECT_EQ(list_.SelectedValues().size(), 1u);

    list_.MakePropertyList(&modem_);  // a rebuild clears the selection
    EXPECT_EQ(list_.SelectedCount(), 0);
}

TEST_F(PropertyList, ColumnsMapBetweenLogicalAndGridPositions)
{
    // Logical columns 0, 2, 4, 5 and 6 are shown and take grid positions 0 to 4, so grid position
    // 2 is logical column 4.
    list_.ColumnShown = {true, false, true, false, true, true, true};
    EXPECT_EQ(list_.ShownColumnCount(), 5);
    EXPECT_EQ(list_.GetColumnIndex(pcValue), 1);
    // A hidden column gives -1, whereas a grid position past the end falls back to logical column
    // 0, so callers cannot recognise an invalid position by its result.
    EXPECT_EQ(list_.GetColumnIndex(pcID), -1);
    EXPECT_EQ(list_.GetLogicalColumn(2), pcUpdated);
    EXPECT_EQ(list_.GetLogicalColumn(9), 0);
    EXPECT_EQ(list_.GetHeaderText(4), "Previous Value");
    EXPECT_EQ(list_.GetHeaderText(5), "");
}

TEST_F(PropertyList, CellTextsAndValueColours)
{
    list_.ShowCategories = false;
    list_.MakePropertyList(&modem_);
    // The row is searched by ID because its place depends on the sort order. The pointer leads
    // into Rows and must not be used after another MakePropertyList.
    const TMPropertyInfo* name = nullptr;
    for (const TMPropertyInfo& row : list_.Rows)
        if (row.ID == kIdModemName)
            name = &row;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(TMPropertyList::CellText(*name, pcID), "1.769");
    EXPECT_EQ(TMPropertyList::CellText(*name, pcValue), "North");
    EXPECT_EQ(TMPropertyList::CellText(*name, pcType), "STRING");
    EXPECT_EQ(TMPropertyList::CellText(*name, pcUpdated), "Never");
    EXPECT_EQ(TMPropertyList::CellText(*name, pcRW), "RW");
    // Cell texts are read through the row's Property pointer, so the change shows without
    // rebuilding the list.
    name->Property->SetValue("South");
    EXPECT_EQ(TMPropertyList::CellText(*name, pcPreviousValue), "North");

    // A row made by hand needs only the ID and the property for these checks.
    TMPropertyInfo row;
    row.ID = StringToWyxId("1.33");
    row.Property = modem_.GetProperty(row.ID);
    EXPECT_EQ(TMPropertyList::ValueCellKind(*name, 4), TdValueCellKind::Editable);
    EXPECT_EQ(TMPropertyList::ValueCellKind(row, 4), TdValueCellKind::Readable);
    row.ID = StringToWyxId("1.3090");
    row.Property = modem_.GetProperty(row.ID);
    // 1.3090 can be written but not read, so its value is hidden while editing in place is still
    // allowed.
    EXPECT_EQ(TMPropertyList::ValueCellKind(row, 4), TdValueCellKind::Hidden);
    EXPECT_TRUE(TMPropertyList::CanEditInPlace(row, 4));
    row.ID = StringToWyxId("5.261");
    row.Property = modem_.GetProperty(row.ID);
    // 5.261 is defined as writable, yet it is only readable here: the access level passed in
    // restricts it further, and the last check shows another level that permits editing.
    EXPECT_EQ(TMPropertyList::ValueCellKind(row, 4), TdValueCellKind::Readable);
    EXPECT_FALSE(TMPropertyList::CanEditInPlace(row, 4));
    EXPECT_TRUE(TMPropertyList::CanEditInPlace(row, AccessLevelOf(1)));
}

TEST_F(PropertyList, KeyValuesNeverAppearInClearInAnyColumn)
{
    const std::string secret = "\\BA\\78\\16\\BF\\8F\\01\\CF\\EA\\41\\41\\40\\DE\\5D\\AE\\22\\23";
    for (WyxId id : {kIdRadioKey, kIdAuxKey, kIdKeyMaterialHash}) {
        TMProperty* key = modem_.GetProperty(id);
        key->LoadValue(secret);
        key->SetSaveNeeded(false);
        // The new value is the first 12 characters of the old one, so both begin with the text
        // searched for below and a leak in either column would be found.
        key->SetValue(secret.substr(0, 12));  // the old value is now the previous value
    }
    list_.MakePropertyList(&modem_);
    int keyRows = 0;
    // Grid row 0 holds the headings, so rows count from 1 while columns count from 0.
    for (int r = 1; r <= static_cast<int>(list_.Rows.size()); ++r) {
        for (int c = 0; c < list_.ShownColumnCount(); ++c) {
            const std::string text = list_.GetCellText(r, c);
            EXPECT_EQ(text.find("\\BA"), std::string::npos) << "row " << r << " column " << c;
        }
        if (IsCryptoKeyId(list_.RowAt(r)->ID)) {
            ++keyRows;
            // The mask has eight stars whether the value is the full text or the 12-character one,
            // so it does not give away the length.
            EXPECT_EQ(list_.GetCellText(r, list_.GetColumnIndex(pcValue)), "********");
            EXPECT_EQ(list_.GetCellText(r, list_.GetColumnIndex(pcPreviousValue)), "********");
        }
    }
    // Without this count the loop would also pass if no key row were listed at all.
    EXPECT_EQ(keyRows, 3);
    // The text of pending changes is built by the property collection and not by the list, so its
    // masking needs a check of its own.
    const std::string changes = modem_.Properties.GetSyncNeededText();
    EXPECT_EQ(changes.find("\\BA"), std::string::npos);
    EXPECT_NE(changes.find("Radio Encryption Key = ********"), std::string::npos);
}

TEST(PropertyCells, TextIsCutToTheCellWithTwoDots)
{
    // Six units for each character keep the results independent of fonts: "Short" takes 30 of the
    // 40 units and stays whole.
    auto width = [](const std::string& t) { return static_cast<int>(t.size()) * 6; };
    EXPECT_EQ(FitCellText("Short", 40, width), "Short");
    EXPECT_EQ(FitCellText("A rather long value", 40, width), "A rat..");  // 6 fit, one more goes
    EXPECT_EQ(FitCellText("", 0, width), "");
    // When nothing fits, only the two dots remain, while an empty text stays empty and gets no
    // dots.
    EXPECT_EQ(FitCellText("X", 0, width), "..");
}

TEST(PropertyCells, TheAddressEditorTakesUpToFourHexDigits)
{
    EXPECT_TRUE(AcceptAddressKey("123", false, '4'));
    // The limit applies to the length after the key: a fourth digit passes and a fifth does not,
    // unless the second argument is true.
    EXPECT_FALSE(AcceptAddressKey("1234", false, '5'));
    EXPECT_TRUE(AcceptAddressKey("1234", true, '5'));
    // Backspace adds no character, so it has to pass even when all four digits are there.
    EXPECT_TRUE(AcceptAddressKey("1234", false, '\b'));
    EXPECT_TRUE(AcceptAddressKey("12", false, 'f'));
    EXPECT_FALSE(AcceptAddressKey("12", false, 'g'));
    EXPECT_FALSE(AcceptAddressKey("12", false, '-'));
}
