#pragma once
// Many records compared at once, for the callers that look at a whole table to
// find the few records that changed. Each comparison has its plain path and
// one with the x86 vector instructions (platform/host/vector_paths.h) beside it;
// both are built wherever the instructions are there, and the tests hold them
// to the same answers. Inline: the callers compare tables of a size known when
// they are compiled, and the loops then come out unrolled.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/host/vector_paths.h"

namespace bulk_compare {

inline uint64_t DIFFERING_WORDS_PLAIN(const unsigned char* a, const unsigned char* b, std::size_t count) {
    uint64_t differ = 0;
    for (std::size_t i = 0; i < count; ++i)
        differ |= static_cast<uint64_t>(std::memcmp(a + 4 * i, b + 4 * i, 4) != 0) << i;
    return differ;
}

#if defined(__SSE2__)
// Sixteen words to a mask while sixteen are left, then four, then one at a
// time: no branch on what differs (the one record that changed lies anywhere).
inline uint64_t DIFFERING_WORDS_SSE2(const unsigned char* a, const unsigned char* b, std::size_t count) {
    auto same_block = [&](int block) {  // of four words
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * block)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * block)));
    };
    const int words = static_cast<int>(count), blocks = words / 4, groups = blocks / 4;
    uint64_t differ = 0;
    int i = 0;
    for (int group = 0; group < groups; ++group, i += 16) {
        const __m128i first = _mm_packs_epi32(same_block(4 * group), same_block(4 * group + 1));
        const __m128i second = _mm_packs_epi32(same_block(4 * group + 2), same_block(4 * group + 3));
        const auto same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
        differ |= static_cast<uint64_t>(~same & 0xFFFF) << i;
    }
    for (int block = 4 * groups; block < blocks; ++block, i += 4) {
        const auto same = static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(same_block(block))));
        differ |= static_cast<uint64_t>(~same & 0xF) << i;
    }
    for (; i < words; ++i) differ |= static_cast<uint64_t>(std::memcmp(a + 4 * i, b + 4 * i, 4) != 0) << i;
    return differ;
}
#endif

}  // namespace bulk_compare

// Which of the first `count` (at most 64) four-byte words from `a` and from `b`
// on differ: bit i for word i. Nothing past the `count` words is read.
inline uint64_t DIFFERING_WORDS(const void* a, const void* b, std::size_t count) {
    const auto* first = static_cast<const unsigned char*>(a);
    const auto* second = static_cast<const unsigned char*>(b);
#if VELMORIA_SSE2()
    return bulk_compare::DIFFERING_WORDS_SSE2(first, second, count);
#else
    return bulk_compare::DIFFERING_WORDS_PLAIN(first, second, count);
#endif
}
