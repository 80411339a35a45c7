// The twin-cube scene's state: the ring of earlier frames it shows as
// strips, the cubes' projection and the second cube's angles.
#pragma once

#include <array>
#include <cstdint>

#include "common/rotation.h"

inline constexpr int kDelayBuffers = 32;
// A ring buffer covers the picture's window x 72..247, y 4..195.
inline constexpr int kDelayWidth = 176;
inline constexpr int kDelayRows = 192;
inline constexpr int kDelayLeft = 72;
inline constexpr int kDelayTop = 4;
inline constexpr std::uint32_t kDelayBufferBytes = kDelayWidth * kDelayRows;  // 33,792
inline constexpr int kRevealBands = 20;
inline constexpr int kCubeCorners = 8;

// A corner on the screen (buffer coordinates) with its rotated depth.
struct CubeCorner {
  std::int16_t x, y, z;
};

struct TwinCubeState {
  std::array<CubeCorner, kCubeCorners> ProjectedCube{};
  Angles SecondCubeAngles{0, 0, 0};
  // Added to the rotated depth before projection; 170 in every frame.
  std::int16_t cube_depth_offset = 0;
  std::uint16_t delay_index = 0;
  // Frames since the cubes stopped; 0 while they are drawn.
  std::uint16_t vanish_count = 0;
  std::array<std::uint8_t*, kDelayBuffers> DelayRing{};
  // Band j's row counter, from -(2j + 2) up.
  std::int16_t* reveal_counters = nullptr;
};
