#pragma once
// The PC speaker's tone as samples: a square wave at the frequency SOUND set,
// silence after NOSOUND. No SDL here; the window's audio callback calls it.
#include <cstdint>

struct SQUARE_WAVE {
    uint32_t PHASE = 0;  // position in the cycle, in 1/2^32 of a cycle
};

// Fills `count` mono samples at `sample_rate`; `hz` 0 gives silence.
void FILL_SQUARE_WAVE(SQUARE_WAVE& wave, int16_t* samples, int count, int sample_rate, uint16_t hz,
                      int16_t amplitude);
