// Table-driven CRC-16 (polynomial 0x1021), most-significant-bit first or reflected.
//
// With reflected input the register is kept reflected as well, which turns the computation into
// the least-significant-bit-first form with the reflected polynomial 0x8408; that form reads eight
// bytes per step from eight tables. The register is reflected back at the end when the caller did
// not ask for a reflected result.

#include "foundation/Crc16.h"

#include <array>
#include <cstring>
#include <utility>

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

// N bytes (2 to 8) in one step: the register is two bytes wide, so only the first two bytes meet
// it; every byte's table advances it over the bytes that follow it in the step.
template <uint32_t N>
inline uint16_t ReflectedStep(const uint8_t* p, uint16_t crc)
{
    static_assert(N >= 2 && N <= 8);
    const auto& t = kReflected;
    uint16_t next = static_cast<uint16_t>(t[N - 1][p[0] ^ (crc & 0xFF)] ^ t[N - 2][p[1] ^ (crc >> 8)]);
    [&]<size_t... J>(std::index_sequence<J...>) {
        ((next = static_cast<uint16_t>(next ^ t[N - 3 - J][p[J + 2]])), ...);
    }(std::make_index_sequence<N - 2>{});
    return next;
}

// Packets are short (11 to a few dozen bytes): the tail after the eight-byte steps is one step
// of its own length, unrolled.
uint16_t ReflectedCrc(const uint8_t* p, size_t count, uint16_t crc)
{
    for (; count >= 8; p += 8, count -= 8)
        crc = ReflectedStep<8>(p, crc);
    switch (count) {
    case 7: return ReflectedStep<7>(p, crc);
    case 6: return ReflectedStep<6>(p, crc);
    case 5: return ReflectedStep<5>(p, crc);
    case 4: return ReflectedStep<4>(p, crc);
    case 3: return ReflectedStep<3>(p, crc);
    case 2: return ReflectedStep<2>(p, crc);
    case 1: return static_cast<uint16_t>((crc >> 8) ^ kReflected[0][(crc ^ *p) & 0xFF]);
    default: return crc;
    }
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

uint16_t WyxPacketCrc(const void* data, size_t count)
{
    // The initial 0xFFFF reflected is 0xFFFF, and the result stays reflected.
    return ReflectedCrc(static_cast<const uint8_t*>(data), count, kWyxCrcInitial);
}

}  // namespace wyx
