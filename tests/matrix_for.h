// The rotation matrix of a set of angles, as the scenes build it each frame.
#pragma once

#include <array>
#include <cstdint>

#include "common/rotation.h"

inline std::array<std::int32_t, 9> matrix_for(const Angles& angles) {
  RotationAngles = angles;
  build_rotation_matrix();
  std::array<std::int32_t, 9> m;
  for (int i = 0; i < 9; ++i) m[i] = RotationMatrix[i];
  return m;
}
