// Decoding of the version-1.0 system file.

#include "files/WQSFileLoader.h"

#include <filesystem>
#include <system_error>

#include "files/SystemFileFormat.h"
#include "foundation/StreamString.h"

namespace wyx {

namespace {

uint32_t WordLE(const std::string& bytes, size_t offset)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 3])) << 24;
}

}  // namespace

TMWQSFileLoader::TMWQSFileLoader() : Key(SystemFileFormat::kKey) {}

void TMWQSFileLoader::Reset()
{
    Header.fill(0);
    Text.clear();
    Valid = false;
}

void TMWQSFileLoader::LoadFromFile(const std::string& fileName)
{
    Reset();
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (!ec && size > kMaxFileSize)
        return;
    TStreamString stream;
    stream.LoadFromFile(fileName);
    LoadFromBytes(stream.GetText());
}

void TMWQSFileLoader::LoadFromBytes(const std::string& bytes)
{
    Reset();
    const uint64_t size = bytes.size();
    const uint64_t frame = kHeaderSize + kTrailerSize;
    if (size <= frame || size > kMaxFileSize || Key.empty())
        return;
    for (size_t i = 0; i < Header.size(); ++i)
        Header[i] = WordLE(bytes, 4 * i);
    // N is checked against the size before anything is read or allocated: 2N + 50 must be the
    // size exactly, computed in 64 bits so that no N from the file can wrap it.
    const uint64_t n = Header[2];
    if (n > (size - frame) / 2 || 2 * n + frame != size)
        return;

    std::string text(n, '\0');
    for (uint64_t i = 0; i < n; ++i) {
        const size_t pair = kHeaderSize + 2 * i;
        text[i] = static_cast<char>(bytes[pair] ^ bytes[pair + 1] ^ Key[i % Key.size()]);
    }
    if (CheckHeader) {
        const size_t skip = ExpectedHeader.size() + 2;
        if (text.compare(0, ExpectedHeader.size(), ExpectedHeader) != 0 || text.size() < skip)
            return;
        text.erase(0, skip);
    }
    Text = std::move(text);
    Valid = true;
}

}  // namespace wyx
