// The cloud of 900 dots: made once from a seeded generator, turned a little
// every pass and plotted in perspective into a one-bit 320 x 200 bitmap.
#pragma once

#include <array>
#include <cstdint>

#include "common/rotation.h"
#include "scenes/dot_cloud/dot_cloud_state.h"

inline constexpr std::uint32_t kBitmapBytes = 8000;  // 200 rows of 40 bytes
inline constexpr std::uint32_t kBitmapPitch = 40;

// Entry x = x >> 3: the byte of pixel x within its row (stored data).
inline constexpr std::array<std::uint32_t, 320> ColumnByteTable = [] {
  std::array<std::uint32_t, 320> table{};
  for (std::uint32_t x = 0; x < 320; ++x) table[x] = x >> 3;
  return table;
}();

// One coordinate, -192..191, from dot_seed's next value.
std::int16_t next_dot_coordinate(DotCloudState& state);
// All 900 dots, x then y then z of each in turn.
void make_dot_cloud(DotCloudState& state);
// RowOffsetTable and PixelBitTable.
void build_plot_tables(DotCloudState& state);
// Adds SpinRates to the angles, each kept in 0..511.
void spin_angles(const DotCloudState& state, Angles& angles);
// r2 = 3, r1 up by one to at most 6, r3 down by one to at least -3.
void spin_ramp(DotCloudState& state);
// ORs every dot that falls inside columns 0..318 and rows 0..198 into the
// 8000-byte `bitmap`, turned by `matrix` (m0..m8, 512 = 1.0), seen from 550
// units away; the arithmetic is 16-bit as on the original machine.
void draw_dot_cloud(const DotCloudState& state, const std::int32_t (&matrix)[9], std::uint8_t* bitmap);
