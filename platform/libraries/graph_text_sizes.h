#pragma once
// The sizes of a text in the current text style (graph.h gives them to its
// callers). Inline for the default font, whose size needs no look at a font: a
// map figure asks for both every time it changes.
#include <cstdint>
#include <string_view>

namespace graph_detail {
extern uint16_t DEFAULT_FONT_SCALE;  // the style's size while its font is the default one, else 0
uint16_t STROKED_TEXTWIDTH(std::string_view text);
uint16_t STROKED_TEXTHEIGHT();
// Sets DEFAULT_FONT_SCALE from the text style.
void NOTE_TEXT_STYLE();
}  // namespace graph_detail

inline uint16_t TEXTWIDTH(std::string_view text) {
    if (const uint16_t scale = graph_detail::DEFAULT_FONT_SCALE) return static_cast<uint16_t>(text.size() * 8 * scale);
    return graph_detail::STROKED_TEXTWIDTH(text);
}
inline uint16_t TEXTHEIGHT(std::string_view) {
    if (const uint16_t scale = graph_detail::DEFAULT_FONT_SCALE) return static_cast<uint16_t>(8 * scale);
    return graph_detail::STROKED_TEXTHEIGHT();
}
