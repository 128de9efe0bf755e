// deps: wyx_foundation wyx_platform
// Reads arbitrary bytes as a protected-file container: once as they are (size and CRC checks),
// once with the CRC made valid so the payload, decompression and tag line are reached.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Crc16.h"
#include "foundation/Protector.h"
#include "platform/Exception.h"

namespace {

void Load(const std::string& bytes, uint8_t flags)
{
    wyx::TProtector p;
    p.Key = "fuzz-key";
    p.Tag = "TAG";
    p.UseTag = flags & 1;
    p.LearnTag = (flags >> 1) & 1;
    try {
        p.LoadFromBytes(bytes);
    } catch (const wyx::Exception&) {
        return;
    }
    if (p.Loaded != 1 && p.UseTag != 1)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const uint8_t flags = size > 20 ? data[20] : 0;  // a header word nobody checks
    Load(bytes, flags);
    if (bytes.size() > wyx::kProtectorMinFileSize) {
        const uint16_t crc = wyx::CalcCRC16(bytes.data(), static_cast<uint32_t>(bytes.size() - 2),
                                            wyx::kProtectorCrcInitial, 0x1021, 1, 1,
                                            wyx::kProtectorCrcFinalXor);
        bytes[bytes.size() - 2] = static_cast<char>(crc >> 8);
        bytes[bytes.size() - 1] = static_cast<char>(crc & 0xFF);
        Load(bytes, flags);
    }
    return 0;
}
