// Two glass balls hopping over the rotating picture, each showing the
// picture behind it magnified, mirrored and tinted.
#pragma once

#include <cstdint>

inline constexpr int kLensBox = 74;                        // box side, pixels
inline constexpr int kLensCells = kLensBox * kLensBox;     // 5,476
inline constexpr std::uint32_t kLensBufferBytes = 5480;    // asked for; aligned up to 4
inline constexpr int kLensInsideEntries = 2997;
// Extremes of a LensTable entry: box rows and columns -3..77.
inline constexpr std::int32_t kLensLowestSource = -3 * 256 - 3;
inline constexpr std::int32_t kLensHighestSource = 77 * 256 + 77;

// Per box cell (row-major, 74 per row): 0 outside the ball, else the
// RotoBuffer offset of the pixel shown there, from the box's top-left.
extern std::int32_t LensTable[kLensCells];
// 74 x 74 gathered pixels; cells outside the ball stay 0.
extern std::uint8_t* LensBuffer;
// Parabolic hop: entry n and 88 - n = (n * n) >> 4 for n = 0..44; entry 89 = 0.
extern std::uint16_t HopTable[90];
// Entry k = ((SineTable[4k] * 80) >> 9) + 80: one turn, 0..160.
extern std::uint16_t SwingTable[128];

extern std::uint16_t lens_phase;   // swing clock, low 7 bits used
extern std::uint16_t lens_hop[2];  // 0..89, index into HopTable
extern std::uint16_t lens_x[2];    // 0..179, ping-pong
extern std::uint16_t lens_dir[2];  // 0 rising, 1 falling
extern std::uint16_t lens_pos;     // the current ball's box in RotoBuffer

// Once at start-up.
void build_lens_table();
// HopTable and SwingTable, at the scene's set-up.
void build_lens_paths();
// Once per tick, after update_roto.
void update_lens_clocks();
void update_lens_x();
// Puts a ball's box for this frame into lens_pos and returns its top row.
int place_ball(int ball);
// Once per frame over the drawn RotoBuffer: ball 0, then ball 1.
void draw_lenses();

// The clocks and positions as the program starts.
void reset_lens_state();
