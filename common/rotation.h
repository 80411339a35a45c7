// The rotation matrix built from three angles in SineTable units (512 per
// turn; only the low 9 bits count).
#pragma once

#include <cstdint>

struct Angles {
  std::uint16_t a1;
  std::uint16_t a2;
  std::uint16_t a3;
};

// Writes all nine entries of `matrix` (m0..m8 row by row, 512 = 1.0) for
// `angles` (RotationAngles into RotationMatrix).
void build_rotation_matrix(const Angles& angles, std::int32_t* matrix);
