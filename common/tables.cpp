#include "common/tables.h"

std::int16_t HalfSineTable[256];

void build_half_sine_table() {
  for (int i = 0; i < 256; ++i) HalfSineTable[i] = static_cast<std::int16_t>((256 * SineTable[2 * i]) >> 9);
}
