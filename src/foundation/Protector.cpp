// Protected-file container: writing and checked reading.

#include "foundation/Protector.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "foundation/Compressor.h"
#include "foundation/Crc16.h"
#include "foundation/StreamString.h"
#include "platform/Exception.h"

namespace wyx {

namespace {

// Turns a text into a keyed container with a checksum, and back again. Saving joins the optional
// tag line and the text, compresses them on request, mixes the result with Key and random bytes,
// and ends with a CRC over all that precedes it. Loading tests size and CRC first, then undoes
// those steps in reverse order. Key and the tag flags must be set beforehand, but whether to
// decompress is read from the header, not from Compress. Header, Data and Loaded are reset at the
// start of each run.
const char kInvalidSize[] = "Invalid file size!";
const char kNoKey[] = "No key for the protected file.";

uint16_t ContainerCrc(const std::string& bytes, size_t count)
{
    return CalcCRC16(bytes.data(), static_cast<uint32_t>(count), kProtectorCrcInitial, 0x1021, 1,
                     1, kProtectorCrcFinalXor);
}

// Stores the lowest byte first whatever the host's byte order: 705 (0x2C1) becomes C1 02 00 00.
void PutWordLE(std::string& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
}

uint32_t GetWordLE(const std::string& in, size_t offset)
{
    uint32_t w = 0;
    // Without the cast to uint8_t, a byte of 0x80 or more could sign-extend and overwrite the
    // higher bits.
    for (int i = 3; i >= 0; --i)
        w = (w << 8) | static_cast<uint8_t>(in[offset + static_cast<size_t>(i)]);
    return w;
}

}  // namespace

void TProtector::Reset()
{
    Header.fill(0);
    Data.clear();
    Loaded = 0;
}

void TProtector::SaveToFile(const std::string& path, const std::string& text)
{
    Reset();
    if (Key.empty())
        throw Exception(kNoKey);

    // The tag line joins the payload before compression, so loading can split it off only after
    // decompressing.
    std::string payload = UseTag == 1 ? Tag + "\r\n" + text : text;
    if (Compress == 1) {
        TCompressor compressor;
        payload = compressor.CompressString(payload);
        if (compressor.Result != 0)
            throw Exception("Compression failed.");
    }
    const size_t n = payload.size();
    // Each payload byte takes two file bytes; the 64-bit sum keeps the doubling from wrapping.
    if (2 * static_cast<uint64_t>(n) + kProtectorMinFileSize > kProtectorMaxFileSize)
        throw Exception("The data is too large for a protected file.");

    Header[0] = kProtectorMagic;
    Header[1] = kProtectorFormatVersion;
    Header[kProtectorWordPayloadSize] = static_cast<uint32_t>(n);
    Header[kProtectorWordCompressed] = Compress == 1 ? 1 : 0;
    Header[kProtectorWordTagLength] = static_cast<uint32_t>(Tag.size());

    std::string bytes;
    bytes.reserve(kProtectorMinFileSize + 2 * n);
    for (uint32_t w : Header)
        PutWordLE(bytes, w);
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> byte(0, 255);
    // Each payload byte becomes a random byte r followed by payload ^ key ^ r, with the key
    // repeating. Payload 0x41 with key byte 0x10 and r 0xFF is stored as FF AE; on loading, 10 ^
    // FF ^ AE gives 41 again.
    for (size_t i = 0; i < n; ++i) {
        const auto r = static_cast<uint8_t>(byte(random));
        const auto k = static_cast<uint8_t>(Key[i % Key.size()]);
        bytes.push_back(static_cast<char>(r));
        bytes.push_back(static_cast<char>(static_cast<uint8_t>(payload[i]) ^ k ^ r));
    }
    const uint16_t crc = ContainerCrc(bytes, bytes.size());
    // High byte first, unlike the header words: 0x1234 is stored as 12 34.
    bytes.push_back(static_cast<char>(crc >> 8));
    bytes.push_back(static_cast<char>(crc & 0xFF));

    TStreamString stream;
    stream.AppendText(bytes);
    stream.SaveToFile(path);
}

void TProtector::LoadFromFile(const std::string& path)
{
    try {
        Reset();
        if (Key.empty())
            throw Exception(kNoKey);
        // The file is read whole: refuse one that no writer could have made before reading it.
        std::error_code ec;
        const uintmax_t fileSize = std::filesystem::file_size(path, ec);
        // A failed size query is passed over here, leaving the read below to deal with the file.
        if (!ec && fileSize > kProtectorMaxFileSize)
            throw Exception(kInvalidSize);
        TStreamString stream;
        stream.LoadFromFile(path);
        LoadFromBytes(stream.Stream.Bytes());
    } catch (const Exception& e) {
        Data.clear();
        Loaded = 0;
        throw Exception(std::string("Loading from file failed.\r\n") + e.what());
    }
}

void TProtector::LoadFromBytes(const std::string& bytes)
{
    Reset();
    if (Key.empty())
        throw Exception(kNoKey);
    const uint64_t size = bytes.size();
    if (size <= kProtectorMinFileSize || size > kProtectorMaxFileSize)
        throw Exception(kInvalidSize);

    for (uint32_t i = 0; i < kProtectorHeaderWords; ++i)
        Header[i] = GetWordLE(bytes, 4 * i);
    const uint64_t n = Header[kProtectorWordPayloadSize];
    // A payload size of 10 demands exactly 48 + 20 + 2 = 70 bytes, which also keeps the decoding
    // loop inside the buffer.
    if (2 * n + kProtectorMinFileSize != size)
        throw Exception(kInvalidSize);

    const uint16_t stored = static_cast<uint16_t>(static_cast<uint8_t>(bytes[size - 2]) << 8 |
                                                  static_cast<uint8_t>(bytes[size - 1]));
    if (stored != ContainerCrc(bytes, size - kProtectorCrcSize))
        throw Exception("Invalid CRC!");

    std::string data(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        const auto k = static_cast<uint8_t>(Key[i % Key.size()]);
        const auto r = static_cast<uint8_t>(bytes[kProtectorHeaderSize + 2 * i]);
        const auto p = static_cast<uint8_t>(bytes[kProtectorHeaderSize + 2 * i + 1]);
        data[i] = static_cast<char>(k ^ r ^ p);
    }

    if (Header[kProtectorWordCompressed] == 1) {
        TCompressor compressor;
        compressor.MaxOutputSize = kProtectorMaxInflatedSize;
        data = compressor.DecompressString(data);
        if (compressor.Result != 0 || data.empty())
            throw Exception("Invalid compression data!");
    }
    // Data is filled only here, so a throw from any check above leaves it empty.
    Data = std::move(data);

    if (UseTag != 1) {
        Loaded = 1;
        return;
    }
    TakeTag();
}

// Splits the tag line off Data: learnt from the file, or compared with Tag.
void TProtector::TakeTag()
{
    if (LearnTag == 1) {
        // The length comes from the file, hence the clamp to the data. For "AB\r\nhi" with length
        // 2, Tag becomes "AB" and erasing 2 + 2 characters leaves "hi".
        const size_t t = std::min<uint64_t>(Header[kProtectorWordTagLength], Data.size());
        Tag = Data.substr(0, t);
        Data.erase(0, std::min<uint64_t>(uint64_t{t} + 2, Data.size()));
        Loaded = 1;
        return;
    }
    // Data shorter than Tag compares as different. The prefix is cut off even on a mismatch, so
    // only Loaded tells the two cases apart.
    const bool same = Data.compare(0, Tag.size(), Tag) == 0;
    Data.erase(0, std::min<uint64_t>(uint64_t{Tag.size()} + 2, Data.size()));
    Loaded = same ? 1 : 0;
}

}  // namespace wyx
