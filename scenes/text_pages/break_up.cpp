#include "scenes/text_pages/break_up.h"

#include <algorithm>
#include <cstring>

#include "vga/palette.h"

namespace {

constexpr int kHalf = 20;  // the byte both halves share

// Bytes first..last of a row one bit left, bit 7 of `incoming` entering
// at the right end.
void shift_left(std::uint8_t* row, int first, int last, std::uint8_t incoming) {
  for (int k = first; k < last; ++k) row[k] = static_cast<std::uint8_t>((row[k] << 1) | (row[k + 1] >> 7));
  row[last] = static_cast<std::uint8_t>((row[last] << 1) | (incoming >> 7));
}

// Bytes first..last of a row one bit right, bit 0 of `incoming` entering
// at the left end.
void shift_right(std::uint8_t* row, int first, int last, std::uint8_t incoming) {
  for (int k = last; k > first; --k) row[k] = static_cast<std::uint8_t>((row[k] >> 1) | (row[k - 1] << 7));
  row[first] = static_cast<std::uint8_t>((row[first] >> 1) | (incoming << 7));
}

}  // namespace

void shift_block(std::uint8_t* buffer, const BreakUpBlock& b) {
  // The block clipped to the buffer; the Part's blocks all lie inside it.
  const int first_column = std::max<int>(b.column, 0);
  const int end_column = std::min<int>(b.column + b.width, kBreakUpPitch);
  const int first_row = std::max<int>(b.row, 0);
  const int end_row = std::min<int>(b.row + b.height, kBreakUpBufferRows);
  if (first_column >= end_column || first_row >= end_row) return;
  const auto at = [buffer](int row) { return buffer + row * kBreakUpPitch; };
  if (b.dy < 0) {
    // Each row takes the row below; the last row of the buffer has none.
    const int last_source = std::min(end_row, kBreakUpBufferRows - 1);
    for (int r = first_row; r < last_source; ++r)
      std::memcpy(at(r) + first_column, at(r + 1) + first_column, end_column - first_column);
  } else if (b.dy > 0) {
    // Rows row + height down to row + 1 take the row above, bottom first.
    for (int r = std::min<int>(b.row + b.height, kBreakUpBufferRows - 1); r > first_row; --r)
      std::memcpy(at(r) + first_column, at(r - 1) + first_column, end_column - first_column);
  } else if (b.dx < 0) {
    // Bytes column + 1..column + width, fed from the byte after them.
    const int first = std::max(b.column + 1, 0), last = std::min(b.column + b.width, kBreakUpPitch - 1);
    if (first > last) return;
    for (int r = first_row; r < end_row; ++r)
      shift_left(at(r), first, last, last + 1 < kBreakUpPitch ? at(r)[last + 1] : 0);
  } else if (b.dx > 0) {
    // Bytes column..column + width - 1, fed from the byte before them.
    for (int r = first_row; r < end_row; ++r)
      shift_right(at(r), first_column, end_column - 1, first_column > 0 ? at(r)[first_column - 1] : 0);
  }
}

void break_up_step(std::uint8_t* buffer) {
  for (int r = 0; r < kBreakUpRows; ++r) {
    std::uint8_t* row = buffer + r * kBreakUpPitch;
    shift_left(row, 1, kHalf, 0);
    shift_right(row, kHalf, kBreakUpPitch - 1, 0);
  }
  for (const BreakUpBlock& block : BreakUpBlocks) shift_block(buffer, block);
}

void mix_break_up_palette(BreakUpState& state) {
  mix_palette(state.BreakUpWork.data(), state.BreakUpTarget.data(), state.BreakUpPalette.data(), 16,
              state.break_up_clock);
}
