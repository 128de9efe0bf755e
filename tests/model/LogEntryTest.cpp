// Monitoring results: their main-log lines against hand-written golden lines, reading lines
// back, keys, numbers, status texts and the names of the log files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/WellKnownIds.h"
#include "model/MLogEntry.h"
#include "model/MMonitoringSettings.h"
#include "protocol/WYXIdentifiers.h"
#include "protocol/WYXPacket.h"

namespace wyx {
namespace {

namespace fs = std::filesystem;

// Holds colons and commas, which must pass through a log line unharmed, since only TABs separate
// its fields.
const char* const kCom1 = "localhost:55555:COM1,9600,8N1";

// Reads in binary mode, so that the comparison with the golden file covers the CR LF line ends
// byte by byte.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TMMLogEntry At(TDateTime time)
{
    TMMLogEntry entry;
    entry.Time = time;
    return entry;
}

// A target with all the fields the tests look at. The ID takes part in the keys but has no field
// in a log line, so it cannot be read back from one.
TMMTinyModem M1()
{
    TMMTinyModem m;
    m.Address = 5;
    m.Name = "M1";
    m.ID = "TYPE0-M1";
    m.NetworkName = "North";
    return m;
}

// Gives each test the identifier definitions and an empty directory of its own, and removes the
// directory afterwards.
class LogEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names of identifiers, such as Supply Voltage in the status row, come from this file.
        // Without it the texts could not match, so a failure ends the test here.
        ASSERT_TRUE(TWYXIdentifiers::UseDefinitionFile(std::string(WYX_PROGRAM_DIR) + "/ZorvaWYX.ID"));
        std::string pattern = (fs::temp_directory_path() / "wyxlog-XXXXXX").string();
        // mkdtemp writes the final name over the X characters of the pattern, so it needs the
        // string's own buffer. The directory is kept in dir_ only once it exists.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The form with an error code does not throw. TearDown also runs when SetUp gave up early;
        // dir_ is then empty and nothing is removed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The entries the golden file was written from.
    static std::vector<TMMLogEntry> GoldenEntries()
    {
        const TDateTime morning = EncodeDateTime(2026, 3, 14, 10, 2, 3, 4);
        // The last millisecond of one day and the first of the next catch a time that is rounded
        // across midnight.
        const TDateTime lastMs = EncodeDateTime(2026, 3, 14, 23, 59, 59, 999);
        const TDateTime midnight = EncodeDateTime(2026, 3, 15, 0, 0, 0, 0);
        std::vector<TMMLogEntry> entries;
        TMMLogEntry answer = At(morning);
        answer.Target = M1();
        answer.Connection = kCom1;
        answer.CommandType = kWyxCmdValue;
        answer.WYXID = kIdVoltage;
        answer.Value = "125";
        entries.push_back(answer);
        // The request repeats the answer's fields except for the command and the value, so its
        // line ends in an empty field.
        TMMLogEntry request = answer;
        request.CommandType = kWyxCmdGetVal;
        request.Value.clear();
        entries.push_back(request);
        TMMLogEntry error = At(lastMs);
        // The highest address that 16 bits can hold; 65536 is refused when a line is read.
        error.Target.Address = 65535;
        error.Target.Name = "Edge";
        error.Target.NetworkName = "South";
        error.Connection = "127.0.0.1:4001";
        error.CommandType = kWyxCmdError;
        error.WYXID = kIdModemName;
        // The blank before CR LF stays and CR LF becomes another one, so the line has two blanks
        // before "again". A line break left in the value would split the entry over two lines.
        error.Value = "Timeout after 3000 ms \r\nagain";
        entries.push_back(error);
        TMMLogEntry link = At(midnight);
        link.Target = M1();
        link.Connection = kCom1;
        link.CommandType = kWyxCmdValue;
        link.WYXID = kIdRssi;
        link.Value = "-75 dBm, From 12";
        entries.push_back(link);
        // An entry without a target and with identifier 0. Its empty fields must still be written,
        // or the later ones would move to the wrong place.
        TMMLogEntry switched = At(midnight);
        switched.Connection = kCom1;
        switched.CommandType = kWyxCmdError;
        switched.WYXID = 0;
        switched.Value = "Error count reached: starting to poll secondary network";
        entries.push_back(switched);
        return entries;
    }

    fs::path dir_;
};

TEST_F(LogEntryTest, WritesTheGoldenMainLogLines)
{
    // The file name is the caller's choice: entries of the 15th go into this file of the 14th as
    // well.
    const fs::path file = dir_ / "zorvawyx_Main_20260314.log";
    for (const TMMLogEntry& entry : GoldenEntries())
        entry.AppendToLogFile(file.string());
    EXPECT_EQ(ReadFile(file), ReadFile(fs::path(WYX_TEST_DATA) / "main_log_golden.log"));
}

// Each golden line is parsed, compared with the entry it was written from and turned into text
// again, which must give the same line. The entries therefore have to stand in the order of the
// file.
TEST_F(LogEntryTest, ReadsTheGoldenLinesBackFieldByField)
{
    std::ifstream in(fs::path(WYX_TEST_DATA) / "main_log_golden.log", std::ios::binary);
    const std::vector<TMMLogEntry> expected = GoldenEntries();
    std::string line;
    size_t i = 0;
    while (std::getline(in, line)) {
        ASSERT_LT(i, expected.size());
        SCOPED_TRACE(line);
        // getline removes only the LF. The CR must be there, and it has to go before parsing or it
        // would end up in the value.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        TMMLogEntry read = At(0);
        ASSERT_TRUE(read.FromLogLine(line));
        const TMMLogEntry& e = expected[i++];
        // Times count in days, so this tolerance is half a millisecond, finer than the last digit
        // of the stamp.
        EXPECT_NEAR(read.Time, e.Time, 0.5 / kMSecsPerDay);
        EXPECT_EQ(read.Connection, e.Connection);
        EXPECT_EQ(read.Target.NetworkName, e.Target.NetworkName);
        EXPECT_EQ(read.Target.Address, e.Target.Address);
        EXPECT_EQ(read.Target.Name, e.Target.Name);
        EXPECT_EQ(read.CommandType, e.CommandType);
        EXPECT_EQ(read.WYXID, e.WYXID);
        // The one change that writing makes: CR LF became a blank.
        std::string value = e.Value;
        if (const size_t crlf = value.find("\r\n"); crlf != std::string::npos)
            value.replace(crlf, 2, " ");
        EXPECT_EQ(read.Value, value);
        EXPECT_EQ(read.ToLogLine(), line);
    }
    // Catches a golden file with fewer lines than entries; the check at the top of the loop
    // catches one with more.
    EXPECT_EQ(i, expected.size());
}

TEST_F(LogEntryTest, ReadingBackSkipsDamagedLinesAndKeepsTheEntry)
{
    const std::string good = GoldenEntries()[0].ToLogLine();
    // Rebuilds a good line with one of its nine fields replaced, so that a refusal can only come
    // from that field.
    auto withField = [&good](int index, const std::string& text) {
        std::string line;
        for (int i = 0; i < 9; ++i)
            line += (i ? "\t" : "") + (i == index ? text : GetTextField(good, '\t', i));
        return line;
    };
    struct Case {
        const char* what;
        std::string line;
    };
    // The stamp must have its full 21 characters, as in 20260314 10:02:03:004, and name a real
    // date; 20261314 fails for its month 13. Addresses run up to 65535.
    const Case cases[] = {
        {"empty line", ""},
        {"stamp of 20 characters", "20260314 10:02:03:00\tC\tN\t5\tM\tVALUE\t1.33\tx\t1"},
        {"not a stamp", withField(0, "yesterday at ten o'clock")},
        {"impossible date", withField(0, "20261314 10:02:03:004")},
        {"address not a number", withField(3, "five")},
        {"address beyond 16 bits", withField(3, "65536")},
        {"negative address", withField(3, "-1")},
        {"WYX ID not a number", withField(6, "1.x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a filled entry, so that it shows what a refused line leaves behind.
        TMMLogEntry entry = At(12345.5);
        entry.Target = M1();
        entry.Value = "kept";
        entry.WYXID = 7;
        EXPECT_FALSE(entry.FromLogLine(c.line));
        // The time is the one field that changes on failure: it goes to 0, while target, value and
        // identifier keep what they had.
        EXPECT_EQ(entry.Time, 0);
        EXPECT_EQ(entry.Target, M1());
        EXPECT_EQ(entry.Value, "kept");
        EXPECT_EQ(entry.WYXID, 7);
    }
}

TEST_F(LogEntryTest, ReadingBackFindsTheLinkPartnerAndKeepsTabsOfTheValue)
{
    const std::string stamp = "20260314 10:02:03:004";
    struct Case {
        const char* what;
        std::string rest;  // fields 5 to 8
        std::string linkAddress;
        uint16_t partner;
        std::string value;
    };
    // The partner is looked for only in a VALUE answer about a link level. In "-80 7" there is no
    // "from", so the text from the fourth character on, " 7", gives address 7. In the other cases
    // the old link address and partner stay.
    const Case cases[] = {
        {"from in any case", "VALUE\t1.55\tLink RSSI\t-80 dBm, FROM 12", "12", 12, "-80 dBm, FROM 12"},
        {"no from: the value from its fourth character", "VALUE\t1.55\tLink RSSI\t-80 7", "7", 7, "-80 7"},
        {"no number after from", "VALUE\t1.55\tLink RSSI\t-80 dBm, from x", "old", 3, "-80 dBm, from x"},
        {"only for answers", "ERROR\t1.55\tLink RSSI\tfrom 12", "old", 3, "from 12"},
        {"only for link levels", "VALUE\t1.33\tSupply Voltage\tfrom 12", "old", 3, "from 12"},
        {"a TAB inside the value", "VALUE\t1.769\tModem Name\tleft\tright", "old", 3, "left\tright"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMMLogEntry entry = At(0);
        // Values that differ from every partner in the lines, so that an untouched field can be
        // told from one that was set.
        entry.LinkAddress = "old";
        entry.Partner.Address = 3;
        ASSERT_TRUE(entry.FromLogLine(stamp + "\tC\tNorth\t5\tM1\t" + c.rest));
        EXPECT_EQ(entry.LinkAddress, c.linkAddress);
        EXPECT_EQ(entry.Partner.Address, c.partner);
        EXPECT_EQ(entry.Value, c.value);
    }
    // An unknown command word does not spoil the line: it is read like any other, with command
    // type 0.
    TMMLogEntry unknown = At(0);
    ASSERT_TRUE(unknown.FromLogLine(stamp + "\tC\tN\t5\tM\tBOGUS\t1.1\tx\t1"));
    EXPECT_EQ(unknown.CommandType, 0);
}

TEST(GetTextField, CutsAtEverySeparator)
{
    struct Case {
        const char* text;
        int index;
        const char* field;
    };
    // Two separators in a row enclose an empty field, so "b" has index 2. An index below zero or
    // past the end also gives an empty text, which a caller cannot tell from an empty field.
    const Case cases[] = {
        {"a\t\tb", 0, "a"}, {"a\t\tb", 1, ""}, {"a\t\tb", 2, "b"}, {"a\t\tb", 3, ""},
        {"a\t\tb", -1, ""}, {"", 0, ""},     {"\tx", 1, "x"},     {"x\t", 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTextField(c.text, '\t', c.index), c.field) << c.text << " " << c.index;
}

TEST_F(LogEntryTest, NumbersUnitsAndStatusTexts)
{
    struct Case {
        WyxId id;
        int command;
        const char* value;
        bool numeric;
        double number;
        const char* status;
    };
    // Voltages arrive in tenths: 125 stands for 12.5, and 240 is shown as 24V without a decimal.
    // Of "-75 dBm, From 12" only the leading number counts, and the status text puts the partner's
    // name in place of its address. Other identifiers are not scaled, so a modem name "42" stays
    // 42.
    const Case cases[] = {
        {kIdVoltage, kWyxCmdValue, "125", true, 12.5, "12.5V"},
        {kIdInputVoltage, kWyxCmdValue, "240", true, 24.0, "24V"},
        {kIdBackupVoltage, kWyxCmdValue, "118", true, 11.8, "11.8V"},
        {kIdRssi, kWyxCmdValue, "-75 dBm, From 12", true, -75, "-75dBm from Twelve"},
        {kIdModemName, kWyxCmdValue, "42", true, 42, "42"},
        {kIdModemName, kWyxCmdValue, "North hill", false, 0, "North hill"},
        {kIdVoltage, kWyxCmdError, "", false, 0, ""},
        {kIdRssi, kWyxCmdValue, "weak", false, 0, "weak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TMMLogEntry entry;
        entry.WYXID = c.id;
        entry.CommandType = c.command;
        entry.Value = c.value;
        // Set in every case, so that an empty GetOtherModem shows that the method itself decided
        // against naming the partner.
        entry.Partner.Name = "Twelve";
        if (c.numeric) {
            EXPECT_NEAR(entry.GetNumericValue(), c.number, 1e-9);
        } else {
            // Caught by hand because the message is checked too; reaching ADD_FAILURE means that
            // no exception came.
            try {
                entry.GetNumericValue();
                ADD_FAILURE() << "a number";
            } catch (const NotANumberException& e) {
                EXPECT_STREQ(e.what(), "Not a numeric value");
            }
        }
        EXPECT_EQ(entry.GetStatusValueText(), c.status);
        // The partner is named for any link level answer, even for "weak", which holds no number.
        EXPECT_EQ(entry.GetOtherModem(), c.id == kIdRssi && c.command == kWyxCmdValue ? "Twelve" : "");
    }
}

TEST_F(LogEntryTest, FailuresKeysAndStatusRow)
{
    struct Case {
        int command;
        const char* value;
        bool error;
    };
    // An ERROR entry is a failure whatever its value, even "42". An answer is judged by its text,
    // so a timeout or port message that arrives as VALUE counts as a failure too.
    const Case cases[] = {
        {kWyxCmdError, "", true},          {kWyxCmdError, "42", true},
        {kWyxCmdValue, "TimeOut", true},   {kWyxCmdValue, "No Response Received", true},
        {kWyxCmdValue, "COM1 port is already open", true}, {kWyxCmdValue, "Cannot open port COM9", true},
        {kWyxCmdValue, "42", false},       {kWyxCmdGetVal, "", false},
    };
    for (const Case& c : cases) {
        TMMLogEntry entry;
        entry.CommandType = c.command;
        entry.Value = c.value;
        EXPECT_EQ(entry.IsError(), c.error) << c.value;
    }

    TMMLogEntry link;
    link.Target = M1();
    link.WYXID = kIdRssi;
    link.LinkAddress = "12";
    // Link levels are keyed by the link address instead of the identifier, so that two links of
    // one modem do not share a key. Other values append the identifier to the modem's ID, here
    // 1.33.
    EXPECT_EQ(link.GetKey(), "TYPE0-M1linkaddr12");
    TMMLogEntry voltage;
    voltage.Target = M1();
    voltage.WYXID = kIdVoltage;
    EXPECT_EQ(voltage.GetKey(), "TYPE0-M11.33");

    voltage.Value = "125";
    voltage.Time = EncodeDateTime(2026, 3, 14, 23, 0, 0, 0);
    // The fifth row is the age of the value: from 23:00:00 to 01:02:03.400 on the next day is
    // 02:02:03, with the milliseconds dropped. Whole days are dropped as well, so 25 hours and one
    // second read 01:00:01.
    EXPECT_EQ(voltage.GetStatusRowText(EncodeDateTime(2026, 3, 15, 1, 2, 3, 400)),
              "North\r\nM1\r\n1.33\r\nSupply Voltage\r\n02:02:03\r\n12.5V");
    // The age starts again after a day.
    EXPECT_EQ(GetTextField(voltage.GetStatusRowText(EncodeDateTime(2026, 3, 16, 0, 0, 1, 0)), '\n', 4), "01:00:01\r");
}

TEST(LogFileNames, PrefixKindWordAndDay)
{
    // A one-digit month and day must be padded to 20260105, and the last millisecond must not push
    // the name to the next day.
    const TDateTime day = EncodeDateTime(2026, 1, 5, 23, 59, 59, 999);
    struct Case {
        const char* dir;
        const char* prefix;
        int kind;
        const char* name;
    };
    // The directory is put in front as it stands, without a separator, so "logs" runs into the
    // prefix. An unknown kind such as 7 is named like the main log. In the last case the day goes
    // in front of the dot that the prefix brings along, and no further ending is added.
    const Case cases[] = {
        {"/var/log/wyx/", "zorvawyx", lkMain, "/var/log/wyx/zorvawyx_Main_20260105.log"},
        {"/var/log/wyx/", "alarms", lkAlarm, "/var/log/wyx/alarms_alr_20260105.log"},
        {"", "triggers", lkTrigger, "triggers_tri_20260105.log"},
        {"logs/", "actions", lkAction, "logs/actions_act_20260105.log"},
        {"logs/", "zorvawyx", 7, "logs/zorvawyx_Main_20260105.log"},
        {"logs", "site.log", lkMain, "logssite20260105.log_Main_"},
    };
    for (const Case& c : cases) {
        TMMonitoringSettings settings;
        settings.LogDir = c.dir;
        (c.kind == lkAlarm ? settings.AlarmPrefix : c.kind == lkTrigger ? settings.TriggerPrefix
                                                 : c.kind == lkAction  ? settings.ActionPrefix
                                                                       : settings.CommPrefix) = c.prefix;
        EXPECT_EQ(settings.GetLogFileName(c.kind, day), c.name);
    }
    // The defaults.
    TMMonitoringSettings defaults;
    // With nothing set the directory is empty and the alarm prefix is "alarms".
    EXPECT_EQ(defaults.GetLogFileName(lkAlarm, day), "alarms_alr_20260105.log");
}

}  // namespace
}  // namespace wyx
