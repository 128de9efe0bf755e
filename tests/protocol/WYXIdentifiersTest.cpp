// The identifier registry: lookups by ID and name over the shipped ID file, units, command names,
// and what a program does when the ID file is missing or damaged.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Protector.h"
#include "foundation/WellKnownIds.h"
#include "foundation/ZorvaWyxBase.h"
#include "platform/Convert.h"
#include "platform/MemoryStream.h"
#include "protocol/WYXIdentifiers.h"

using namespace wyx;

// Checks the identifier lookups at three levels. The static TWYXIdentifiers calls run over the
// shipped ID file, TWYXIdentifierStore objects run over small files packed here, and a copy of
// this very program runs in an empty folder to show how a process ends without the file. Leaf,
// Definition and Document build the file text from the inside out, and PackIdFile writes it in the
// protected form a store reads. A store loads at its first lookup, so a failure handler has to be
// in place before that; the static calls are tested with the real exit and therefore need the
// child process.
TEST(WYXIdentifiers, UnitsGroupsAndCommandNamesNeedNoFile)
{
    const struct {
        WyxId id;
        const char* unit;
    } units[] = {
        {4128, "C"},  {4178, "C"},   {4179, "C"},   {4129, "V"},   {4176, "V"},   {4177, "V"},
        {4151, "dBm"}, {4207, "dBm"}, {4208, "dBm"}, {4233, "mW"}, {12282, "dB"}, {4130, ""},
        {0, ""},      {kWyxNoId, ""},
    };
    for (const auto& c : units)
        EXPECT_EQ(TWYXIdentifiers::GetUnit(c.id), c.unit) << c.id;

    // The group is the top four bits of the ID: 0x1100 gives 1, and 0x0FFF has none of them set
    // and gives 0.
    EXPECT_EQ(TWYXIdentifiers::GetGroup(0xFFFF), 15);
    EXPECT_EQ(TWYXIdentifiers::GetGroup(0x1100), 1);
    EXPECT_EQ(TWYXIdentifiers::GetGroup(0x0FFF), 0);

    const struct {
        char command;
        const char* name;
    } commands[] = {{'"', "ACK"}, {'+', "ERROR"}, {':', "GETVAL"},
                    {'E', "SETVAL"}, {'M', "VALUE"}, {'N', "ANYCAST"}};
    for (const auto& c : commands) {
        EXPECT_EQ(TWYXIdentifiers::CommandToText(c.command), c.name);
        EXPECT_EQ(TWYXIdentifiers::TextToCommand(c.name), c.command);
    }
    // The fallback works one way only: an unknown character reads as "UNKNOWN", but that word
    // turns back into 0. Names are matched with their case, so "getval" is not found either.
    EXPECT_EQ(TWYXIdentifiers::CommandToText('Z'), "UNKNOWN");
    EXPECT_EQ(TWYXIdentifiers::CommandToText('\0'), "UNKNOWN");
    EXPECT_EQ(TWYXIdentifiers::TextToCommand("getval"), 0);
    EXPECT_EQ(TWYXIdentifiers::TextToCommand("UNKNOWN"), 0);
    EXPECT_EQ(TWYXIdentifiers::TextToCommand(""), 0);
}

TEST(WYXIdentifiers, RecordsCutLongNamesAndKnowTheUnknown)
{
    // A null source gives a blank record instead of a failure, and its ID marks it as no
    // definition.
    const _WyxParameterInfo empty = TWYXIdentifiers::MakeDefinition(nullptr);
    EXPECT_EQ(empty.Name(), "");
    EXPECT_EQ(empty.id, kWyxNoId);
    EXPECT_EQ(empty.readable + empty.writable + empty.valueType + empty.kind, 0);

    // This record shares kWyxNoId with the blank one, so the two can be told apart by name but not
    // by ID.
    const _WyxParameterInfo& unknown = TWYXIdentifiers::UnknownName();
    EXPECT_EQ(unknown.Name(), "*** Unknown ID. Update your ZORVAWYX.ID file.");
    EXPECT_EQ(unknown.id, kWyxNoId);

    _WyxParameterInfo info;
    // Names are cut to 49 characters without an error.
    info.SetName(std::string(60, 'x'));
    EXPECT_EQ(info.Name(), std::string(49, 'x'));
    // A shorter name set over a longer one must leave no rest of it: ten characters here, not ten
    // followed by 39 x's.
    info.SetName("Modem Name");
    EXPECT_EQ(info.Name(), "Modem Name");
}

// ---- Over the shipped ID file and over files of a test's own.

namespace {

namespace fs = std::filesystem;

std::string ShippedIdFile()
{
    return std::string(WYX_PROGRAM_DIR) + "/" + std::string(kIdFileName);
}

// Suite, test name and process ID keep runs at the same time apart. The folder is emptied first
// because a test that stops at an ASSERT never reaches its own remove_all.
fs::path TestFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::temp_directory_path() /
                   ("wyx_ids_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                    std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The value goes in as it is, without escaping, so it must not contain markup characters.
std::string Leaf(const std::string& name, const std::string& value)
{
    return "<" + name + ">" + value + "</" + name + ">\r\n";
}

// Only the ID and the name vary. The rest describes a readable, not writable string without
// choices, which is enough for the lookup rules.
std::string Definition(const std::string& id, const std::string& name)
{
    return "<WYX_ID>\r\n" + Leaf("WYX_ID", id) + Leaf("WYX_DESCRIPTION", name) +
           Leaf("WYX_TYPE", "STRING") + Leaf("WYX_READABLE", "1") + Leaf("WYX_WRITABLE", "0") +
           Leaf("VALUE_TYPE", "DYNAMIC") +
           "<STATIC_CHOISES>\r\n<STATIC_DESCRIPTIONS>\r\n</STATIC_DESCRIPTIONS>\r\n"
           "<STATIC_VALUES>\r\n</STATIC_VALUES>\r\n</STATIC_CHOISES>\r\n</WYX_ID>\r\n";
}

// The info part may be empty, which is how a file without a count is made; the error list stays
// empty.
std::string Document(const std::string& info, const std::string& definitions)
{
    return "<FILE_INFO>\r\n" + info + "</FILE_INFO>\r\n<WYX_ID_LIST>\r\n" + definitions +
           "</WYX_ID_LIST>\r\n<WYX_ERROR_LIST>\r\n</WYX_ERROR_LIST>\r\n";
}

std::string PackIdFile(const fs::path& dir, const std::string& text)
{
    const std::string path = (dir / std::string(kIdFileName)).string();
    TProtector protector;
    // Key and compression have to be set before SaveToFile, as they decide the form of the bytes
    // written.
    protector.Key = std::string(kIdFileKey);
    protector.Compress = 1;
    protector.SaveToFile(path, text);
    return path;
}

}  // namespace

// The IDs that the programs give fixed roles, as the shipped file defines them.
TEST(WYXIdentifiersShipped, FindsTheFixedIdsByIdAndByName)
{
    // Checked before any lookup, because a lookup without the file ends the whole test program
    // instead of failing one test.
    ASSERT_TRUE(fs::exists(ShippedIdFile()));
    struct Case {
        WyxId id;
        const char* name;
        int type;
        int readable, writable, kind;
    };
    const Case cases[] = {
        {0x0001, "Number Of Values", vtUInt16, 1, 0, ekDynamic},
        {0x0003, "Supported ID List 01", vtIdentifierList, 1, 0, ekDynamic},
        {kIdListEnd, "End Of Value List", vtString, 0, 0, ekDynamic},
        {0x1021, "Supply Voltage", vtUInt16, 1, 0, ekDynamic},
        {kIdRssi, "Link RSSI", vtRssiRecordType2, 1, 0, ekDynamic},
        {0x1039, "Alarm Status", vtAlarmBits1, 1, 0, ekDynamic},
        {0x106F, "RSSI", vtInt8, 1, 0, ekDynamic},
        {0x108A, "Combined Diagnostics", vtMixedString, 1, 0, ekDynamic},
        {0x1100, "Frequency", vtUInt32, 1, 1, ekDynamic},
        {0x1101, "Second Frequency", vtUInt32, 1, 1, ekDynamic},
        {0x110B, "TX Power", vtUInt16, 1, 1, ekStatic},
        {0x1126, "TX Power Minimum", vtUInt16, 1, 0, ekDynamic},
        {0x118B, "Network ID", vtString, 1, 1, ekDynamic},
        {0x118E, "Modem Address", vtUInt16, 1, 1, ekDynamic},
        {0x1190, "Route Count", vtUInt8, 1, 1, ekDynamic},
        {0x11AA, "Radio Encryption Key", vtMixedString, 0, 1, ekCrypto},
        {0x11AB, "Aux Encryption Key", vtMixedString, 0, 1, ekCrypto},
        {0x11AD, "Key Material Hash", vtMixedString, 1, 1, ekCrypto},
        {0x1200, "Port 1 Function", vtUInt8, 1, 1, ekStatic},
        {0x128A, "Firmware Version", vtString, 1, 0, ekDynamic},
        {0x128C, "Device Serial Number", vtString, 1, 0, ekDynamic},
        {0x1301, "Modem Name", vtString, 1, 1, ekDynamic},
        {0x1304, "Modem Model", vtString, 1, 0, ekDynamic},
        {0x1309, "Master Address", vtUInt16, 1, 1, ekDynamic},
        {0x130E, "Automatic Reset Time", vtUInt32, 1, 1, ekDynamic},
        {0x130F, "Programming Mode", vtUInt8, 1, 0, ekStatic},
        {0x1800, "Source Route 001", vtSourceRoute, 1, 1, ekDynamic},
        {0x1863, "Source Route 100", vtSourceRoute, 1, 1, ekDynamic},
        {0x1BB8, "Packet Filter Header 1", vtPacketFilterHeader, 1, 1, ekDynamic},
        {0x1BC2, "Packet Filter Lines 1", vtPacketFilterLines, 1, 1, ekDynamic},
        {0x1BCC, "Packet Filter Name 1", vtPacketFilterName, 1, 1, ekDynamic},
        {0x1C00, "Save Settings", vtBoolean, 0, 1, ekStatic},
        {0x1C0D, "Restore Factory Settings", vtBoolean, 0, 1, ekStatic},
        {0x1C0E, "Measure Link RSSI", vtUInt16, 0, 1, ekDynamic},
        {0x1C11, "Init Radio", vtBoolean, 0, 1, ekStatic},
        {0x1C12, "Reset Modem", vtBoolean, 0, 1, ekStatic},
        {kIdAllValues, "Get All Values", vtBoolean, 0, 1, ekStatic},
        {0x2FFA, "SNR", vtInt8, 1, 0, ekDynamic},
        {0x515C, "Factory Tuning Data", vtString, 1, 1, ekDynamic},
        {0x928C, "Serial Number", vtString, 1, 1, ekDynamic},
        {0x97A8, "Serial Number (Older Firmware)", vtString, 1, 1, ekDynamic},
    };
    for (const Case& c : cases) {
        const _WyxParameterInfo byId = TWYXIdentifiers::GetDefinitionByID(c.id);
        EXPECT_EQ(byId.id, c.id) << WyxIdToString(c.id);
        EXPECT_EQ(byId.Name(), c.name) << WyxIdToString(c.id);
        EXPECT_EQ(byId.valueType, c.type) << c.name;
        EXPECT_EQ(byId.readable, c.readable) << c.name;
        EXPECT_EQ(byId.writable, c.writable) << c.name;
        EXPECT_EQ(byId.kind, c.kind) << c.name;
        EXPECT_EQ(TWYXIdentifiers::GetName(c.id), c.name);
        // Searching in lower case shows that names match in any case. As the first of two equal
        // names wins, this also fails if an earlier definition in the file takes one of these
        // names.
        const _WyxParameterInfo byName = TWYXIdentifiers::FindDefinitionByName(LowerCase(c.name));
        EXPECT_EQ(byName.id, c.id) << c.name;
    }
    // Every ID of the fixed sets is defined, with the editor the set asks for.
    for (const char* text : {"5.348", "9.349", "5.350", "1.2304", "1.3208", "1.3209", "1.3226",
                             "1.3264", "1.3265", "1.3273"}) {
        // The text form is the group and the lower twelve bits: 5.348 is 5 * 4096 + 348, which is
        // 0x515C.
        EXPECT_EQ(TWYXIdentifiers::GetDefinitionByID(StringToWyxId(text)).valueType, vtString) << text;
    }
    // Both ends are included, so this covers 100 IDs, from Source Route 001 to 100. Only the start
    // of each name is compared.
    for (WyxId id = 0x1800; id <= 0x1863; ++id)
        EXPECT_EQ(TWYXIdentifiers::GetName(id).find("Source Route "), 0u) << WyxIdToString(id);

    // An undefined ID gives an empty name here, not the text of the UnknownName record.
    EXPECT_EQ(TWYXIdentifiers::GetName(0x1FFE), "");
    EXPECT_EQ(TWYXIdentifiers::GetDefinitionByID(0x1FFE).id, kWyxNoId);
    EXPECT_EQ(TWYXIdentifiers::FindDefinitionByName("no such value").id, kWyxNoId);
    EXPECT_EQ(TWYXIdentifiers::FindDefinitionByName("MODEM NAME").id, 0x1301);
    const int count = TWYXIdentifiers::GetCount();
    // A lower bound, so that the shipped file can gain definitions without breaking the test.
    EXPECT_GT(count, 200);
    // Positions start at 0, so the count itself is the first one past the end and gives a blank
    // record.
    EXPECT_EQ(TWYXIdentifiers::GetDefinitionByIndex(count).id, kWyxNoId);
    // The argument is a position and not an ID: position 0 holds the definition of 0x0001.
    EXPECT_EQ(TWYXIdentifiers::GetDefinition(0).id, 0x0001);
    EXPECT_EQ(TWYXIdentifiers::GetFileInfoText().rfind("WYX ID File Version: v", 0), 0u);
}

TEST(WYXIdentifiersShipped, StaticChoicesInDefinitionOrder)
{
    using Choices = TWyxStaticChoiceList;
    // Each pair is the text shown and then the value sent. Comparing whole lists checks the order
    // too.
    EXPECT_EQ(TWYXIdentifiers::GetStaticChoices(kIdAllValues), (Choices{{"False", "0"}, {"True", "1"}}));
    EXPECT_EQ(TWYXIdentifiers::GetStaticChoices(0x1C00), (Choices{{"No", "0"}, {"Yes", "1"}}));
    EXPECT_EQ(TWYXIdentifiers::GetStaticChoices(0x130F), (Choices{{"OFF", "0"}, {"ON", "1"}}));
    const Choices port = TWYXIdentifiers::GetStaticChoices(0x1200);
    // The size has to be certain before port[2] is read, since indexing past the end of a vector
    // is undefined; the same holds for front() below.
    ASSERT_GE(port.size(), 3u);
    EXPECT_EQ(port[2].first, "Data");
    const Choices power = TWYXIdentifiers::GetStaticChoices(0x110B);
    ASSERT_FALSE(power.empty());
    EXPECT_EQ(power.front(), (std::pair<std::string, std::string>{"100 mW", "100"}));
    EXPECT_GE(TWYXIdentifiers::GetStaticChoices(0x1199).size(), 5u);
    EXPECT_GE(TWYXIdentifiers::GetStaticChoices(0x1307).size(), 2u);
    EXPECT_GE(TWYXIdentifiers::GetStaticChoices(0x11B3).size(), 2u);
    // A dynamic value and an undefined ID both give an empty list, so an empty list does not tell
    // whether the ID exists.
    EXPECT_TRUE(TWYXIdentifiers::GetStaticChoices(0x1100).empty());
    EXPECT_TRUE(TWYXIdentifiers::GetStaticChoices(0x1FFE).empty());
}

TEST(WYXIdentifierStore, LookupRulesOverAFileOfItsOwn)
{
    const fs::path dir = TestFolder();
    // The count in the header is deliberately not the four definitions that follow, to show which
    // of the two numbers each call reports.
    const std::string info = Leaf("VERSION", "v3.01") + Leaf("WYX_ID_COUNT", "3") +
                             Leaf("CREATION_DATE", "2026-05-06");
    // "01.256" and "1.256" both convert to 0x1100, but an ID is looked up by its canonical text.
    // 0x1100 becomes "1.256" and so finds "Twice", while "Odd Key" can be reached by name and then
    // reports the same ID.
    const std::string path =
        PackIdFile(dir, Document(info, Definition("01.256", "Odd Key") + Definition("1.256", "Twice") +
                                           Definition("1.257", "TWICE") +
                                           Definition("1.258", std::string(60, 'n'))));
    TWYXIdentifierStore store(path);
    // Counted from the definitions really present; the header's 3 appears only in the info text
    // below.
    EXPECT_EQ(store.GetCount(), 4);
    EXPECT_EQ(store.GetName(0x1100), "Twice") << "found by the canonical text, not by 01.256";
    EXPECT_EQ(store.FindDefinitionByName("twice").id, 0x1100) << "the first of two equal names";
    EXPECT_EQ(store.FindDefinitionByName("odd key").id, 0x1100);
    EXPECT_EQ(store.GetDefinitionByID(0x1102).Name(), std::string(49, 'n'));
    EXPECT_EQ(store.GetDefinitionByIndex(4).id, kWyxNoId);
    // The file has no modification date, so the label stays with nothing after it.
    EXPECT_EQ(store.GetFileInfoText(),
              "WYX ID File Version: v3.01 Number of ID:s3 Creation date:2026-05-06 Modification date:");
    fs::remove_all(dir);
}

TEST(WYXIdentifierStore, FileInfoWithoutACountTellsTheRealNumber)
{
    const fs::path dir = TestFolder();
    // A count of 0 and no count at all are treated alike: the text then gives the two definitions
    // really loaded.
    for (const std::string& info : {Leaf("WYX_ID_COUNT", "0"), std::string()}) {
        const std::string path = PackIdFile(dir, Document(info, Definition("1.1", "A") + Definition("1.2", "B")));
        TWYXIdentifierStore store(path);
        EXPECT_EQ(store.GetFileInfoText(), "WYX ID File not found, using header. Number of values: 2");
    }
    fs::remove_all(dir);
}

// A damaged copy of the shipped file, a foreign file and a missing file: no definitions, the
// user is told once, and the program is asked to end with a non-zero status.
TEST(WYXIdentifierStore, DamagedOrMissingFileEndsTheProgramOnce)
{
    const fs::path dir = TestFolder();
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(ShippedIdFile(), bytes));
    std::string damaged = bytes;
    // One flipped bit in the packed bytes is enough to make the file unusable.
    damaged[damaged.size() / 3] ^= 0x01;
    const std::string damagedPath = (dir / "damaged.ID").string();
    const std::string truncatedPath = (dir / "truncated.ID").string();
    ASSERT_TRUE(WriteFileBytesAtomic(damagedPath, damaged));
    // Cutting seven bytes off the end leaves a file that starts correctly but is incomplete.
    ASSERT_TRUE(WriteFileBytesAtomic(truncatedPath, bytes.substr(0, bytes.size() - 7)));
    for (const std::string& path : {damagedPath, truncatedPath, (dir / "absent.ID").string()}) {
        TWYXIdentifierStore store(path);
        std::vector<int> endings;
        // The handler takes the place of ending the process, so the test can go on and record each
        // request to end.
        store.SetFailureHandler([&](int status) { endings.push_back(status); });
        ::testing::internal::CaptureStderr();
        // This first lookup loads the file and reports the failure. The ones after it find an
        // empty store and must stay silent.
        EXPECT_EQ(store.GetName(0x1100), "");
        EXPECT_EQ(store.GetDefinitionByID(0x1100).id, kWyxNoId);
        EXPECT_EQ(store.FindDefinitionByName("Frequency").id, kWyxNoId);
        EXPECT_TRUE(store.GetStaticChoices(kIdAllValues).empty());
        EXPECT_EQ(store.GetCount(), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Exactly one request with status 1, although five calls were made.
        EXPECT_EQ(endings, std::vector<int>{1}) << path;
        // The damaged and truncated files do exist, yet the user gets the same message as for the
        // absent one.
        EXPECT_NE(err.find("The file ZorvaWYX.ID was not found in the program directory."), std::string::npos)
            << err;
        // Nothing of a partly readable file may remain in the base.
        EXPECT_EQ(store.GetBase().ValueCount(), 0u);
    }
    fs::remove_all(dir);
}

// Run only as the child of the test below: the first lookup finds no ID file beside the program.
TEST(WYXIdentifiersChild, LookupWithoutIdFile)
{
    // In a normal run the variable is not set, so the test skips itself and does no lookup.
    if (!std::getenv("WYX_ID_CHILD"))
        GTEST_SKIP() << "runs as a child process only";
    // Expected not to return. The line printed after it is the trace the parent looks for if the
    // program carried on.
    TWYXIdentifiers::GetName(0x1100);
    std::printf("still running\n");
}

TEST(WYXIdentifiersProcess, ProgramWithoutIdFileExitsWithTheMessage)
{
    const fs::path dir = TestFolder();
    // The ID file is sought beside the running program, so the program itself has to be moved to a
    // folder without one.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = dir / self.filename();
    std::error_code ec;
    // A hard link is quick but cannot cross file systems, so a real copy is the fallback.
    fs::create_hard_link(self, copy, ec);
    if (ec)
        fs::copy_file(self, copy);
    ASSERT_FALSE(fs::exists(dir / std::string(kIdFileName)));

    // Changing the folder first makes both output files land in it, and the filter keeps the child
    // from starting this test again.
    const std::string command = "cd '" + dir.string() + "' && WYX_ID_CHILD=1 '" + copy.string() +
                                "' --gtest_filter=WYXIdentifiersChild.* > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    // The exit status may be read only after a normal exit is confirmed.
    ASSERT_TRUE(WIFEXITED(status));
    // A failed test also gives a non-zero status, so this proves little alone; the message and the
    // missing "still running" complete the proof.
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::string out, err;
    ReadFileBytes((dir / "out.txt").string(), out);
    ReadFileBytes((dir / "err.txt").string(), err);
    EXPECT_NE(err.find("The file ZorvaWYX.ID was not found in the program directory.\r\n"
                       "Please re-install the software."),
              std::string::npos)
        << err;
    EXPECT_EQ(out.find("still running"), std::string::npos);
    fs::remove_all(dir);
}
