// The shared tables and buffers several scenes use, as a fresh show has them.
#pragma once

#include <cstdint>

#include "common/rotation.h"

struct CommonState {
  std::uint8_t* GlyphBank = nullptr;      // 32 KB, taken at start-up (expand_font)
  std::int16_t HalfSineTable[256] = {};   // built at start-up (build_half_sine_table)
  Angles RotationAngles = {0, 0, 0};      // read by build_rotation_matrix
  std::int32_t RotationMatrix[9] = {};    // m0..m8 row by row, 512 = 1.0
};
