/*
 * Makes square-wave samples by stepping a phase that the caller keeps between calls, so that
 * successive buffers join without a jump.
 */
#include "platform/sdl/window_sound.h"

void FILL_SQUARE_WAVE(SQUARE_WAVE& wave, int16_t* samples, int count, int sample_rate, uint16_t hz,
                      int16_t amplitude) {
    if (hz == 0 || sample_rate <= 0) {
        for (int i = 0; i < count; ++i) samples[i] = 0;
        return;
    }
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / static_cast<uint64_t>(sample_rate));
    for (int i = 0; i < count; ++i) {
        samples[i] = wave.PHASE < 0x80000000u ? amplitude : static_cast<int16_t>(-amplitude);
        // Unsigned overflow wraps the phase into the next cycle.
        wave.PHASE += step;
    }
}
