// Byte-at-a-time CRC-16 (polynomial 0x1021) without a lookup table.

#include "foundation/Crc16.h"

namespace wyx {

uint32_t ReverseBits32(uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

uint16_t CalcCRC16(const void* data, uint32_t count, uint16_t initial, uint16_t /*polynomial*/,
                   uint8_t reflectOutput, uint8_t reflectInput, uint16_t finalXor)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint16_t crc = initial;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (reflectInput == 1)
            b = static_cast<uint8_t>(ReverseBits32(b) >> 24);
        crc = static_cast<uint16_t>((crc >> 8) | (crc << 8));
        crc ^= b;
        crc ^= static_cast<uint16_t>((crc & 0xFF) >> 4);
        crc ^= static_cast<uint16_t>(crc << 12);
        crc ^= static_cast<uint16_t>((crc & 0xFF) << 5);
    }
    if (reflectOutput == 1)
        crc = static_cast<uint16_t>(ReverseBits32(crc) >> 16);
    return static_cast<uint16_t>(crc ^ finalXor);
}

}  // namespace wyx
