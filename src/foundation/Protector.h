#pragma once
// Protected-file container: header, scrambled payload, CRC-16, optional compression and tag line.

#include <array>
#include <cstdint>
#include <string>

#include "foundation/ProtectorFormat.h"

namespace wyx {

// The caller sets Key (and Tag, UseTag, LearnTag, Compress as its file kind needs), then calls
// SaveToFile or LoadFromFile; after loading it tests Loaded before it uses Data.
// A flag counts as set only when it equals 1.
class TProtector {
public:
    // Header zeroed, Data emptied, Loaded 0; Key, Tag and the other flags unchanged.
    void Reset();
    // Writes text as a container file, created or replaced as a whole. Throws Exception when
    // Key is empty, the compression fails or the file cannot be written; nothing is written then.
    void SaveToFile(const std::string& path, const std::string& text);
    // Reads a container file into Header, Data, Loaded and, when learning, Tag. A file that
    // cannot be read or is damaged throws Exception "Loading from file failed.\r\n" + the reason
    // ("Invalid file size!", "Invalid CRC!", "Invalid compression data!"). A different tag
    // throws nothing: Loaded stays 0.
    void LoadFromFile(const std::string& path);
    // The checks and decoding of LoadFromFile on a file's bytes already in memory; throws
    // Exception with the bare reason.
    void LoadFromBytes(const std::string& bytes);

    std::array<uint32_t, kProtectorHeaderWords> Header{};
    std::string Key;
    std::string Data;
    std::string Tag;
    uint8_t Loaded = 0;
    uint8_t UseTag = 0;
    uint8_t LearnTag = 0;
    uint8_t Compress = 0;

private:
    void TakeTag();
};

}  // namespace wyx
