// The rotation matrix built from three angles in SineTable units (512 per
// turn; only the low 9 bits count).
#pragma once

#include <cstdint>

struct Angles {
  std::uint16_t a1;
  std::uint16_t a2;
  std::uint16_t a3;
};

extern Angles RotationAngles;
// m0..m8 row by row, 512 = 1.0.
extern std::int32_t RotationMatrix[9];

// Reads RotationAngles, writes all nine RotationMatrix entries.
void build_rotation_matrix();
