// The byte text in a memory stream: positions, NUL bytes and files.

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "foundation/StreamString.h"
#include "platform/Exception.h"
#include "platform/MemoryStream.h"

using namespace wyx;

TEST(StreamString, AppendReadAndPositions)
{
    TStreamString s;
    const std::string bytes("ab\0\xFF", 4);
    s.AppendText(bytes);
    s.Seek(1);
    s.AppendBytes("cd", 2);  // appends at the end whatever the position
    EXPECT_EQ(s.GetSize(), 6);
    EXPECT_EQ(s.Stream.Position(), 6);
    EXPECT_EQ(s.GetText(), bytes + "cd");

    EXPECT_EQ(s.GetByte(2), 0);
    EXPECT_EQ(s.GetByte(3), 0xFF);
    EXPECT_EQ(s.Stream.Position(), 4);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf, 2), "cd");
    // Outside the content: a neutral 0, no read past the end.
    EXPECT_EQ(s.GetByte(6), 0);
    EXPECT_EQ(s.GetByte(-1), 0);

    s.Clear();
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetText(), "");
}

TEST(StreamString, FilesRoundTripAndFailuresThrow)
{
    test::TempFolder dir;
    ASSERT_TRUE(dir.Valid());
    TStreamString out;
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    out.AppendText(bytes);
    out.SaveToFile(dir.File("a.bin"));

    TStreamString in;
    in.AppendText("old content");
    in.LoadFromFile(dir.File("a.bin"));
    EXPECT_EQ(in.GetText(), bytes);

    EXPECT_THROW(in.LoadFromFile(dir.File("missing.bin")), Exception);
    EXPECT_THROW(out.SaveToFile(dir.File("no/such/folder/a.bin")), Exception);
}
