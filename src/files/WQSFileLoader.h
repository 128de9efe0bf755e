#pragma once
// The version-1.0 system file (".wqs"): a 48-byte header, the text as byte pairs scrambled with
// the system-file key, two trailing bytes.

#include <array>
#include <cstdint>
#include <string>

namespace wyx {

class TMWQSFileLoader {
public:
    static constexpr uint32_t kHeaderSize = 48;
    static constexpr uint32_t kTrailerSize = 2;
    // Largest file read: anything larger is refused before it is read.
    static constexpr uint64_t kMaxFileSize = 256ull * 1024 * 1024;

    // Key := the system-file key; texts empty; flags off; header zeroed.
    TMWQSFileLoader();

    // Header zeroed, text emptied, not valid.
    void Reset();
    // Decodes the file; the result is Text and Valid. A file of the wrong size or header only
    // leaves Valid off; a file that cannot be opened raises the platform's file stream error.
    void LoadFromFile(const std::string& fileName);
    // The same on the file's bytes already in memory.
    void LoadFromBytes(const std::string& bytes);

    std::array<uint32_t, kHeaderSize / 4> Header{};
    std::string Key;
    std::string Text;
    std::string ExpectedHeader;
    bool Valid = false;
    bool CheckHeader = false;
};

}  // namespace wyx
