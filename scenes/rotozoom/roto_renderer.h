// The rotating picture: a 128 x 128 picture tiled 2 x 2 into a 256 x 256
// texture, turned, zoomed and swayed into RotoBuffer at half resolution.
#pragma once

#include <cstdint>

inline constexpr int kRotoWidth = 256;
inline constexpr int kRotoHeight = 200;
inline constexpr std::uint32_t kRotoBufferBytes = kRotoWidth * kRotoHeight;  // 51,200
inline constexpr int kTextureSize = 256;
inline constexpr int kPictureSize = 128;
inline constexpr std::uint32_t kTileTextureBytes = 65540;  // asked for; aligned up to 4

// 256 x 200 colour indices, 256 bytes per row.
extern std::uint8_t* RotoBuffer;
// 256 x 256 texels: texel (u, v) is byte v * 256 + u.
extern std::uint8_t* TileTexture;
// Entry k = ((SineTable[2k] * 300) >> 9) + 340: 40..640.
extern std::int16_t ZoomTable[256];

// Motion, advanced once per tick.
extern std::uint16_t roto_angle;  // 0..255, 256 steps per turn
extern std::uint16_t zoom_phase;  // 0..255, index into ZoomTable
extern std::uint16_t zoom;        // 140..740: texels per doubled pixel, 8.8
extern std::int16_t drift;        // -199..199: sideways sway
extern std::int16_t drift_step;   // -2 or +2

// Per frame, 8.8 fixed point: the step per texel column and the position
// before the first texel of the current row pair.
extern std::int32_t step_u, step_v, start_u, start_v;

// Writes the picture's rows twice side by side, then all of it again below.
void build_tile_texture(std::uint8_t* texture, const std::uint8_t* picture);
void build_zoom_table();
// One tick: angle, zoom and sway.
void update_roto();
// The frame's steps and start position, with their 16-bit truncations.
void roto_params();
// roto_params, then all 100 row pairs of RotoBuffer.
void render_rotozoom();

// The motion as the program starts (angle 0, no sway, moving right).
void reset_roto_motion();
