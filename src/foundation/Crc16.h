#pragma once
// The one CRC-16 of the system (polynomial 0x1021) and 32-bit bit reversal.

#include <cstddef>
#include <cstdint>

namespace wyx {

// Bit i moves to bit 31 - i. (ReverseBits32(b) >> 24) reflects a byte, (>> 16) a 16-bit word.
uint32_t ReverseBits32(uint32_t value);

// CRC-16 with polynomial 0x1021 over count bytes. The register starts at initial (never
// reflected); a flag counts only when it equals 1. The polynomial argument is accepted and
// ignored: the computation is always 0x1021. With initial 0xFFFF, both reflections and
// finalXor 0 this is CRC-16/MCRF4XX.
uint16_t CalcCRC16(const void* data, uint32_t count, uint16_t initial, uint16_t polynomial,
                   uint8_t reflectOutput, uint8_t reflectInput, uint16_t finalXor);

// Parameters of the WYX packet's CRC.
constexpr uint16_t kWyxCrcInitial = 0xFFFF;
constexpr uint16_t kWyxCrcPolynomial = 0x1021;

// The WYX packet's CRC: CalcCRC16 with the parameters above, both reflections and no final XOR.
uint16_t WyxPacketCrc(const void* data, size_t count);

}  // namespace wyx
