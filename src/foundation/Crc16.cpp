// Table-driven CRC-16 (polynomial 0x1021), most-significant-bit first or reflected.
//
// With reflected input the register is kept reflected as well, which turns the computation into
// the least-significant-bit-first form with the reflected polynomial 0x8408; that form reads eight
// bytes per step from eight tables. The register is reflected back at the end when the caller did
// not ask for a reflected result.

#include "foundation/Crc16.h"

#include <array>
#include <cstring>

namespace wyx {

namespace {

constexpr uint16_t kPolynomial = 0x1021;
constexpr uint16_t kReflectedPolynomial = 0x8408;

using Table = std::array<uint16_t, 256>;

constexpr Table MakeForwardTable()
{
    Table t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1);
        t[i] = crc;
    }
    return t;
}

// Slice k advances a byte that has k more bytes after it within the eight-byte step.
constexpr std::array<Table, 8> MakeReflectedTables()
{
    std::array<Table, 8> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1);
        t[0][i] = crc;
    }
    for (unsigned i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Table kForward = MakeForwardTable();
constexpr std::array<Table, 8> kReflected = MakeReflectedTables();

uint16_t Reflect16(uint16_t v)
{
    return static_cast<uint16_t>(ReverseBits32(v) >> 16);
}

uint16_t ForwardCrc(const uint8_t* p, uint32_t count, uint16_t crc)
{
    for (uint32_t i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kForward[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

// n bytes (2 to 8) in one step: the register is two bytes wide, so only the first two bytes meet
// it; every byte's table advances it over the bytes that follow it in the step.
uint16_t ReflectedStep(const uint8_t* p, uint32_t n, uint16_t crc)
{
    const auto& t = kReflected;
    uint16_t next = static_cast<uint16_t>(t[n - 1][p[0] ^ (crc & 0xFF)] ^ t[n - 2][p[1] ^ (crc >> 8)]);
    for (uint32_t j = 2; j < n; ++j)
        next = static_cast<uint16_t>(next ^ t[n - 1 - j][p[j]]);
    return next;
}

uint16_t ReflectedCrc(const uint8_t* p, uint32_t count, uint16_t crc)
{
    while (count >= 8) {
        crc = ReflectedStep(p, 8, crc);
        p += 8;
        count -= 8;
    }
    if (count >= 2)
        return ReflectedStep(p, count, crc);
    if (count == 1)
        crc = static_cast<uint16_t>((crc >> 8) ^ kReflected[0][(crc ^ *p) & 0xFF]);
    return crc;
}

}  // namespace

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
    uint16_t crc = 0;
    if (reflectInput == 1) {
        // The register in reflected form; a reflected result is that form as it stands.
        crc = ReflectedCrc(bytes, count, Reflect16(initial));
        if (reflectOutput != 1)
            crc = Reflect16(crc);
    } else {
        crc = ForwardCrc(bytes, count, initial);
        if (reflectOutput == 1)
            crc = Reflect16(crc);
    }
    return static_cast<uint16_t>(crc ^ finalXor);
}

}  // namespace wyx
