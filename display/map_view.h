#pragma once
// The map screen as the rules see it: the view a player watches.
#include "game/view.h"

// The display units and the console: what a player sees.
extern const GAME_VIEW MAP_SCREEN_VIEW;
