// The sizes of a text in the current text style.
#include "platform/libraries/graph_text_sizes.h"

#include <cstddef>

#include "platform/libraries/graph_numbers.h"
#include "platform/libraries/graph_state.h"
#include "platform/libraries/stroke_fonts.h"

using namespace graph_detail;

// Keeps the scale that the inline TEXTWIDTH and TEXTHEIGHT try first, and measures the text itself
// when that scale is 0. NOTE_TEXT_STYLE must follow each change of font or size, or texts go on
// being measured in the old style.
uint16_t graph_detail::DEFAULT_FONT_SCALE = 1;  // the default style's

void graph_detail::NOTE_TEXT_STYLE() {
    // text_scale() is at least 1, so 0 can only mean another font.
    DEFAULT_FONT_SCALE = state.font == DEFAULTFONT ? static_cast<uint16_t>(text_scale()) : 0;
}

uint16_t graph_detail::STROKED_TEXTWIDTH(std::string_view text) {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTWIDTH(*f, state.char_size, text);
    return static_cast<uint16_t>(text.size() * 8 * static_cast<std::size_t>(text_scale()));
}

uint16_t graph_detail::STROKED_TEXTHEIGHT() {
    if (const STROKE_FONT* f = stroke_font()) return STROKE_TEXTHEIGHT(*f, state.char_size);
    return static_cast<uint16_t>(8 * text_scale());
}
