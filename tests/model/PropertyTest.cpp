// One property: values and marks, definition texts, static choices, and its older XML element
// and version-1.0 INI section.

#include <gtest/gtest.h>

#include <string>

#include "ModelTestIds.h"
#include "foundation/DateStamp.h"
#include "foundation/ObjectId.h"
#include "foundation/QVXMLNode.h"
#include "foundation/WellKnownIds.h"
#include "model/MProperty.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

using namespace wyx;

namespace {

// gtest builds a new fixture and runs SetUp before each TEST_F, so a test can call
// TMProperty::Create without installing the IDs itself.
class PropertyTest : public testing::Test {
protected:
    void SetUp() override { test::InstallModelTestIds(); }
};

// Filled by position in MarksOf and in the step table, so the field order matters; save and sync
// are both bool, and swapping them would still compile.
struct Marks {
    std::string value;
    bool save, sync;
    std::string undo;
    int received;
};

Marks MarksOf(TMProperty& p)
{
    return {p.GetValue(), p.IsSaveNeeded(), p.IsSyncNeeded(), p.UndoValue, p.ReceivedCount};
}

// Each field has its own EXPECT, so one run reports every mark that is off; the step text tells
// the rows apart, as they would all fail at these same lines.
void ExpectMarks(TMProperty& p, const Marks& m, const char* step)
{
    const Marks is = MarksOf(p);
    EXPECT_EQ(is.value, m.value) << step;
    EXPECT_EQ(is.save, m.save) << step;
    EXPECT_EQ(is.sync, m.sync) << step;
    EXPECT_EQ(is.undo, m.undo) << step;
    EXPECT_EQ(is.received, m.received) << step;
}

}  // namespace

TEST_F(PropertyTest, ValuesMarksAndTheUndoRule)
{
    // ID 0 yields no object, while the next test gets one even for IDs without a definition, such
    // as 0x1999.
    EXPECT_EQ(TMProperty::Create(0), nullptr);
    // The dotted text is the top four bits and the lower twelve bits in decimal: 0x118E gives 1
    // and 0x18E = 398.
    auto p = TMProperty::Create(0x118E);  // 1.398, unsigned 16-bit
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(IsObjectIdOfType(p->ObjectId, 6));
    EXPECT_EQ(p->GetParent(), nullptr);
    // LoadValue sets no mark, and taking the save mark away makes the current value the undo
    // value, so the scenario starts from "5" with undo "5".
    p->LoadValue("5");
    p->SetSaveNeeded(false);
    ExpectMarks(*p, {"5", false, false, "5", 0}, "loaded");

    // Each step of a scenario with its expected state afterwards.
    struct Step {
        const char* name;
        std::function<void(TMProperty&)> run;
        Marks after;
    };
    // The rows run on one property, so each row starts from the state the row before it left and
    // the order matters. The undo value holds the saved text "5" through the local changes, is
    // emptied by a received value and becomes "8" once the save mark is cleared. The raw bytes
    // need the explicit length 2, because a plain C string would end at the leading zero byte;
    // high byte first they read 0 * 256 + 10 = 10.
    const Step steps[] = {
        {"same text changes nothing", [](TMProperty& x) { x.SetValue("5"); }, {"5", false, false, "5", 0}},
        {"first local change", [](TMProperty& x) { x.SetValue("6"); }, {"6", true, true, "5", 0}},
        {"second change keeps the undo value", [](TMProperty& x) { x.SetValue("7"); }, {"7", true, true, "5", 0}},
        {"texts are compared, not numbers", [](TMProperty& x) { x.SetValue("07"); }, {"7", true, true, "5", 0}},
        {"a load keeps the marks", [](TMProperty& x) { x.LoadValue("8"); }, {"8", true, true, "5", 0}},
        {"received, same text", [](TMProperty& x) { x.SetReceivedValue("8"); }, {"8", true, false, "", 1}},
        {"saved", [](TMProperty& x) { x.SetSaveNeeded(false); }, {"8", false, false, "8", 1}},
        {"received, new text", [](TMProperty& x) { x.SetReceivedValue("9"); }, {"9", true, false, "", 2}},
        {"save needed again leaves the undo value", [](TMProperty& x) { x.SetSaveNeeded(true); }, {"9", true, false, "", 2}},
        {"raw bytes", [](TMProperty& x) { x.SetRawValue(std::string("\x00\x0A", 2)); }, {"10", true, true, "", 2}},
    };
    for (const Step& s : steps) {
        s.run(*p);
        ExpectMarks(*p, s.after, s.name);
    }
    EXPECT_GT(p->LastSeen, 0.0);

    // Unchanged raw bytes set no mark.
    p->SetSaveNeeded(false);
    // The last row left both marks on, so both have to go before the same bytes can show that they
    // set none.
    p->SetSyncNeeded(false);
    p->SetRawValue(std::string("\x00\x0A", 2));
    EXPECT_FALSE(p->IsSaveNeeded());
    EXPECT_FALSE(p->IsSyncNeeded());

    // Assign copies identity, marks, counters and the value, not the parent.
    TMSubject modem;
    TMProperty copy;
    // The source has no parent, so a parent taken over by Assign would show as null at the end.
    copy.SetParent(&modem);
    p->AlarmCount = 4;
    copy.Assign(*p);
    EXPECT_EQ(copy.ObjectId, p->ObjectId);
    EXPECT_EQ(copy.GetWyxId(), 0x118E);
    EXPECT_EQ(copy.GetValue(), "10");
    EXPECT_EQ(copy.AlarmCount, 4);
    EXPECT_EQ(copy.ReceivedCount, 2);
    EXPECT_EQ(copy.LastSeen, p->LastSeen);
    EXPECT_EQ(copy.GetParent(), &modem);
}

TEST_F(PropertyTest, DefinitionAndDisplayTexts)
{
    struct Case {
        WyxId id;
        const char* definitionName;
        WyxId definitionId;
        const char* display;
        const char* access;
        const char* type;
    };
    // The last two IDs have no definition but still give a property, with an empty access text and
    // type NONE. The definition name and the display text are separate: 0x1999 has brackets in the
    // first and none in the second.
    const Case cases[] = {
        {0x1301, "Modem name", 0x1301, "Modem name", "RW", "STRING"},
        {0x2005, "Reset modem", 0x2005, "Reset modem", "W", "UINT8"},
        {0x0002, "Supported ID block count", 0x0002, "Supported ID block count", "R", "UINT8"},
        {0x1999, "[Unknown ID]", 0x1999, "Unknown ID", "", "NONE"},
        {0xFFFF, "", 0xFFFF, "*** Unknown ID", "", "NONE"},
    };
    for (const Case& c : cases) {
        auto p = TMProperty::Create(c.id);
        const _WyxParameterInfo info = p->GetDefinition();
        EXPECT_EQ(info.Name(), c.definitionName) << std::hex << c.id;
        EXPECT_EQ(info.id, c.definitionId);
        EXPECT_EQ(p->GetDisplayText(), c.display);
        EXPECT_EQ(p->GetAccessText(), c.access);
        EXPECT_EQ(p->GetTypeName(), c.type);
        EXPECT_EQ(p->IsAddressProperty(), false);
    }
    EXPECT_TRUE(TMProperty::Create(0x118E)->IsAddressProperty());

    // 1.55 is marked in a modem that belongs to a network.
    TMSubject network, modem;
    auto level = TMProperty::Create(kIdRssi);
    EXPECT_EQ(level->GetDisplayText(), "Received level");
    level->SetParent(&modem);
    EXPECT_EQ(level->GetDisplayText(), "Received level");
    // The level itself isn't touched here, yet its text gains the mark: the text depends on the
    // parent's parent at the time of the call.
    modem.SetParent(&network);
    EXPECT_EQ(level->GetDisplayText(), "Received level !");
}

TEST_F(PropertyTest, StaticChoicesAndValueLists)
{
    auto power = TMProperty::Create(0x1320);  // 1.800
    EXPECT_EQ(power->GetChoices().Items(), (std::vector<std::string>{"Off", "Low", "Mid", "High"}));
    power->SetChoiceIndex(2);
    EXPECT_EQ(power->GetValue(), "Mid");
    EXPECT_EQ(power->GetChoiceIndex(), 2);
    power->SetChoiceIndex(4);  // beyond the choices: nothing
    EXPECT_EQ(power->GetValue(), "Mid");
    // The two ends differ: an index past the last choice is ignored, a negative one throws.
    EXPECT_THROW(power->SetChoiceIndex(-1), std::exception);
    power->LoadValue("HIGH");
    EXPECT_EQ(power->GetChoiceIndex(), 3);

    // These two properties carry the bounds as choice indexes in number text. Both bounds count as
    // inside: 1 and 2 leave "Low" and "Mid". A null pointer leaves its side open, so a null lower
    // bound starts at "Off".
    auto low = TMProperty::Create(0x1005);
    auto high = TMProperty::Create(0x1007);
    low->LoadValue("1");
    high->LoadValue("2");
    EXPECT_EQ(power->GetValueList(nullptr, nullptr).Items(),
              (std::vector<std::string>{"Off", "Low", "Mid", "High"}));
    EXPECT_EQ(power->GetValueList(low.get(), high.get()).Items(),
              (std::vector<std::string>{"Low", "Mid"}));
    EXPECT_EQ(power->GetValueList(nullptr, high.get()).Items(),
              (std::vector<std::string>{"Off", "Low", "Mid"}));
    // Without choices the list is empty.
    EXPECT_TRUE(low->GetValueList(nullptr, nullptr).Empty());
}

TEST_F(PropertyTest, OlderXmlElementWrittenAndReadBack)
{
    auto p = TMProperty::Create(0x1301);
    p->ObjectId = "TYPE6written";
    p->LoadValue("Valley");
    // Clearing the mark here makes "Valley" the undo value, and the local change after it sets
    // both marks, so the marks and the undo value have something to show in the element.
    p->SetSaveNeeded(false);
    p->SetValue("Hill & <top>");
    p->ReceivedCount = 3;
    // Single digits show the zero padding of the written text: hour 9 becomes 09 and millisecond 7
    // becomes 007.
    p->LastSeen = EncodeDateTime(2024, 3, 7, 9, 5, 4, 7);
    ASSERT_TRUE(p->IsSaveNeeded());

    TQVXMLNode node;
    node.Name = "Property";
    p->SaveToWQX(&node);
    ASSERT_EQ(node.GetAttributeCount(), 8u);
    // The element holds the state from before the write: SaveNeeded is 1 and UndoValue is
    // "Valley", though SaveToWQX then clears the mark and moves the undo value on. The value keeps
    // its & and < as they are.
    const char* expected[][2] = {{"ID", "TYPE6written"},   {"WYXID", "1.769"},
                                 {"Value", "Hill & <top>"}, {"SaveNeeded", "1"},
                                 {"SyncNeeded", "1"},       {"LastSeen", "20240307 09:05:04:007"},
                                 {"UndoValue", "Valley"},   {"ReceivedCount", "3"}};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(node.GetAttribute(i)->Name, expected[i][0]);
        EXPECT_EQ(node.GetAttribute(i)->Value, expected[i][1]);
    }
    // Writing made the written value the undo value.
    EXPECT_FALSE(p->IsSaveNeeded());
    EXPECT_EQ(p->UndoValue, "Hill & <top>");

    auto back = TMProperty::Create(0x1301);
    back->LoadFromWQX(&node);
    EXPECT_EQ(back->ObjectId, "TYPE6written");
    EXPECT_EQ(back->GetValue(), "Hill & <top>");
    // The element says SaveNeeded 1, but a loaded property counts as saved; the sync mark and the
    // undo value do come from the element.
    EXPECT_FALSE(back->IsSaveNeeded());
    EXPECT_TRUE(back->IsSyncNeeded());
    EXPECT_DOUBLE_EQ(back->LastSeen, p->LastSeen);
    EXPECT_EQ(back->UndoValue, "Valley");
    EXPECT_EQ(back->ReceivedCount, 3);

    // Null nodes do nothing.
    back->SaveToWQX(nullptr);
    back->LoadFromWQX(nullptr);
    EXPECT_EQ(back->GetValue(), "Hill & <top>");
}

TEST_F(PropertyTest, VersionOneIniSections)
{
    TIniFile ini(std::string(WYX_TEST_DATA) + "/modem_v10.wqm");
    ASSERT_TRUE(ini.SectionExists("TYPE6prop-a"));

    // A modem section: the value under the ID text, an empty text when the key is missing.
    auto name = TMProperty::Create(0x1301);
    // LoadFromIni goes by the prefix of the section name: TYPE0 reads one value under the
    // property's ID, TYPE6 reads a whole property, and a name with neither reads nothing.
    name->LoadFromIni(ini, "TYPE0modem-a");
    EXPECT_EQ(name->GetValue(), "Hilltop");
    EXPECT_FALSE(name->IsSaveNeeded());
    name->LoadFromIni(ini, "TYPE0modem-missing-key");
    EXPECT_EQ(name->GetValue(), "");

    // A property section.
    TMProperty p;
    p.SetSyncNeeded(true);
    p.LoadFromIni(ini, "TYPE6prop-a");
    EXPECT_EQ(p.GetWyxId(), 0x1100);
    EXPECT_EQ(p.GetValue(), "433950");
    EXPECT_TRUE(p.IsSaveNeeded());
    EXPECT_TRUE(p.IsSyncNeeded());  // not stored in these files
    EXPECT_DOUBLE_EQ(p.LastSeen, 45358.5);
    EXPECT_EQ(p.ReceivedCount, 7);
    EXPECT_EQ(p.AlarmCount, 3);
    EXPECT_EQ(p.UndoValue, "433925");
    EXPECT_NE(p.ObjectId, "TYPE6prop-a");

    // Without "Value" the value stays; without "WYXID" the ID becomes 0.
    p.LoadFromIni(ini, "TYPE6prop-nowyxid");
    EXPECT_EQ(p.GetWyxId(), 0);
    // Any other section name reads nothing.
    TMProperty untouched;
    untouched.LoadFromIni(ini, "stray section");
    EXPECT_EQ(untouched.GetWyxId(), kWyxNoId);
    EXPECT_EQ(untouched.ReceivedCount, 0);
}

TEST_F(PropertyTest, ATypedValueIsCheckedBeforeItIsKept)
{
    // One more than the 253 characters the message allows.
    const std::string longName(254, 'n');
    const struct {
        const char* id;
        std::string typed;
        std::string message;  // empty: kept
    } cases[] = {
        {"1.398", "70000",
         "Invalid value \"70000\" for 1.398 (Modem address): enter a whole number from 0 to 65535. The setting keeps "
         "its value."},
        {"1.398", "12a",
         "Invalid value \"12a\" for 1.398 (Modem address): enter a whole number from 0 to 65535. The setting keeps "
         "its value."},
        {"1.769", longName,
         "Invalid value \"" + longName +
             "\" for 1.769 (Modem name): enter a text of at most 253 characters. The setting keeps its value."},
        {"1.800", "Max",
         "Invalid value \"Max\" for 1.800 (Transmit power): enter one of Off, Low, Mid, High, or a whole number from "
         "0 to 255. The setting keeps its value."},
        {"1.398", "12", ""},
        {"1.800", "High", ""},
        {"1.769", "South", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.typed.substr(0, 10));
        auto p = TMProperty::Create(StringToWyxId(c.id));
        p->LoadValue("1");
        p->SetSaveNeeded(false);
        // Taken after the save mark is cleared: a refused text must leave exactly this state, with
        // value, both marks, undo value and count.
        const Marks before = MarksOf(*p);
        if (c.message.empty()) {
            p->SetTypedValue(c.typed);
            EXPECT_EQ(p->GetValue(), c.typed);
            EXPECT_TRUE(p->IsSyncNeeded());
            continue;
        }
        try {
            p->SetTypedValue(c.typed);
            ADD_FAILURE() << "kept";
        } catch (const EInvalidValue& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        ExpectMarks(*p, before, "refused");
        // The free function refuses the same text from the ID alone, without a property.
        EXPECT_THROW(CheckTypedValue(StringToWyxId(c.id), c.typed), EInvalidValue);
    }
}
