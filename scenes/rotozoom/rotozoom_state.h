// The second scene's state: the rotating picture, the two glass balls and
// the palette fade, as a fresh show has them.
#pragma once

#include <cstdint>

inline constexpr int kRotoWidth = 256;
inline constexpr int kRotoHeight = 200;
inline constexpr std::uint32_t kRotoBufferBytes = kRotoWidth * kRotoHeight;  // 51,200
inline constexpr int kTextureSize = 256;
inline constexpr int kPictureSize = 128;
inline constexpr std::uint32_t kTileTextureBytes = 65540;  // asked for; aligned up to 4

inline constexpr int kLensBox = 74;                        // box side, pixels
inline constexpr int kLensCells = kLensBox * kLensBox;     // 5,476
inline constexpr std::uint32_t kLensBufferBytes = 5480;    // asked for; aligned up to 4

// The rotating picture.
struct RotoState {
  std::uint8_t* RotoBuffer = nullptr;   // 256 x 200 colour indices, 256 bytes per row
  std::uint8_t* TileTexture = nullptr;  // 256 x 256 texels: texel (u, v) is byte v * 256 + u
  std::int16_t ZoomTable[256] = {};     // entry k = ((SineTable[2k] * 300) >> 9) + 340: 40..640

  // Motion, advanced once per tick.
  std::uint16_t roto_angle = 0;  // 0..255, 256 steps per turn
  std::uint16_t zoom_phase = 0;  // 0..255, index into ZoomTable
  std::uint16_t zoom = 0;        // 140..740: texels per doubled pixel, 8.8
  std::int16_t drift = 0;        // -199..199: sideways sway
  std::int16_t drift_step = 2;   // -2 or +2

  // Per frame, 8.8 fixed point: the step per texel column and the position
  // before the first texel of the current row pair.
  std::int32_t step_u = 0, step_v = 0, start_u = 0, start_v = 0;
};

// The two glass balls.
struct LensState {
  // Per box cell (row-major, 74 per row): 0 outside the ball, else the
  // RotoBuffer offset of the pixel shown there, from the box's top-left.
  // Built at start-up.
  std::int32_t LensTable[kLensCells] = {};
  std::uint8_t* LensBuffer = nullptr;  // 74 x 74 gathered pixels; cells outside the ball stay 0
  std::uint16_t HopTable[90] = {};     // entry n and 88 - n = (n * n) >> 4 for n = 0..44; entry 89 = 0
  std::uint16_t SwingTable[128] = {};  // entry k = ((SineTable[4k] * 80) >> 9) + 80: one turn, 0..160

  std::uint16_t lens_phase = 0;           // swing clock, low 7 bits used
  std::uint16_t lens_hop[2] = {0, 35};    // 0..89, index into HopTable
  std::uint16_t lens_x[2] = {0, 130};     // 0..179, ping-pong
  std::uint16_t lens_dir[2] = {0, 0};     // 0 rising, 1 falling
  std::uint16_t lens_pos = 0;             // the current ball's box in RotoBuffer
};

struct RotozoomState {
  RotoState roto;
  LensState lenses;
  std::uint8_t* FadeTargetPalette = nullptr;  // the scene's palette, read back from the DAC
  std::uint8_t* FadeWorkPalette = nullptr;    // the next faded palette to upload
  std::uint16_t fade_step = 0;                // 0..127; the weight is fade_step / 2
};
