// The stored cosine wave and the half-amplitude wave built from it.
#pragma once

#include <cstdint>

// 512 entries per turn: entry i = 512 cos(2 pi i / 512) truncated toward 0.
extern const std::int16_t SineTable[512];

// Fills the 256 entries of HalfSineTable: entry i = (256 * SineTable[2i]) >> 9.
void build_half_sine_table(std::int16_t* half_sine_table);
