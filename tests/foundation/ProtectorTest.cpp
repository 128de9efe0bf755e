// The protected-file container written to and read from real files: layout, tags, compression
// and every load failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "foundation/Compressor.h"
#include "foundation/Crc16.h"
#include "foundation/Protector.h"
#include "platform/Exception.h"
#include "platform/MemoryStream.h"

using namespace wyx;

namespace {

const char kKey[] = "k3y-Of-Test";

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes));
    return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    ASSERT_TRUE(WriteFileBytesAtomic(path, bytes));
}

// Reads a 32-bit word with the lowest byte first. The cast to uint8_t comes before the widening,
// because a negative char such as FF would otherwise fill the upper bits with ones.
uint32_t WordAt(const std::string& b, size_t offset)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[offset])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[offset + 3])) << 24;
}

// Counterpart of WordAt, lowest byte first. It leaves the container CRC as it was, so a test that
// wants to get past the CRC check has to call Reseal afterwards.
void SetWord(std::string& b, size_t offset, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        b[offset + static_cast<size_t>(i)] = static_cast<char>((w >> (8 * i)) & 0xFF);
}

// Recomputes the container CRC after a deliberate change, so the later checks are reached.
void Reseal(std::string& b)
{
    // The CRC covers the header and the payload, everything except its own two bytes at the end.
    uint16_t crc = CalcCRC16(b.data(), static_cast<uint32_t>(b.size() - 2), kProtectorCrcInitial,
                             0x1021, 1, 1, kProtectorCrcFinalXor);
    // The CRC is stored high byte first, unlike the header words.
    b[b.size() - 2] = static_cast<char>(crc >> 8);
    b[b.size() - 1] = static_cast<char>(crc & 0xFF);
}

// Builds a valid container around raw payload bytes, the way any writer must.
std::string Container(const std::string& payload, uint32_t compressed, const std::string& key)
{
    // Header words that are not set below stay zero, among them the tag length.
    std::string b(kProtectorHeaderSize, '\0');
    SetWord(b, 0, kProtectorMagic);
    SetWord(b, 4, kProtectorFormatVersion);
    SetWord(b, 8, static_cast<uint32_t>(payload.size()));
    SetWord(b, 12, compressed);
    for (size_t i = 0; i < payload.size(); ++i) {
        // Each payload byte takes two bytes in the file: a pad byte, then the data XORed with key
        // and pad. The reader takes the pad from the file, so a fixed pattern serves as well as
        // random values and keeps the test repeatable.
        const char r = static_cast<char>(i * 37);
        b += r;
        b += static_cast<char>(payload[i] ^ key[i % key.size()] ^ r);
    }
    // Makes room for the CRC, because Reseal overwrites the last two bytes and does not append.
    // Three payload bytes thus give 48 + 6 + 2 = 56 bytes.
    b += std::string(2, '\0');
    Reseal(b);
    return b;
}

// Returns the message of the failed load, or an empty string if the load went through. Only
// Exception is caught, so another type would fail the test instead of passing for a load error.
std::string LoadError(TProtector& p, const std::string& path)
{
    try {
        p.LoadFromFile(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Gives each test a new folder, and the assertion in SetUp stops a test whose folder could not be
// made before it touches files.
class ProtectorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Valid()); }
    test::TempFolder dir;
};

}  // namespace

TEST_F(ProtectorTest, WrittenAndReadBackWithAndWithoutCompression)
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<system name=\"North\">\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "  <modem address=\"" + std::to_string(i) + "\"/>\r\n";
    // NUL, 01 and FF make sure that the text is handled as bytes by its length and not as a C
    // string. The length 7 keeps the NUL from cutting the literal.
    text += std::string("\0\x01\xFF end", 7);

    struct Case {
        uint8_t compress;
        uint8_t useTag;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "compress " << int(c.compress) << " tag " << int(c.useTag));
        const std::string path = dir.File("system.wyx");
        TProtector out;
        out.Key = kKey;
        out.Tag = "WYX System File";
        out.UseTag = c.useTag;
        out.Compress = c.compress;
        out.SaveToFile(path, text);
        // The text is passed as an argument and saving does not leave a copy of it in Data.
        EXPECT_TRUE(out.Data.empty());

        const std::string bytes = ReadAll(path);
        const uint32_t n = WordAt(bytes, 8);
        // 48 header bytes, two bytes for each of the n payload bytes and two for the CRC.
        EXPECT_EQ(bytes.size(), 2ull * n + 50);
        // The numbers are written out, so changing a constant in the header cannot silently change
        // the file format along with this test.
        EXPECT_EQ(WordAt(bytes, 0), 705u);
        EXPECT_EQ(WordAt(bytes, 4), 256u);
        EXPECT_EQ(WordAt(bytes, 12), c.compress);
        // The tag length is stored even when UseTag is 0 and the tag itself is not in the payload.
        EXPECT_EQ(WordAt(bytes, 16), out.Tag.size());
        // Uncompressed, the size is exact: the text, plus the tag and its CR LF if used.
        // Compressed, only a bound is checked, because the exact size depends on the compressor,
        // and the repeated modem lines shrink well.
        if (c.compress)
            EXPECT_LT(n, text.size() / 4);
        else
            EXPECT_EQ(n, text.size() + (c.useTag ? out.Tag.size() + 2 : 0));
        // The text does not appear in clear.
        EXPECT_EQ(bytes.find("modem address"), std::string::npos);

        TProtector in;
        in.Key = kKey;
        in.Tag = "WYX System File";
        in.UseTag = c.useTag;
        in.LoadFromFile(path);
        EXPECT_EQ(in.Loaded, 1);
        EXPECT_EQ(in.Data, text);
        // Header word 2 is the word at byte offset 8, the payload size.
        EXPECT_EQ(in.Header[2], n);
    }
}

TEST_F(ProtectorTest, PadBytesDifferButDataIsTheSame)
{
    TProtector p;
    p.Key = "x";  // one-character key
    p.SaveToFile(dir.File("a"), "same text");
    p.SaveToFile(dir.File("b"), "same text");
    // New pad bytes are drawn on each save, so equal text and key still give different files.
    // Comparing two files therefore says nothing about whether their contents are equal.
    EXPECT_NE(ReadAll(dir.File("a")), ReadAll(dir.File("b")));
    for (const char* name : {"a", "b"}) {
        p.LoadFromFile(dir.File(name));
        EXPECT_EQ(p.Loaded, 1);
        EXPECT_EQ(p.Data, "same text");
    }
    // A key longer than the payload: only its first characters are used.
    WriteAll(dir.File("c"), Container("abc", 0, "KEY"));
    p.Key = "KEYwith-a-long-tail";
    p.LoadFromFile(dir.File("c"));
    EXPECT_EQ(p.Data, "abc");
}

TEST_F(ProtectorTest, TagLineComparedOrLearnt)
{
    TProtector w;
    w.Key = kKey;
    w.UseTag = 1;
    w.Tag = "FILE-TAG";
    w.SaveToFile(dir.File("t"), "payload");

    struct Case {
        const char* name;
        uint8_t useTag, learnTag;
        std::string tagBefore;
        uint8_t loaded;
        std::string data, tagAfter;
    };
    // The file holds FILE-TAG, CR LF and payload. With OTHER as tag, 5 + 2 = 7 characters are cut
    // off, "FILE-TA", which leaves the "G" in front. When learning, the old Tag is not compared
    // but overwritten with the one from the file.
    const Case cases[] = {
        {"matching tag", 1, 0, "FILE-TAG", 1, "payload", "FILE-TAG"},
        // A different tag raises nothing; the length of our Tag plus CR LF is removed all the same.
        {"different tag", 1, 0, "OTHER", 0, "G\r\npayload", "OTHER"},
        {"tag learnt", 1, 1, "whatever was here", 1, "payload", "FILE-TAG"},
        {"tag line kept without UseTag", 0, 0, "", 1, "FILE-TAG\r\npayload", ""},
    };
    for (const auto& c : cases) {
        TProtector r;
        r.Key = kKey;
        r.UseTag = c.useTag;
        r.LearnTag = c.learnTag;
        r.Tag = c.tagBefore;
        // A tag that does not match shows only in Loaded, so callers must look at it and cannot
        // rely on an exception.
        EXPECT_EQ(LoadError(r, dir.File("t")), "") << c.name;
        EXPECT_EQ(r.Loaded, c.loaded) << c.name;
        EXPECT_EQ(r.Data, c.data) << c.name;
        EXPECT_EQ(r.Tag, c.tagAfter) << c.name;
    }
}

TEST_F(ProtectorTest, LoadFailures)
{
    TProtector w;
    w.Key = kKey;
    w.SaveToFile(dir.File("v"), "valid payload text");
    const std::string valid = ReadAll(dir.File("v"));
    w.SaveToFile(dir.File("empty"), "");
    w.Compress = 1;
    w.SaveToFile(dir.File("emptyz"), "");

    std::string longer = valid + "x";
    std::string wrongN = valid;
    // Needs no Reseal, because the size is compared before the CRC is calculated.
    SetWord(wrongN, 8, WordAt(valid, 8) + 1);
    std::string hugeN = valid;
    // The size claimed by this header is 2 * 4294967295 + 50 = 8589934640 bytes, which does not
    // fit into 32 bits, against 86 real ones.
    SetWord(hugeN, 8, 0xFFFFFFFFu);
    Reseal(hugeN);
    std::string payloadFlip = valid;
    // Byte 60 lies behind the 48 header bytes, inside the payload. The CRC is left alone, so this
    // change has to be caught by it.
    payloadFlip[60] = static_cast<char>(payloadFlip[60] ^ 0x20);
    std::string crcFlip = valid;
    crcFlip.back() = static_cast<char>(crcFlip.back() ^ 1);
    std::string claimsCompressed = valid;
    SetWord(claimsCompressed, 12, 1);
    // With a right CRC the load gets as far as decompressing, and plain text is no compressed
    // stream.
    Reseal(claimsCompressed);
    TCompressor comp;
    std::string packed = comp.CompressString(std::string(5000, 'z'));
    // The stream loses its end, but Container wraps it with a fitting size and CRC, so only the
    // decompressor can notice.
    packed.resize(packed.size() - 6);

    const std::string failed = "Loading from file failed.\r\n";
    struct Case {
        const char* name;
        std::string bytes;  // written to the file unless "missing"
        std::string error;
    };
    // The messages follow the order of the checks: size, then CRC, then decompression. An empty
    // text can be saved but not loaded: uncompressed it makes a file of exactly 50 bytes, which is
    // refused by size, and compressed it fails when unpacked.
    const Case cases[] = {
        {"zero bytes", "", "Invalid file size!"},
        {"empty text: exactly 50 bytes", ReadAll(dir.File("empty")), "Invalid file size!"},
        {"one byte short", valid.substr(0, valid.size() - 1), "Invalid file size!"},
        {"one byte long", longer, "Invalid file size!"},
        {"payload size changed", wrongN, "Invalid file size!"},
        {"payload size near 2^32", hugeN, "Invalid file size!"},
        {"payload byte changed", payloadFlip, "Invalid CRC!"},
        {"CRC byte changed", crcFlip, "Invalid CRC!"},
        {"marked compressed, is not", claimsCompressed, "Invalid compression data!"},
        {"truncated zlib stream", Container(packed, 1, kKey), "Invalid compression data!"},
        {"compressed empty text", ReadAll(dir.File("emptyz")), "Invalid compression data!"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("bad");
        WriteAll(path, c.bytes);
        TProtector r;
        r.Key = kKey;
        // Old content must not survive a failed load, or a caller that swallows the exception
        // would go on with the data of another file.
        r.Data = "stale";
        EXPECT_EQ(LoadError(r, path), failed + c.error) << c.name;
        EXPECT_EQ(r.Loaded, 0) << c.name;
        EXPECT_EQ(r.Data, "") << c.name;
        // In memory the same checks give the bare reason.
        try {
            r.LoadFromBytes(c.bytes);
            // Reached only if the load did not throw.
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.name;
        }
    }

    TProtector r;
    r.Key = kKey;
    const std::string missing = LoadError(r, dir.File("missing"));
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. The reason behind it comes from the system, so only its presence is checked.
    EXPECT_EQ(missing.rfind(failed, 0), 0u) << missing;
    EXPECT_GT(missing.size(), failed.size());
}

TEST_F(ProtectorTest, EverySingleByteChangeIsCaught)
{
    TProtector w;
    w.Key = kKey;
    w.Compress = 1;
    w.SaveToFile(dir.File("v"), "a short text to protect");
    const std::string valid = ReadAll(dir.File("v"));
    const std::string path = dir.File("changed");
    for (size_t i = 0; i < valid.size(); ++i) {
        std::string bytes = valid;
        // Flips one bit per run. A 16-bit CRC of this kind detects every change confined to a
        // single byte, so the result does not depend on the random pad bytes.
        bytes[i] = static_cast<char>(bytes[i] ^ 0x10);
        WriteAll(path, bytes);
        TProtector r;
        r.Key = kKey;
        const std::string error = LoadError(r, path);
        // Bytes 8 to 11 hold the payload size, which no longer fits the file and is reported
        // first. The compression mark in bytes 12 to 15 comes under the CRC, so a damaged mark is
        // never acted on.
        const bool sizeWord = i >= 8 && i < 12;
        EXPECT_EQ(error, std::string("Loading from file failed.\r\n") +
                             (sizeWord ? "Invalid file size!" : "Invalid CRC!"))
            << "byte " << i;
    }
}

TEST_F(ProtectorTest, UnusualHeadersStillLoad)
{
    // Words 0, 1 and 5 to 11 are not checked; a compression mark other than 1 is left alone.
    std::string bytes = Container("raw bytes", 2, kKey);
    SetWord(bytes, 0, 1);
    SetWord(bytes, 4, 2);
    // Offset 44 is word 11, the last of the header. It is handed to the caller in Header
    // unchanged.
    SetWord(bytes, 44, 0xDEADBEEF);
    // The CRC covers the header too, so without this the changed words would be refused after all.
    Reseal(bytes);
    WriteAll(dir.File("odd"), bytes);
    TProtector r;
    r.Key = kKey;
    r.LoadFromFile(dir.File("odd"));
    EXPECT_EQ(r.Loaded, 1);
    EXPECT_EQ(r.Data, "raw bytes");
    EXPECT_EQ(r.Header[11], 0xDEADBEEFu);
}

TEST_F(ProtectorTest, OversizedFileRefusedBeforeReading)
{
    // The file is created with one byte first, because resize_file can only change a file that
    // exists.
    const std::string path = dir.File("huge");
    { std::ofstream(path, std::ios::binary) << "x"; }
    std::filesystem::resize_file(path, kProtectorMaxFileSize + 2);  // sparse: nothing is written
    TProtector r;
    r.Key = kKey;
    EXPECT_EQ(LoadError(r, path), "Loading from file failed.\r\nInvalid file size!");
}

TEST_F(ProtectorTest, RefusalsOnSaving)
{
    TProtector p;
    const std::string path = dir.File("nokey");
    // Without a key saving stops before the file is created, so nothing half-written is left
    // behind.
    EXPECT_THROW(p.SaveToFile(path, "text"), Exception);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_THROW(p.LoadFromFile(path), Exception);

    // With the key set, the next refusal can only come from the missing folder, which saving does
    // not create.
    p.Key = kKey;
    EXPECT_THROW(p.SaveToFile(dir.File("no/folder/file"), "text"), Exception);
}
