#pragma once
// The world information pages and the conflict history.
void DISPLAY_WORLD_INFO();
void DISPLAY_HISTORY();
