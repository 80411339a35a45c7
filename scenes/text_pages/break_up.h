// The page break-up: the finished text as a one-bit picture, torn apart one
// step per frame: the halves slide apart and 26 overlapping blocks each move
// by a pixel or a row, so the text bursts outward from the middle.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/text_pages/text_pages_state.h"

inline constexpr int kBreakUpPitch = 40;
inline constexpr int kBreakUpRows = 200;
// 200 rows and the row below them, which the downward moves write.
inline constexpr int kBreakUpBufferRows = kBreakUpRows + 1;
inline constexpr std::uint32_t kBreakUpBytes = kBreakUpPitch * kBreakUpRows;  // 8000
inline constexpr std::uint32_t kBreakUpBlockBytes = 8160;
inline constexpr std::uint32_t kBreakUpLead = 84;  // buffer start within the block, before rounding down

struct BreakUpBlock {
  std::int16_t column;  // first byte column
  std::int16_t row;     // first row
  std::int16_t width;   // bytes
  std::int16_t height;  // rows
  std::int16_t dx;      // -1 left, 1 right, 0 none
  std::int16_t dy;      // -1 up, 1 down, 0 moves horizontally
};

inline constexpr std::array<BreakUpBlock, 26> BreakUpBlocks = {{
    {0, 0, 40, 100, 0, -1},   {0, 100, 40, 100, 0, 1}, {0, 0, 18, 144, 0, -1},   {0, 0, 18, 144, -1, 0},
    {0, 56, 18, 144, 0, 1},   {0, 56, 18, 144, -1, 0}, {20, 0, 20, 144, 0, -1},  {20, 0, 20, 144, 1, 0},
    {20, 56, 20, 144, 1, 0},  {20, 56, 20, 144, 0, 1}, {0, 0, 14, 112, 0, -1},   {0, 0, 14, 112, -1, 0},
    {0, 88, 14, 112, 0, 1},   {0, 88, 14, 112, -1, 0}, {24, 0, 16, 112, 0, -1},  {24, 0, 16, 112, 1, 0},
    {24, 88, 16, 112, 1, 0},  {24, 88, 16, 112, 0, 1}, {0, 0, 10, 80, 0, -1},    {0, 0, 10, 80, -1, 0},
    {0, 120, 10, 80, 0, 1},   {0, 120, 10, 80, -1, 0}, {28, 0, 12, 80, 0, -1},   {28, 0, 12, 80, 1, 0},
    {28, 120, 12, 80, 1, 0},  {28, 120, 12, 80, 0, 1},
}};

// Moves one block of `buffer` (kBreakUpBufferRows rows of 40 bytes) by one
// pixel or row. A block is clipped to the buffer's rows and to the 40 bytes
// of a row, and a bit that would enter from beyond a row's ends enters as 0,
// so no move reads or writes outside the buffer.
void shift_block(std::uint8_t* buffer, const BreakUpBlock& block);
// One frame: bytes 1..20 of every row one pixel left, bytes 20..39 one
// pixel right, then the 26 blocks in table order.
void break_up_step(std::uint8_t* buffer);
// BreakUpWork = BreakUpTarget and BreakUpPalette mixed with weight
// break_up_clock: colours 0..7 fade to black, 8..15 stay.
void mix_break_up_palette(BreakUpState& state);
