// The page break-up on a one-bit buffer of 201 rows: the half slides, the
// 26 block moves, and the palette fade.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scenes/text_pages/break_up.h"

namespace {

constexpr int kWidth = 320;

// The same moves on a grid of pixels, one pixel at a time.
class PixelGrid {
 public:
  explicit PixelGrid(const std::vector<std::uint8_t>& bytes) : p_(kWidth * kBreakUpBufferRows) {
    for (int y = 0; y < kBreakUpBufferRows; ++y)
      for (int x = 0; x < kWidth; ++x) p_[y * kWidth + x] = (bytes[y * 40 + x / 8] >> (7 - x % 8)) & 1;
  }
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(40 * kBreakUpBufferRows);
    for (int y = 0; y < kBreakUpBufferRows; ++y)
      for (int x = 0; x < kWidth; ++x) out[y * 40 + x / 8] |= static_cast<std::uint8_t>(p_[y * kWidth + x] << (7 - x % 8));
    return out;
  }
  // Pixels first..last of row y take their right neighbour; `in` enters at last.
  void left(int y, int first, int last, int in) {
    for (int x = first; x < last; ++x) at(x, y) = at(x + 1, y);
    at(last, y) = static_cast<std::uint8_t>(in);
  }
  void right(int y, int first, int last, int in) {
    for (int x = last; x > first; --x) at(x, y) = at(x - 1, y);
    at(first, y) = static_cast<std::uint8_t>(in);
  }
  void step() {
    for (int y = 0; y < 200; ++y) left(y, 8, 167, 0);
    for (int y = 0; y < 200; ++y) right(y, 160, 319, 0);
    for (const BreakUpBlock& b : BreakUpBlocks) {
      const int x0 = 8 * b.column, x1 = 8 * (b.column + b.width);  // pixels x0..x1 - 1
      if (b.dy < 0) {
        for (int y = b.row; y < b.row + b.height; ++y)
          for (int x = x0; x < x1; ++x) at(x, y) = at(x, y + 1);
      } else if (b.dy > 0) {
        for (int y = b.row + b.height; y > b.row; --y)
          for (int x = x0; x < x1; ++x) at(x, y) = at(x, y - 1);
      } else {
        for (int y = b.row; y < b.row + b.height; ++y) {
          if (b.dx < 0) left(y, x0 + 8, x1 + 7, at(x1 + 8, y));
          else right(y, x0, x1 - 1, at(x0 - 1, y));
        }
      }
    }
  }

 private:
  std::uint8_t& at(int x, int y) { return p_[y * kWidth + x]; }
  std::vector<std::uint8_t> p_;
};

std::vector<std::uint8_t> random_text(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(40 * kBreakUpBufferRows);
  for (int i = 0; i < 8000; ++i) bytes[i] = static_cast<std::uint8_t>(random() & random());
  return bytes;
}

}  // namespace

TEST(BreakUp, EveryFrameMovesThePixelsAsTheHalvesAndBlocksSay) {
  std::vector<std::uint8_t> buffer = random_text(7);
  PixelGrid grid(buffer);
  for (int frame = 0; frame < 71; ++frame) {
    break_up_step(buffer.data());
    grid.step();
    ASSERT_EQ(buffer, grid.bytes()) << "frame " << frame;
  }
}

// Bytes 18..19 are moved only up by the first block, and byte 0 only up or
// down by the blocks: pixel 160 moves into pixel 159 and a row up, and the
// right-moving block fed from byte 19 copies it back into pixel 160; pixel 3
// rises with four blocks and never slides sideways.
TEST(BreakUp, PixelOneSixtyCrossesToTheLeftHalfAndByteZeroOnlyRises) {
  std::vector<std::uint8_t> buffer(40 * kBreakUpBufferRows);
  buffer[50 * 40 + 20] = 0x80;  // pixel 160
  buffer[50 * 40 + 0] = 0x10;   // pixel 3
  break_up_step(buffer.data());
  std::vector<std::uint8_t> expected(40 * kBreakUpBufferRows);
  expected[49 * 40 + 19] = 0x01;
  expected[49 * 40 + 20] = 0x80;
  expected[46 * 40 + 0] = 0x10;
  EXPECT_EQ(buffer, expected);
}

// Whether a move of the table would reach past the buffer: no. Every block
// lies within the 40 bytes of a row, its entering byte too, and within rows
// 0..200, the row the downward moves write included.
TEST(BreakUp, TheTablesMovesStayInsideTheBuffer) {
  for (const BreakUpBlock& b : BreakUpBlocks) {
    EXPECT_GE(b.column - (b.dx > 0 ? 1 : 0), 0);
    EXPECT_LE(b.column + b.width + (b.dx < 0 ? 1 : 0), 40 - (b.dx < 0 ? 1 : 0));
    EXPECT_LE(b.row + b.height, kBreakUpRows);
    EXPECT_GE(b.row, 0);
  }
}

struct EdgeBlock {
  const char* name;
  BreakUpBlock block;
};

void PrintTo(const EdgeBlock& c, std::ostream* os) { *os << c.name; }

class EdgeBlockTest : public testing::TestWithParam<EdgeBlock> {};

// Blocks reaching past the edges move what lies inside and touch nothing
// beyond the buffer's 201 rows of 40 bytes.
TEST_P(EdgeBlockTest, StaysInsideTheBuffer) {
  const std::size_t guard = 400;
  std::vector<std::uint8_t> memory(guard + 40 * kBreakUpBufferRows + guard, 0x3C);
  std::uint8_t* buffer = &memory[guard];
  const std::vector<std::uint8_t> text = random_text(11);
  std::copy(text.begin(), text.end(), buffer);
  shift_block(buffer, GetParam().block);
  for (std::size_t i = 0; i < guard; ++i) {
    ASSERT_EQ(memory[i], 0x3C) << "before " << i;
    ASSERT_EQ(memory[memory.size() - 1 - i], 0x3C) << "after " << i;
  }
  EXPECT_NE(std::vector<std::uint8_t>(buffer, buffer + text.size()), text);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeBlockTest,
    testing::Values(EdgeBlock{"down_past_the_last_row", {0, 150, 40, 100, 0, 1}},
                    EdgeBlock{"up_from_above_the_first_row", {0, -20, 40, 60, 0, -1}},
                    EdgeBlock{"up_through_the_last_row", {0, 180, 40, 40, 0, -1}},
                    EdgeBlock{"left_past_the_row_end", {30, 0, 12, 201, -1, 0}},
                    EdgeBlock{"right_from_the_row_start", {0, 0, 40, 201, 1, 0}},
                    EdgeBlock{"right_from_before_the_row", {-3, 190, 10, 30, 1, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(BreakUp, PaletteFadesColoursZeroToSevenAndKeepsTheText) {
  BreakUpState state;
  for (int i = 0; i < 48; ++i) state.BreakUpPalette[i] = static_cast<std::uint8_t>(10 + i);
  std::copy(state.BreakUpPalette.begin() + 24, state.BreakUpPalette.end(), state.BreakUpTarget.begin() + 24);
  state.break_up_clock = 0;
  mix_break_up_palette(state);
  EXPECT_EQ(state.BreakUpWork, state.BreakUpPalette);
  state.break_up_clock = 32;
  mix_break_up_palette(state);
  EXPECT_EQ(state.BreakUpWork[0], 5);                        // (10 * 32) >> 6
  EXPECT_EQ(state.BreakUpWork[24], ((34 * 32) >> 6) * 2);    // colour 8 stays
  state.break_up_clock = 64;
  mix_break_up_palette(state);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(state.BreakUpWork[i], 0) << i;
  for (int i = 24; i < 48; ++i) EXPECT_EQ(state.BreakUpWork[i], state.BreakUpPalette[i]) << i;
}
