// The echo trails: the screen is put together from 4-line strips of
// successively older bitmaps of EchoRing, one bit plane per pass, and a
// palette that cycles with the planes shows the youngest brightest.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/dot_cloud/dot_cloud_state.h"

inline constexpr int kStripRows = 4;
inline constexpr std::uint32_t kStripBytes = kStripRows * 40;  // 160
inline constexpr int kStrips = 49;                             // rows 0..195

struct PlaneCycleEntry {
  // The shade 0..4 of pixel values 2i (high nibble) and 2i + 1 (low nibble).
  std::array<std::uint8_t, 8> shades;
  std::uint8_t map_mask;  // the plane this entry's pass writes
};

// A pixel takes the shade of the youngest plane that has it set: 4 for the
// plane written one pass ago, down to 1 for the oldest.
inline constexpr std::array<PlaneCycleEntry, 4> PlaneCycle = {{
    {{0x04, 0x34, 0x24, 0x34, 0x14, 0x34, 0x24, 0x34}, 0x01},
    {{0x03, 0x23, 0x13, 0x23, 0x44, 0x44, 0x44, 0x44}, 0x08},
    {{0x02, 0x12, 0x44, 0x44, 0x33, 0x33, 0x44, 0x44}, 0x04},
    {{0x01, 0x44, 0x33, 0x44, 0x22, 0x44, 0x33, 0x44}, 0x02},
}};

// Shades 0..4: black, then dim violet up to near white.
inline constexpr std::array<std::uint8_t, 3 * kShadeCount> BaseShades = {0,  0,  0,  7,  6,  8,  25, 17,
                                                                         35, 35, 22, 45, 53, 55, 63};
inline constexpr std::array<std::uint8_t, 3 * kShadeCount> WhiteShades = {63, 63, 63, 63, 63, 63, 63, 63,
                                                                          63, 63, 63, 63, 63, 63, 63};

// The shade of pixel value `value` (0..15) under PlaneCycle entry `entry`.
int plane_shade(int entry, int value);
// DAC colours 0..15 as load_plane_palette sends them for `entry`: the three
// bytes of ShadePalette[shade] for each pixel value in order.
std::array<std::uint8_t, 48> plane_palette(const DotCloudState& state, int entry);
// ShadeWork into ShadePalette, with the fourth byte 0.
void pack_shades(DotCloudState& state);
// One step of the fade: ShadeWork = WhiteShades and BaseShades mixed with
// weight 8 * white_fade, then white_fade + 1.
void fade_shades(DotCloudState& state);
// The bitmap strip k (rows 4k..4k + 3) of the screen comes from this pass.
const std::uint8_t* echo_strip_source(const DotCloudState& state, int k);
