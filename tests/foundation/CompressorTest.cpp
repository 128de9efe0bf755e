// zlib compression across chunk boundaries, damaged streams, handlers and the abort flag.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Compressor.h"
#include "foundation/StreamString.h"

using namespace wyx;

namespace {

// Runs data through TCompressor in both directions and checks the bytes, the result code and what
// the handlers receive. The inputs are mostly fixed-seed random bytes, which hardly shrink, and
// repetitive text, which shrinks well, so a failure repeats from run to run. Some tests reuse one
// object after a failed or aborted run, because that run must not affect the next. On failure the
// string forms return an empty string and the in-place forms leave an empty stream.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string TextBytes(size_t n)
{
    std::string s;
    // Adds whole lines until n is reached, then cuts to exactly n, so the last line may be
    // partial. The first line is 22 characters long, so the second carries the address 22.
    while (s.size() < n)
        s += "<modem address=\"" + std::to_string(s.size() % 977) + "\"/>\r\n";
    s.resize(n);
    return s;
}

}  // namespace

TEST(Compressor, RoundTripAcrossChunkBoundaries)
{
    // Three lengths sit at and just below 8192. The 300000 equal bytes pack very small, so
    // unpacking has to produce far more output than it reads.
    const std::vector<std::string> inputs = {
        std::string(),          std::string(1, '\0'),    TextBytes(8190),
        TextBytes(8191),        TextBytes(8192),         TextBytes(20000),
        RandomBytes(8191, 1),   RandomBytes(40000, 2),   std::string(300000, 'x'),
    };
    for (const auto& in : inputs) {
        TCompressor c;
        const std::string packed = c.CompressString(in);
        ASSERT_EQ(c.Result, 0) << in.size();
        ASSERT_FALSE(packed.empty()) << in.size();  // even the empty text is a whole zlib stream
        // 0x78 is the zlib header byte for deflate with a 32 KB window; the check above makes
        // reading packed[0] valid.
        EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);
        const std::string back = c.DecompressString(packed);
        EXPECT_EQ(c.Result, 0) << in.size();
        EXPECT_EQ(back, in) << in.size();

        // The in-place forms give the same bytes back.
        TStreamString s;
        s.AppendText(in);
        ASSERT_EQ(c.CompressStreamString(s), 0);
        ASSERT_EQ(c.DecompressStreamString(s), 0);
        EXPECT_EQ(s.GetText(), in) << in.size();
    }
}

TEST(Compressor, DamagedStreamsFailWithTheirCode)
{
    TCompressor good;
    const std::string packed = good.CompressString(TextBytes(30000));
    std::string flipped = packed;
    // XOR with a nonzero mask guarantees that the byte really changes.
    flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
    std::string badTrailer = packed;
    // A zlib stream ends with a four-byte Adler-32, so this leaves the compressed data intact and
    // only the checksum wrong.
    badTrailer.back() = static_cast<char>(badTrailer.back() ^ 1);

    struct Case {
        const char* name;
        std::string data;
        // The flipped byte may show up as a bad code or only as a checksum mismatch, so its exact
        // code is left open. 1 can serve as the marker because real failures are negative.
        int32_t expected;  // 1 = any negative code
    };
    // Cutting five bytes removes the checksum and the last byte of compressed data. The plain text
    // fails at its header: 'T' is 0x54, and its low four bits are 4, not the 8 that means deflate.
    const Case cases[] = {
        {"empty input", "", -5},
        {"truncated", packed.substr(0, packed.size() - 5), -5},
        {"header only", packed.substr(0, 2), -5},
        {"not zlib", "This is plain text, not a zlib stream.", -3},
        {"wrong checksum", badTrailer, -3},
        {"flipped middle byte", flipped, 1},
    };
    for (const auto& c : cases) {
        TCompressor comp;
        std::vector<std::pair<std::string, int32_t>> messages;
        comp.OnMessage = [&](const std::string& t, int32_t code) { messages.emplace_back(t, code); };
        EXPECT_EQ(comp.DecompressString(c.data), "") << c.name;
        if (c.expected == 1)
            EXPECT_LT(comp.Result, 0) << c.name;
        else
            EXPECT_EQ(comp.Result, c.expected) << c.name;
        // A failure is reported exactly once. This must stop the test on a mismatch, since
        // messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].second, comp.Result);
        EXPECT_EQ(messages[0].first, TCompressor::ResultText(comp.Result));

        // In place: the caller's stream is left empty.
        TMemoryStream stream(c.data);
        EXPECT_LT(comp.DecompressStream(stream), 0) << c.name;
        EXPECT_EQ(stream.Size(), 0) << c.name;
    }
}

TEST(Compressor, ResultTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Ok!"}, {1, "Ok!"}, {2, "Preset dictionary is needed!"}, {-1, "Num error!"},
        {-2, "Stream error!"}, {-3, "Data error!"}, {-4, "Memory error!"}, {-5, "Buffer error!"},
        {-6, "Version error!"}, {-7, "User abort!"}, {42, "Unkown..."},
    };
    for (const auto& [code, text] : cases) {
        TCompressor c;
        std::string got;
        // 99 is not in the table, so a handler that is never called can't pass by chance.
        int32_t gotCode = 99;
        c.OnMessage = [&](const std::string& t, int32_t k) { got = t; gotCode = k; };
        int32_t inout = code;
        c.ReportResult(inout);
        EXPECT_EQ(got, text) << code;
        // The code is changed in place: 1, zlib's end of stream, becomes 0, and the others stay as
        // they are, even the unknown 42. The handler gets the changed value.
        EXPECT_EQ(inout, code == 1 ? 0 : code);
        EXPECT_EQ(gotCode, inout);
    }
}

TEST(Compressor, ProgressEndsAtHundredAndAbortStops)
{
    TCompressor c;
    std::vector<float> progress;
    c.OnProgress = [&](float p) { progress.push_back(p); };
    c.CompressString(RandomBytes(50000, 3));
    // Two reports are the least that give the loop below a pair to compare.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress.back(), 100.0f);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);

    progress.clear();
    c.CompressString("");
    ASSERT_FALSE(progress.empty());
    // With no input there is no fraction to work out; a 0/0 would give NaN and fail here.
    for (float p : progress)
        EXPECT_FLOAT_EQ(p, 100.0f);

    TCompressor a;
    std::string message;
    // The flag is raised from inside the running operation, at its first progress report.
    a.OnProgress = [&](float) { a.Abort = true; };
    a.OnMessage = [&](const std::string& t, int32_t) { message = t; };
    EXPECT_EQ(a.CompressString(RandomBytes(50000, 4)), "");
    EXPECT_EQ(a.Result, TCompressor::kUserAbort);
    EXPECT_EQ(message, "User abort!");
    // The flag is cleared when the next operation starts.
    a.OnProgress = nullptr;
    // The progress handler had to go first, or it would raise the flag again during this run.
    EXPECT_FALSE(a.CompressString("again").empty());
    EXPECT_EQ(a.Result, 0);
}

TEST(Compressor, OutputLimitStopsAnInflationBomb)
{
    TCompressor c;
    // Deflate shrinks at most about 1032 to 1, so 4 MiB of zeros needs roughly 4 KB, well under
    // the bound.
    const std::string bomb = c.CompressString(std::string(4 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 10000u);
    c.MaxOutputSize = 1024 * 1024;
    EXPECT_EQ(c.DecompressString(bomb), "");
    EXPECT_EQ(c.Result, -4);
    // The limit is inclusive: output of exactly this size still passes.
    c.MaxOutputSize = 4 * 1024 * 1024;
    EXPECT_EQ(c.DecompressString(bomb).size(), 4u * 1024 * 1024);
    EXPECT_EQ(c.Result, 0);
}

TEST(Compressor, BadLevelIsRefusedNotRun)
{
    TCompressor c;
    c.Level = 42;
    TMemoryStream s(std::string("data"));
    // zlib levels run from -1 to 9, so 42 gives a stream error. The four input bytes are gone
    // afterwards, so a caller who needs them must keep a copy.
    EXPECT_EQ(c.CompressStream(s), -2);
    EXPECT_EQ(s.Size(), 0);
}
