// The ID definition database: reading the ID file's document, refusing damaged, foreign and
// incomplete files, and the shipped ZorvaWYX.ID.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Protector.h"
#include "foundation/ZorvaWyxBase.h"
#include "platform/MemoryStream.h"

using namespace wyx;
namespace fs = std::filesystem;

namespace {

// One definition as the ID file writes it; parts can be left out or replaced.
struct Def {
    // The defaults make a complete definition that loads, so a test sets just the part it is
    // about.
    std::string id = "1.256";
    std::string name = "Frequency";
    std::string type = "UINT32";
    std::string readable = "1";
    std::string writable = "1";
    std::string kind = "DYNAMIC";
    // Descriptions and values are matched by position and may differ in length, which the first
    // test uses.
    std::vector<std::string> descriptions;
    std::vector<std::string> values;
    std::string omit;  // a leaf or element left out
};

// The value goes in as it is, without escaping, so callers must not pass markup characters.
std::string Leaf(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">\r\n";
}

// Writes one definition element with its leaves and choice lists, leaving out the part named in
// omit. An empty omit matches no name and leaves nothing out.
std::string DefText(const Def& d)
{
    std::string text = "\t\t<WYX_ID>\r\n";
    // The outer element and its ID leaf share the name WYX_ID. Omitting "WYX_ID" removes just the
    // leaf, because the outer tags are written apart from this table.
    const std::pair<const char*, const std::string*> leaves[] = {
        {"WYX_ID", &d.id},           {"WYX_DESCRIPTION", &d.name}, {"WYX_TYPE", &d.type},
        {"WYX_READABLE", &d.readable}, {"WYX_WRITABLE", &d.writable}, {"VALUE_TYPE", &d.kind},
    };
    for (const auto& [name, value] : leaves) {
        if (d.omit != name)
            text += "\t\t\t" + Leaf(name, *value);
    }
    // Omitting STATIC_CHOISES takes both inner lists with it, while omitting one inner list keeps
    // the outer element and the other list. That gives three different incomplete documents.
    if (d.omit != "STATIC_CHOISES") {
        text += "<STATIC_CHOISES>\r\n";
        if (d.omit != "STATIC_DESCRIPTIONS") {
            text += "<STATIC_DESCRIPTIONS>\r\n";
            for (const std::string& s : d.descriptions)
                text += Leaf("DESCRIPTION", s);
            text += "</STATIC_DESCRIPTIONS>\r\n";
        }
        if (d.omit != "STATIC_VALUES") {
            text += "<STATIC_VALUES>\r\n";
            for (const std::string& s : d.values)
                text += Leaf("VALUE", s);
            text += "</STATIC_VALUES>\r\n";
        }
        text += "</STATIC_CHOISES>\r\n";
    }
    return text + "\t\t</WYX_ID>\r\n";
}

// Holds the three sections of an ID file. The counts in info are fixed texts and do not follow
// defs: the first test loads four definitions under a count of 1. The second error element is
// empty on purpose, to show that its leaves may be missing.
struct Doc {
    std::vector<Def> defs;
    std::string info = Leaf("VERSION", "v2.10") + Leaf("CREATION_DATE", "2026-01-02") +
                       Leaf("MODIFICATION_DATE", "2026-03-04") + Leaf("WYX_ID_COUNT", "1") +
                       Leaf("WYX_ERROR_COUNT", "2");
    std::string errors = "<WYX_ERROR>\r\n" + Leaf("VALUE", "2") + Leaf("VALUE_DESCRIPTION", "Access denied") +
                         Leaf("DESCRIPTION", " - not allowed") + "</WYX_ERROR>\r\n<WYX_ERROR>\r\n</WYX_ERROR>\r\n";
    bool withInfo = true, withIds = true, withErrors = true;
};

// A cleared flag removes a section with its tags. That differs from a section that is present but
// empty: a Doc without definitions still writes an ID list.
std::string DocText(const Doc& doc)
{
    std::string text = "<!-- ID definitions -->\r\n<ZORVA_WYX_ID_FILE>\r\n";
    if (doc.withInfo)
        text += "<FILE_INFO>\r\n" + doc.info + "</FILE_INFO>\r\n";
    if (doc.withIds) {
        text += "\t<WYX_ID_LIST>\r\n";
        for (const Def& d : doc.defs)
            text += DefText(d);
        text += "\t</WYX_ID_LIST>\r\n";
    }
    if (doc.withErrors)
        text += "<WYX_ERROR_LIST>\r\n" + doc.errors + "</WYX_ERROR_LIST>\r\n";
    return text + "</ZORVA_WYX_ID_FILE>\r\n";
}

// Gives each container test its own folder, removed afterwards, and a way to write packed files
// into it.
class ZorvaWyxBaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name and the process number keep runs that happen at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("wyx_idbase_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Packs a document as the build does: the ID file's key, compressed, no tag line.
    std::string Pack(const std::string& text, const std::string& name = "ZorvaWYX.ID",
                     const std::string& key = std::string(kIdFileKey))
    {
        const std::string path = (dir_ / name).string();
        TProtector protector;
        // Key and compression have to be set before the save, which packs the text with them.
        // Passing another key makes a file of a foreign kind from the same text.
        protector.Key = key;
        protector.Compress = 1;
        protector.SaveToFile(path, text);
        return path;
    }

    fs::path dir_;
};

}  // namespace

TEST(ZorvaWyxBase, ReadsDefinitionsChoicesErrorsAndFileInfo)
{
    Doc doc;
    Def frequency;
    // The braces fill the fields of Def in the order they are declared, ending with omit, so
    // changing that order changes what these definitions mean.
    Def mode{"1.783", "Programming Mode", "UINT8", "2", "0", "STATIC",
             {"OFF", "ON", "Unpaired"}, {"0", "1"}, ""};
    // Choice values are read as hexadecimal and handed out as decimal text: "FF" and "ff" both
    // become "255", and an empty value becomes "0".
    Def hex{"1.409", "Hex Choices", "BOOLEAN", "0", "7", "CRYPTO", {"a", "b", "c", "d"},
            {"FF", "ff", "0", ""}, ""};
    // "01.256" has the same numeric ID as "1.256" but is another text. Both definitions stay, and
    // lookup goes by the text. The unknown type and kind fall back to vtNone and ekDynamic instead
    // of failing the load.
    Def other{"01.256", "Written Oddly", "NO SUCH TYPE", "0", "0", "EDITOR?", {}, {}, ""};
    doc.defs = {frequency, mode, hex, other};

    TZorvaWyxBase base;
    // Must stop the test on failure, since the pointers from GetValue are dereferenced below.
    ASSERT_TRUE(base.LoadFromText(DocText(doc))) << base.GetLastError();
    ASSERT_EQ(base.ValueCount(), 4u);

    const TZorvaWyxValue& f = *base.GetValue(0);
    EXPECT_EQ(f.IDText, "1.256");
    EXPECT_EQ(f.GetID(), 0x1100);
    EXPECT_EQ(f.Description, "Frequency");
    EXPECT_EQ(f.ValueType, vtUInt32);
    EXPECT_EQ(f.EditorKind, ekDynamic);
    EXPECT_EQ(f.Readable, 1);
    EXPECT_EQ(f.Writable, 1);
    EXPECT_EQ(f.StaticChoices.Count(), 0u);

    const TZorvaWyxValue& m = *base.GetValue(1);
    EXPECT_EQ(m.Readable, 1) << "2 means readable";
    EXPECT_EQ(m.Writable, 0);
    EXPECT_EQ(m.EditorKind, ekStatic);
    ASSERT_EQ(m.StaticChoices.Count(), 2u) << "three descriptions, two values";
    EXPECT_EQ(m.StaticChoices.GetDescription(1), "ON");
    EXPECT_EQ(m.StaticChoices.GetValue(1), "1");
    // An index past the last pair gives an empty text, not an error.
    EXPECT_EQ(m.StaticChoices.GetValue(2), "");
    EXPECT_EQ(m.StaticChoices.Choices[0].ValueType, vtUInt8);

    const TZorvaWyxValue& h = *base.GetValue(2);
    EXPECT_EQ(h.EditorKind, ekCrypto);
    const char* expected[] = {"255", "255", "0", "0"};
    ASSERT_EQ(h.StaticChoices.Count(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(h.StaticChoices.GetValue(i), expected[i]) << i;

    const TZorvaWyxValue& o = *base.GetValue(3);
    EXPECT_EQ(o.ValueType, vtNone);
    EXPECT_EQ(o.EditorKind, ekDynamic);
    EXPECT_EQ(o.GetID(), 0x1100);
    EXPECT_EQ(base.FindValue("1.256"), &f) << "the first definition of a key is found";
    EXPECT_EQ(base.FindValue("01.256"), &o);

    // An error's description is its VALUE_DESCRIPTION followed directly by its DESCRIPTION, so the
    // blank and dash in the result come from the second leaf. An error element without leaves
    // still makes an entry, whereas a definition lacking a leaf fails the load.
    ASSERT_EQ(base.Errors.size(), 2u);
    EXPECT_EQ(base.Errors[0]->Value, "2");
    EXPECT_EQ(base.Errors[0]->Description, "Access denied - not allowed");
    EXPECT_EQ(base.Errors[1]->Description, "");
    EXPECT_EQ(base.Errors[1]->Value, "");

    EXPECT_EQ(base.FileInfo.Version, "v2.10");
    EXPECT_EQ(base.FileInfo.CreationDate, "2026-01-02");
    EXPECT_EQ(base.FileInfo.ModificationDate, "2026-03-04");
    EXPECT_EQ(base.FileInfo.IDCount, "1");
    EXPECT_EQ(base.FileInfo.ErrorCount, "2");
}

TEST(ZorvaWyxBase, FileInfoLeavesHaveDefaults)
{
    Doc doc;
    doc.defs = {Def()};
    // Replaces the whole info section by a single leaf. The section itself must exist, but its
    // leaves may be missing, and a date is kept as text without being checked.
    doc.info = Leaf("CREATION_DATE", "yesterday");
    TZorvaWyxBase base;
    ASSERT_TRUE(base.LoadFromText(DocText(doc)));
    EXPECT_EQ(base.FileInfo.GetVersion(), "v0.00");
    EXPECT_EQ(base.FileInfo.CreationDate, "yesterday");
    EXPECT_EQ(base.FileInfo.ModificationDate, "");
    EXPECT_EQ(base.FileInfo.IDCount, "0");
    EXPECT_EQ(base.FileInfo.ErrorCount, "0");
}

// Documents that the programs must refuse, and how many definitions stay read.
TEST(ZorvaWyxBase, IncompleteDocumentsLoadFalse)
{
    struct Case {
        const char* what;
        Doc doc;
        size_t valuesLeft;
    };
    // Puts the definition under test third, after two good ones and before another good one. The
    // number left then shows where reading stopped: 2 means the third was not kept, 3 means it was
    // kept but nothing after it, and 4 would mean that reading went on.
    auto withThird = [](Def third) {
        Doc d;
        Def a, b;
        a.id = "1.1";
        b.id = "1.2";
        // A third definition that still has the default ID gets 1.3, while an ID set by the test,
        // such as "1.x", is left alone.
        if (third.id == Def().id)
            third.id = "1.3";
        d.defs = {a, b, third, Def()};
        return d;
    };
    auto omit = [&](const char* part) {
        Def d;
        d.omit = part;
        return withThird(d);
    };
    Def wordReadable;
    wordReadable.readable = "yes";
    Def badHex;
    // The bad value gets a description so that the two form a pair, because choices are counted in
    // pairs.
    badHex.descriptions = {"On"};
    badHex.values = {"XZ"};
    Def badId;
    badId.id = "1.x";
    Doc noInfo, noIds, noErrors, empty;
    noInfo.withInfo = false;
    noInfo.defs = {Def()};
    noIds.withIds = false;
    noErrors.withErrors = false;
    noErrors.defs = {Def()};
    empty.withInfo = empty.withIds = empty.withErrors = false;

    // The counts follow the reading order of info, definitions and errors. Without FILE_INFO no
    // definition is read although one is there, while without WYX_ERROR_LIST the one definition
    // has already been read. Within a definition, a missing leaf leaves 2, but a fault in its
    // choices leaves 3, as the definition is in the list by then.
    const Case cases[] = {
        {"no STATIC_CHOISES", omit("STATIC_CHOISES"), 3},
        {"no STATIC_DESCRIPTIONS", omit("STATIC_DESCRIPTIONS"), 3},
        {"no STATIC_VALUES", omit("STATIC_VALUES"), 3},
        {"no WYX_ID leaf", omit("WYX_ID"), 2},
        {"no WYX_TYPE leaf", omit("WYX_TYPE"), 2},
        {"no WYX_DESCRIPTION leaf", omit("WYX_DESCRIPTION"), 2},
        {"no WYX_READABLE leaf", omit("WYX_READABLE"), 2},
        {"no WYX_WRITABLE leaf", omit("WYX_WRITABLE"), 2},
        {"no VALUE_TYPE leaf", omit("VALUE_TYPE"), 2},
        {"readable is a word", withThird(wordReadable), 2},
        {"choice value not hexadecimal", withThird(badHex), 3},
        {"ID text not an ID", withThird(badId), 2},
        {"no FILE_INFO", noInfo, 0},
        {"no WYX_ID_LIST", noIds, 0},
        {"no WYX_ERROR_LIST", noErrors, 1},
        {"nothing at all", empty, 0},
    };
    for (const Case& c : cases) {
        // A fresh database for each case keeps the count free of what an earlier case left behind.
        TZorvaWyxBase base;
        EXPECT_FALSE(base.LoadFromText(DocText(c.doc))) << c.what;
        EXPECT_EQ(base.ValueCount(), c.valuesLeft) << c.what;
        // A refused load must also leave a text that says why.
        EXPECT_FALSE(base.GetLastError().empty()) << c.what;
    }
    TZorvaWyxBase base;
    EXPECT_FALSE(base.LoadFromText("plain text, no document\r\n"));
    EXPECT_EQ(base.ValueCount(), 0u);
}

// Starts from one good file and changes its bytes in different ways. Since the good file loads
// first, each later refusal comes from the change and not from the document.
TEST_F(ZorvaWyxBaseFile, ReadsTheContainerAndRefusesDamagedForeignAndTruncatedFiles)
{
    Doc doc;
    doc.defs = {Def()};
    const std::string text = DocText(doc);
    const std::string good = Pack(text);
    {
        TZorvaWyxBase base;
        ASSERT_TRUE(base.LoadFromFile(good)) << base.GetLastError();
        EXPECT_EQ(base.ValueCount(), 1u);
        // Loading again refills rather than appends.
        ASSERT_TRUE(base.LoadFromFile(good));
        EXPECT_EQ(base.ValueCount(), 1u);
        EXPECT_EQ(base.Errors.size(), 2u);
    }
    {
        TZorvaWyxBase base;
        // A missing file counts as success with nothing read, so a caller who needs definitions
        // must look at the count as well as the result.
        EXPECT_TRUE(base.LoadFromFile((dir_ / "absent.ID").string())) << "a missing file reads nothing";
        EXPECT_EQ(base.ValueCount(), 0u);
    }

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(good, bytes));
    std::string flipped = bytes;
    // Flipping one bit in the middle is sure to change that byte, whatever it was, and keeps the
    // length the same.
    flipped[bytes.size() / 2] ^= 0x40;
    struct Bad {
        const char* what;
        std::string bytes;
    };
    const Bad bad[] = {
        {"empty file", ""},
        {"truncated", bytes.substr(0, bytes.size() - 1)},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"one byte changed", flipped},
        {"one byte appended", bytes + "x"},
        {"plain document without the container", text},
        {"random bytes", std::string(300, '\x5A')},
    };
    for (const Bad& b : bad) {
        const std::string path = (dir_ / "bad.ID").string();
        ASSERT_TRUE(WriteFileBytesAtomic(path, b.bytes));
        TZorvaWyxBase base;
        EXPECT_FALSE(base.LoadFromFile(path)) << b.what;
        // A damaged container is refused before any definition is taken from it, unlike an
        // incomplete document, which keeps those read up to the fault.
        EXPECT_EQ(base.ValueCount(), 0u) << b.what;
    }

    // A container of another file kind, with another key.
    TZorvaWyxBase base;
    // The text is the same as in the good file, so the key alone causes the refusal.
    EXPECT_FALSE(base.LoadFromFile(Pack(text, "foreign.ID", "another key of 22 chars")));
    EXPECT_EQ(base.ValueCount(), 0u);
}

TEST(ZorvaWyxBase, ShippedIdFileLoadsWhole)
{
    TZorvaWyxBase base;
    const std::string path = std::string(WYX_PROGRAM_DIR) + "/" + std::string(kIdFileName);
    ASSERT_TRUE(fs::exists(path)) << path;
    ASSERT_TRUE(base.LoadFromFile(path)) << base.GetLastError();
    EXPECT_GT(base.ValueCount(), 200u);
    // Loading does not compare the counts in the info section with what was read, so this check is
    // what keeps the shipped file's counts right.
    EXPECT_EQ(base.FileInfo.IDCount, std::to_string(base.ValueCount()));
    EXPECT_EQ(base.FileInfo.ErrorCount, std::to_string(base.Errors.size()));
    // Has to stop the test if the size is wrong, because entry 1 is used next.
    ASSERT_EQ(base.Errors.size(), 5u);
    EXPECT_EQ(base.Errors[1]->Value, "2");
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(base.Errors[1]->Description.rfind("Access denied", 0), 0u);
}
