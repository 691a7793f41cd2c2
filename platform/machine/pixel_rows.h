#pragma once
// Eight framebuffer pixels as one 64-bit word, pixel x of the group in byte x.
// Glyph rows and saved-image planes keep the leftmost pixel in the high bit of a
// byte; these turn such a byte into a group of pixels and back, so that cells,
// text and images are drawn eight pixels at a time.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "a pixel group keeps pixel x in byte x");

constexpr uint64_t EACH_PIXEL = 0x0101010101010101ull;

// Byte x is 0xFF where bit 7-x of the row is set, else 0.
inline constexpr std::array<uint64_t, 256> ROW_MASKS = [] {
    std::array<uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int x = 0; x < 8; ++x)
            if (bits & (0x80 >> x)) table[bits] |= uint64_t{0xFF} << (8 * x);
    return table;
}();

// The first `count` pixels of a group (0..8).
constexpr uint64_t FIRST_PIXELS(int count) { return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1; }

// The other way: bit 0 of each pixel of a group as a row, pixel 0 in the high bit.
constexpr uint8_t GATHER_PIXEL_BITS(uint64_t group) {
    return static_cast<uint8_t>(((group & EACH_PIXEL) * 0x8040201008040201ull) >> 56);
}

inline uint64_t LOAD_PIXELS(const uint8_t* p) {
    uint64_t group;
    std::memcpy(&group, p, sizeof group);
    return group;
}

inline void STORE_PIXELS(uint8_t* p, uint64_t group) { std::memcpy(p, &group, sizeof group); }
