#pragma once
// The default font's glyphs drawn a row at a time, shared by the library's text
// and by the map figure's text over a saved box.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host/vector_paths.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

namespace graph_detail {

// Each default-font glyph's rows as masks of its own pixels, looked up once
// here rather than for every row drawn.
using GLYPH_MASK = std::array<uint64_t, 8>;
inline const std::array<GLYPH_MASK, 256> GLYPH_MASKS = [] {
    std::array<GLYPH_MASK, 256> masks{};
    for (int c = 0; c < 256; ++c)
        for (int gy = 0; gy < 8; ++gy) masks[c][gy] = ROW_MASKS[FONT_8X8[c][gy]];
    return masks;
}();

// Default-font text at size 1 along a row, wholly on the screen, its top left
// pixel at `at`: each glyph's own pixels take the colour. Two glyphs side by
// side go a row of 16 pixels at a time.
inline void draw_text_by_rows(uint8_t* at, std::string_view text, uint8_t colour_number) {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(text.data());
    const uint8_t* const end = c + text.size();
#if VELMORIA_SSE2()
    const __m128i colour_2 = _mm_set1_epi8(static_cast<char>(colour_number));
    for (; end - c >= 2; c += 2, at += 16) {
        const GLYPH_MASK& first = GLYPH_MASKS[c[0]];
        const GLYPH_MASK& second = GLYPH_MASKS[c[1]];
        uint8_t* p = at;
        for (int gy = 0; gy < 8; ++gy, p += SCREEN_WIDTH) {
            const __m128i mask = _mm_set_epi64x(static_cast<long long>(second[gy]), static_cast<long long>(first[gy]));
            const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_or_si128(_mm_andnot_si128(mask, screen), _mm_and_si128(mask, colour_2)));
        }
    }
    if (c == end) return;  // else one glyph is left
#endif
    const uint64_t colour = colour_number * EACH_PIXEL;
    for (; c != end; ++c, at += 8) {
        const GLYPH_MASK& glyph = GLYPH_MASKS[*c];
        uint8_t* p = at;
        for (int gy = 0; gy < 8; ++gy, p += SCREEN_WIDTH)
            STORE_PIXELS(p, (LOAD_PIXELS(p) & ~glyph[gy]) | (colour & glyph[gy]));
    }
}

}  // namespace graph_detail
