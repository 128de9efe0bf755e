#pragma once
// Constants of the protected-file container format, shared by every program that reads or
// writes such files. Changing any of them makes existing files unreadable.

#include <cstdint>

namespace wyx {

constexpr uint32_t kProtectorHeaderWords = 12;
constexpr uint32_t kProtectorHeaderSize = kProtectorHeaderWords * 4;  // 48 bytes
constexpr uint32_t kProtectorCrcSize = 2;
// The smallest file: a header, no payload and the CRC. A loadable file is longer than this.
constexpr uint32_t kProtectorMinFileSize = kProtectorHeaderSize + kProtectorCrcSize;  // 50

// Header words 0 and 1 (written, never checked on reading).
constexpr uint32_t kProtectorMagic = 705;
constexpr uint32_t kProtectorFormatVersion = 256;
// Header word indexes.
constexpr int kProtectorWordPayloadSize = 2;
constexpr int kProtectorWordCompressed = 3;
constexpr int kProtectorWordTagLength = 4;

// CRC-16 (polynomial 0x1021, input and output reflected) with the container's own start value
// and final XOR, so that a packet CRC routine run over a file does not accidentally match.
constexpr uint16_t kProtectorCrcInitial = 0x3A5C;
constexpr uint16_t kProtectorCrcFinalXor = 0xC5A3;

// Largest container file we read: files are loaded whole, so anything larger is refused before
// it is read. Payloads are at most half of it.
constexpr uint64_t kProtectorMaxFileSize = 256ull * 1024 * 1024;
// Largest payload after decompression; a stream that inflates beyond it is refused as damaged.
constexpr int64_t kProtectorMaxInflatedSize = 1024ll * 1024 * 1024;

}  // namespace wyx
