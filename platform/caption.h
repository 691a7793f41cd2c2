#pragma once
// The caption: a line about the game in progress that the presentation sets and
// that the backend shows outside the game's screen (a window in its title bar),
// so the game itself never learns which backend runs it. The machine keeps the
// last one, so that a run without a window can be asked for it too.
#include <string>
#include <string_view>

// The caption of a program that has said nothing yet.
inline constexpr std::string_view DEFAULT_CAPTION = "Velmoria";

// UTF-8 text; the backend is told only when it differs from the present one.
void SET_CAPTION(std::string_view caption);
const std::string& CURRENT_CAPTION();
