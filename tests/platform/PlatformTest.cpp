// Comma text, integer parsing, date arithmetic and INI files with the platform's semantics.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/Convert.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"

using namespace wyx;

TEST(StringList, CommaTextRoundTrip)
{
    // A blank, a comma or a quote inside an item forces quotes around it, and an inner quote is
    // doubled. A single empty item is written as a quoted empty string because the empty text
    // already stands for a list without items.
    struct Case {
        std::vector<std::string> items;
        std::string text;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\"", ""}, "\"say \"\"hi\"\"\","},
        {{"x,y"}, "\"x,y\""},
        {{""}, "\"\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TStringList l(c.items);
        EXPECT_EQ(l.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(back.Items(), c.items) << c.text;
    }
}

TEST(StringList, CommaTextSplitsAtBlanksAndKeepsTrailingEmpty)
{
    TStringList l;
    // The leading blank makes no item, the blank between the words splits like a comma, and the
    // comma at the end opens a fourth, empty item.
    l.SetCommaText(" one two,three,");
    EXPECT_EQ(l.Items(), (std::vector<std::string>{"one", "two", "three", ""}));
}

TEST(StringList, TextAndValues)
{
    TStringList l;
    // CR LF, a lone LF and a lone CR each end a line, and the last CR adds no empty fourth line.
    l.SetText("a=1\r\nB=2\nc\r");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Value("b"), "2");
    l.SetValue("a", "9");
    // Setting an empty value removes the whole line "B=2", which moves "c" from index 2 to index 1
    // for the check below.
    l.SetValue("B", "");
    EXPECT_EQ(l.Text(), "a=9\r\nc\r\n");
    EXPECT_EQ(l.IndexOf("C"), 1);
}

TEST(Convert, Integers)
{
    // Both "$" and "0x" introduce hex digits, and a prefix without digits fails. A blank is
    // accepted in front but not behind, and 2147483648 fails because it is one above the largest
    // int32_t.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"0", true, 0},        {"-12", true, -12},   {" 42", true, 42},         {"$1F", true, 31},
        {"0x10", true, 16},    {"2147483647", true, 2147483647},                {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"", false, 0},    {"12a", false, 0},         {"0x", false, 0},
        {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToInt("x"), EConvertError);
    // The second argument is the least number of digits, so AB is filled up with zeros to 00AB.
    EXPECT_EQ(IntToHex(0xAB, 4), "00AB");
}

TEST(Convert, FloatsUseAPoint)
{
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    // A comma is no decimal separator here, so the text fails to convert and the default of -1
    // comes back.
    EXPECT_DOUBLE_EQ(StrToFloatDef("1,5", -1), -1);
    EXPECT_EQ(FloatToStr(0.25), "0.25");
}

TEST(DateTime, EncodeDecode)
{
    // Dates count days from 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    // A leap day in its last millisecond: decoding must round the fraction of the day to whole
    // milliseconds, as cutting it off could give 998 and rounding too coarsely could carry into 1
    // March.
    TDateTime dt = EncodeDateTime(2024, 2, 29, 23, 59, 58, 999);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s, ms}), (std::vector<int>{2024, 2, 29, 23, 59, 58, 999}));
    // An impossible date gives 0, which is also the value of day zero itself.
    EXPECT_EQ(EncodeDate(2023, 2, 29), 0.0);
    // The count starts with Sunday as 1, which makes Thursday 5.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 17)), 5);  // a Thursday
}

TEST(IniFile, ReadWriteAndUpdate)
{
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    auto dir = std::filesystem::temp_directory_path() / ("wyx_ini_" + std::to_string(::getpid()));
    std::string path = (dir / "sub" / "s.ini").string();
    {
        // Neither the folder nor its "sub" exists yet, so UpdateFile has to create the path. The
        // block ends this object before the file is opened again, so the values below come from
        // the disk.
        TIniFile ini(path);
        ini.WriteString("Server", "Port", "55555");
        ini.WriteBool("Server", "Keep", true);
        ini.WriteString("COM1", "Device", "/dev/pts/3");
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile again(path);
    EXPECT_EQ(again.ReadInteger("server", "port", 0), 55555);
    EXPECT_TRUE(again.ReadBool("Server", "KEEP", false));
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"Server", "COM1"}));
    EXPECT_EQ(again.ReadString("COM1", "Missing", "def"), "def");
    std::filesystem::remove_all(dir);
}

TEST(IniFile, SectionsFoundWithoutCaseAfterErasingAndReloading)
{
    TIniFile ini;
    // "[a]" is the same section as "[A]": it is listed once, in its first spelling and place, and
    // k=3 does not replace k=1.
    ini.SetText("[A]\r\nk=1\r\n[b]\r\nk=2\r\n[a]\r\nk=3\r\n[C]\r\nk=4\r\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "b", "C"}));
    EXPECT_EQ(ini.ReadInteger("a", "K", 0), 1);  // one section, the first key wins
    // Erasing the middle section moves those behind it, and C must still be found at its new
    // place.
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ini.ReadInteger("c", "k", 0), 4);
    ini.WriteString("d", "k", "5");
    // Deleting the only key leaves section A in the list, now empty.
    ini.DeleteKey("A", "k");
    EXPECT_FALSE(ini.ValueExists("a", "k"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "C", "d"}));
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("C"));
    // After Clear the section must be made anew; a position remembered from before would point at
    // nothing.
    ini.WriteString("C", "k", "6");
    EXPECT_EQ(ini.ReadInteger("c", "k", 0), 6);
}

// A person's comment lines stay with the key or section header below them when the file is
// written back, whatever the program changed; those of a deleted key or section go with it.
TEST(IniFile, CommentLinesStayWithTheLineBelowThem)
{
    TIniFile ini;
    ini.SetText("; settings of the bench\r\n[Settings]\r\n# the port the clients use\r\nPort=1\r\n"
                "Timeout=3000\r\n\r\n; the old modem\r\n[COM2]\r\n; gone\r\nBPS=9600\r\n; end of file\r\n");
    ini.WriteString("Settings", "Port", "2");
    // The new key goes right below Timeout, ahead of the blank line, because that line belongs to
    // the header of COM2.
    ini.WriteString("Settings", "Added", "x");
    // "; gone" stands above BPS and leaves with it, while "; end of file" has no line below it and
    // therefore outlives both the key and its section.
    ini.DeleteKey("COM2", "BPS");
    EXPECT_EQ(ini.Text(), "; settings of the bench\r\n[Settings]\r\n# the port the clients use\r\nPort=2\r\n"
                          "Timeout=3000\r\nAdded=x\r\n\r\n; the old modem\r\n[COM2]\r\n; end of file\r\n");
    ini.EraseSection("COM2");
    EXPECT_EQ(ini.Text(), "; settings of the bench\r\n[Settings]\r\n# the port the clients use\r\nPort=2\r\n"
                          "Timeout=3000\r\nAdded=x\r\n; end of file\r\n");
    TIniFile again;
    again.SetText(ini.Text());
    EXPECT_EQ(again.Text(), ini.Text());
}

TEST(IniFile, DateTimeInItsOneWrittenForm)
{
    TIniFile ini;
    // The time may be left out or stop at minutes, seconds or milliseconds, and blanks around the
    // value are ignored.
    ini.SetText("[S]\r\nfull=2024-03-07 09:05:04.007\r\nseconds=2024-03-07 09:05:04\r\n"
                "minutes=2024-03-07 09:05\r\nday= 2024-02-29 \r\nlocal=07.03.2024 09:05:04\r\n"
                "badday=2023-02-29\r\nbadtime=2024-03-07 24:00\r\ntail=2024-03-07 09:05:04x\r\n"
                "number=45358.5\r\n");
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "full", -1), EncodeDateTime(2024, 3, 7, 9, 5, 4, 7));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "seconds", -1), EncodeDateTime(2024, 3, 7, 9, 5, 4, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "minutes", -1), EncodeDateTime(2024, 3, 7, 9, 5, 0, 0));
    EXPECT_DOUBLE_EQ(ini.ReadDateTime("S", "day", -1), EncodeDate(2024, 2, 29));
    // Each of these falls back to the default: another date order, 29 February in a common year,
    // hour 24, a character after the seconds, a bare number and an absent key.
    for (const char* key : {"local", "badday", "badtime", "tail", "number", "missing"})
        EXPECT_EQ(ini.ReadDateTime("S", key, -1), -1) << key;
}

TEST(MemoryStream, ReadWriteSeek)
{
    TMemoryStream m;
    // The length is given because the constructor would otherwise stop at the zero byte and store
    // two bytes.
    m.Write(std::string("ab\0cd", 5));
    EXPECT_EQ(m.Size(), 5);
    m.SetPosition(1);
    // Ten bytes are asked for but only four lie between position 1 and the end, so the read comes
    // back short without failing.
    EXPECT_EQ(m.ReadString(10), std::string("b\0cd", 4));
    // Two back from the end of 5 is position 3, so XYZ overwrites "cd" and lengthens the stream to
    // 6 bytes.
    m.Seek(-2, TMemoryStream::Origin::End);
    m.Write("XYZ");
    EXPECT_EQ(m.Bytes(), std::string("ab\0XYZ", 6));
}
