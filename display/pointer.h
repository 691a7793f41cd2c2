#pragma once
// Pointer services of the map display: keeping the pointer off drawings,
// finding the region under a point, selecting a region with the mouse.
#include <cstdint>
#include <string>

extern bool USING_MOUSE;
extern uint16_t PX, PY, B1, B2;
extern bool POINTER_HIDDEN;

// What a region prompt answers when the player leaves it with the quit icon.
constexpr uint16_t POINTER_EXIT = 100;
// At most this many regions, nearest first, are probed for one point.
constexpr int16_t MAX_PROBES = 7;
// A pointer this close to a figure in x or in y is hidden while it is redrawn.
constexpr int16_t POINTER_NEAR = 100;

void REMOVE_POINTER(int16_t X, int16_t Y);
void REPLACE_POINTER();
uint16_t IDENTIFY_REGION(uint16_t POINTER_X, uint16_t POINTER_Y);
uint16_t GET_POINTER_REGION(const std::string& MSG, bool HUMAN_REGION);
