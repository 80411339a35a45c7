/*
 * Builds the half-amplitude, 256-step cosine wave from every other SineTable entry.
 */
#include "common/tables.h"

void build_half_sine_table(std::int16_t* half_sine_table) {
  for (int i = 0; i < 256; ++i) half_sine_table[i] = static_cast<std::int16_t>((256 * SineTable[2 * i]) >> 9);
}
