#pragma once
// The caption: a line about the game in progress that the presentation sets and
// that the backend shows outside the game's screen (a window in its title bar),
// so the game itself never learns which backend runs it. The machine keeps the
// last one, so that a run without a window can be asked for it too.
#include <cstdint>
#include <string>
#include <string_view>

// The caption of a program that has said nothing yet.
inline constexpr std::string_view DEFAULT_CAPTION = "Velmoria";

// UTF-8 text; the backend is told only when it differs from the present one.
void SET_CAPTION(std::string_view caption);
const std::string& CURRENT_CAPTION();

// A caption set anew every turn but read only by a window: set as what it is
// made from, a maker and a key holding all the caption hangs on, and made when
// it is asked for. One maker makes the same caption of the same key and another
// of another, so the backend is told just as it would be of the text.
using CAPTION_MAKER = void (*)(uint64_t key, std::string& caption);
void SET_CAPTION_MADE(CAPTION_MAKER make, uint64_t key);

// The caption in ASCII, for a title bar that cannot take UTF-8: a dash becomes
// "-", and any other character outside ASCII "?".
std::string ASCII_CAPTION(std::string_view caption);
