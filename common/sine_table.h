// Cosine waves shared by several scenes (512 and 256 steps per turn).
#pragma once

#include <cstdint>

// Entry i = 512 cos(2 pi i / 512), truncated toward zero.
extern const std::int16_t SineTable[512];
// Entry i = (256 SineTable[2i]) >> 9: half amplitude, 256 steps per turn.
extern std::int16_t HalfSineTable[256];

void build_half_sine_table();
