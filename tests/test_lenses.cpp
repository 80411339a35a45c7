/*
 * Checks the rotozoom lens code in layers: the lens table and path tables on their own, then the
 * clocks and placement that move the two balls, then draw_lenses over a RotoBuffer filled with
 * known colours. A reference drawing built from LensTable is compared byte for byte with
 * draw_lenses. Guard bytes around the buffer catch reads or writes past either end. A LensFixture
 * test builds its tables once in SetUp; the table tests build a state of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/tables.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"

namespace {

// A fresh lens state, its tables built, over a RotoBuffer with guard bytes
// on both sides, to see any access outside it.
struct LensFixture : ::testing::Test {
  // 24 rows of 256 bytes of guard on each side of the buffer.
  static constexpr std::size_t kGuard = 24 * 256;
  // 0x7F is in none of the fills below, and 0x7F | 0x80 is 255, which the edge test's fill of 1 to
  // 100 never tints to.
  static constexpr std::uint8_t kGuardColour = 0x7F;  // in no fill below
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kRotoBufferBytes + 2 * kGuard, kGuardColour);
  std::vector<std::uint8_t> lens = std::vector<std::uint8_t>(kLensCells, 0);
  std::uint8_t* buffer = memory.data() + kGuard;
  LensState lenses;

  // Builds both tables before any test moves or draws the balls; LensBuffer points at the
  // fixture's own zeroed cells.
  void SetUp() override {
    build_lens_table(lenses);
    build_lens_paths(lenses);
    lenses.LensBuffer = lens.data();
  }
  void fill(std::uint8_t (*colour)(int row, int column)) {
    for (int y = 0; y < kRotoHeight; ++y)
      for (int x = 0; x < kRotoWidth; ++x) buffer[y * kRotoWidth + x] = colour(y, x);
  }
  bool guards_intact() const {
    return std::all_of(memory.begin(), memory.begin() + kGuard, [](std::uint8_t b) { return b == kGuardColour; }) &&
           std::all_of(memory.end() - kGuard, memory.end(), [](std::uint8_t b) { return b == kGuardColour; });
  }
};

bool inside_ball(const LensState& lenses, int row, int column) {
  // A zero entry marks a box cell outside the ball; the draw and the reference both skip it.
  return lenses.LensTable[row * kLensBox + column] != 0;
}

TEST(LensTables, TableHas2997InsideEntriesWithinTheirSourceRange) {
  const auto state = std::make_unique<LensState>();
  LensState& lenses = *state;
  build_lens_table(lenses);
  int inside = 0;
  for (int i = 0; i < kLensBox; ++i)
    for (int j = 0; j < kLensBox; ++j) {
      const int a = i - 37, b = j - 37;
      const std::int32_t e = lenses.LensTable[i * kLensBox + j];
      // The ball is the disc of radius 31 around cell (37, 37): 31 * 31 = 961.
      EXPECT_EQ(e != 0, a * a + b * b < 961) << i << "," << j;
      EXPECT_EQ(inside_ball(lenses, i, j), inside_ball(lenses, j, i));  // the outline is symmetric
      if (e == 0) continue;
      ++inside;
      // Entries are source offsets of row * 256 + column relative to the box; adding a bias of 3
      // rows and 3 columns before the division decodes negative columns, as 37 * 256 + 31 = 9503
      // gives (9503 + 771) / 256 - 3 = 37 and 9503 - 37 * 256 = 31.
      const int row = (e + 3 * 256 + 3) / 256 - 3, column = e - row * 256;
      EXPECT_GE(row, -3);
      EXPECT_LE(row, 77);
      EXPECT_GE(column, -3);
      EXPECT_LE(column, 77);
      EXPECT_GE(e, kLensLowestSource);
      EXPECT_LE(e, kLensHighestSource);
    }
  EXPECT_EQ(inside, kLensInsideEntries);
  EXPECT_EQ(lenses.LensTable[37 * kLensBox + 37], 37 * 256 + 37);  // the centre shows itself
  // Next to the centre the source moves 0.6 pixels the other way: -15 / 25.
  EXPECT_EQ(lenses.LensTable[37 * kLensBox + 47], 37 * 256 + 37 - 6);
}

TEST(LensTables, HopAndSwingTables) {
  const auto state = std::make_unique<LensState>();
  LensState& lenses = *state;
  build_lens_paths(lenses);
  const std::uint16_t start[] = {0, 0, 0, 0, 1, 1, 2, 3, 4, 5};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(lenses.HopTable[n], start[n]);
  EXPECT_EQ(lenses.HopTable[44], 121);
  // The hop rises from 0 to its peak of 121 at step 44 and falls back mirrored to step 88, so
  // steps 85 to 89 are all 0.
  for (int n = 0; n <= 44; ++n) EXPECT_EQ(lenses.HopTable[88 - n], lenses.HopTable[n]);
  for (int n = 85; n < 90; ++n) EXPECT_EQ(lenses.HopTable[n], 0);
  // The swing runs from 160 down to 0 at step 64 and back up, through 80 at steps 32 and 96.
  EXPECT_EQ(lenses.SwingTable[0], 160);
  EXPECT_EQ(lenses.SwingTable[32], 80);
  EXPECT_EQ(lenses.SwingTable[64], 0);
  EXPECT_EQ(lenses.SwingTable[96], 80);
}

TEST_F(LensFixture, LensXPingPongsWithAPeriodOf360Ticks) {
  std::vector<int> first;
  for (int tick = 0; tick < 362; ++tick) {
    update_lens_x(lenses);
    first.push_back(lenses.lens_x[0]);
  }
  // x climbs by 1 from 1 to 179, repeats 179, falls to 0, repeats 0, and so returns to its start
  // after 360 ticks.
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(first[178], 179);
  EXPECT_EQ(first[179], 179);  // turns round, stays
  EXPECT_EQ(first[180], 178);
  EXPECT_EQ(first[357], 1);
  EXPECT_EQ(first[358], 0);
  EXPECT_EQ(first[359], 0);  // turns round, stays
  EXPECT_EQ(first[360], first[0]);
}

TEST_F(LensFixture, AfterOneTickTheBoxesLieAt79_38And93_67) {
  update_lens_clocks(lenses);
  update_lens_x(lenses);
  EXPECT_EQ(lenses.lens_phase, 1);
  EXPECT_EQ(lenses.lens_hop[0], 1);
  EXPECT_EQ(lenses.lens_hop[1], 36);
  EXPECT_EQ(lenses.lens_x[0], 1);
  EXPECT_EQ(lenses.lens_x[1], 131);
  // place_ball returns the box's top row and leaves the box origin in lens_pos as row * 256 +
  // column.
  EXPECT_EQ(place_ball(lenses, 0), 79);
  EXPECT_EQ(lenses.lens_pos, 79 * 256 + 38);
  EXPECT_EQ(place_ball(lenses, 1), 93);
  EXPECT_EQ(lenses.lens_pos, 93 * 256 + 67);
}

TEST_F(LensFixture, HopWrapsAfter89) {
  // The hop counts 0 to 89, the 90 entries of HopTable, and wraps; ball 1's hop moves on its own,
  // as in the test above.
  lenses.lens_hop[0] = 89;
  update_lens_clocks(lenses);
  EXPECT_EQ(lenses.lens_hop[0], 0);
  EXPECT_EQ(lenses.lens_hop[1], 36);
}

TEST_F(LensFixture, ColourZeroSourcesLeaveThePictureUntouched) {
  fill([](int, int) -> std::uint8_t { return 0; });
  draw_lenses(lenses, buffer);
  // An all-zero source tints nothing, since a colour 0 source leaves a pixel alone.
  EXPECT_TRUE(std::all_of(buffer, buffer + kRotoBufferBytes, [](std::uint8_t b) { return b == 0; }));
  // Only even columns are 0: a ball pixel whose source is 0 keeps its own colour.
  fill([](int, int column) -> std::uint8_t { return column % 2 == 0 ? 0 : 9; });
  update_lens_clocks(lenses);
  draw_lenses(lenses, buffer);
  int kept = 0, tinted = 0;
  for (std::size_t i = 0; i < kRotoBufferBytes; ++i) {
    // Inside a ball a pixel takes a source colour 9 tinted to 0x89 or keeps its own colour when
    // the source is 0; outside, the fill is unchanged.
    if (buffer[i] == (9 | 0x80)) ++tinted;
    else if (buffer[i] == (i % 2 == 0 ? 0 : 9)) ++kept;
  }
  EXPECT_EQ(kept + tinted, static_cast<int>(kRotoBufferBytes));
  EXPECT_GT(tinted, 1000);
}

TEST_F(LensFixture, TintedTwiceStaysTintedAndColour255Stays) {
  for (std::uint8_t colour : {5, 255}) {
    // Both balls on one spot: a 5 tinted once is 0x85, and 0x85 read and tinted again stays 0x85;
    // 255 | 0x80 is 255, so every byte stays 255.
    fill(colour == 5 ? [](int, int) -> std::uint8_t { return 5; } : [](int, int) -> std::uint8_t { return 255; });
    lenses.lens_hop[1] = lenses.lens_hop[0];  // overlapping balls
    lenses.lens_x[1] = lenses.lens_x[0];
    draw_lenses(lenses, buffer);
    const auto outside = std::count(buffer, buffer + kRotoBufferBytes, colour);
    const auto tinted = std::count(buffer, buffer + kRotoBufferBytes, colour | 0x80);
    EXPECT_EQ(colour == 255 ? outside : outside + tinted, static_cast<long>(kRotoBufferBytes));
  }
}

// What a ball shows: box pixel (y, x) takes the source LensTable gives for
// box row x, column y, tinted; colour 0 sources leave the pixel alone.
void reference_ball(LensState& lenses, std::vector<std::uint8_t>& picture, int ball) {
  const int row = place_ball(lenses, ball);
  // Sources are read from a copy taken before this ball, so a pixel the ball has already written
  // is never read again as a source.
  const std::vector<std::uint8_t> before = picture;
  for (int y = 0; y < kLensBox && row + y < kRotoHeight; ++y)
    for (int x = 0; x < kLensBox; ++x) {
      // Rows and columns are swapped in the lookup, which mirrors each ball across its diagonal.
      const std::int32_t e = lenses.LensTable[x * kLensBox + y];
      if (e == 0) continue;
      const std::uint8_t v = before[lenses.lens_pos + e];
      if (v != 0) picture[lenses.lens_pos + y * 256 + x] = v | 0x80;
    }
}

TEST_F(LensFixture, OverlappingBallsShowTheSecondOverTheFirstMirroredAcrossTheDiagonal) {
  fill([](int y, int x) -> std::uint8_t { return static_cast<std::uint8_t>((x * 3 + y * 5) % 97 % 60); });
  // 40 ticks move the balls off their start; ball 1 is then set 10 columns right of ball 0 on the
  // same hop.
  for (int tick = 0; tick < 40; ++tick) update_lens_clocks(lenses), update_lens_x(lenses);
  lenses.lens_hop[1] = lenses.lens_hop[0];
  lenses.lens_x[1] = static_cast<std::uint16_t>(lenses.lens_x[0] + 10);
  std::vector<std::uint8_t> expected(buffer, buffer + kRotoBufferBytes);
  reference_ball(lenses, expected, 0);
  reference_ball(lenses, expected, 1);
  draw_lenses(lenses, buffer);
  // Drawing ball 0, then ball 1 over its result, must give exactly the reference.
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer));
  // The boxes do overlap here, so the order is seen.
  std::vector<std::uint8_t> tinted_by_first(buffer, buffer + kRotoBufferBytes);
  EXPECT_NE(place_ball(lenses, 0), -1);
  const int first = lenses.lens_pos;
  place_ball(lenses, 1);
  // Box origins closer than 62 in both directions, the sum of two radii of 31, leave room for the
  // balls to overlap.
  EXPECT_LT(std::abs(static_cast<int>(lenses.lens_pos) % 256 - first % 256), 62);
  EXPECT_LT(std::abs(static_cast<int>(lenses.lens_pos) / 256 - first / 256), 62);
}

// Boxes at the top and at the bottom reach sources outside RotoBuffer: they
// show the nearest edge row, never memory outside it, and nothing is
// written below row 199.
TEST_F(LensFixture, SourcesOutsideTheBufferShowTheEdgeRow) {
  // Colours 1 to 100 are never 0, so every ball pixel is tinted.
  fill([](int y, int x) -> std::uint8_t { return static_cast<std::uint8_t>(1 + (y * 7 + x) % 100); });
  struct Place {
    std::uint16_t phase, hop;
    int row;
  } places[] = {{64, 0, 0}, {0, 44, 140}};
  for (const Place& place : places) {
    lenses.lens_phase = place.phase;
    lenses.lens_hop[0] = lenses.lens_hop[1] = place.hop;
    const std::vector<std::uint8_t> before(buffer, buffer + kRotoBufferBytes);
    ASSERT_EQ(place_ball(lenses, 0), place.row);
    const std::int32_t pos = lenses.lens_pos;
    draw_lenses(lenses, buffer);
    EXPECT_TRUE(guards_intact());
    EXPECT_EQ(std::count(buffer, buffer + kRotoBufferBytes, kGuardColour | 0x80), 0);
    // Ball 0 is drawn first; where ball 1 does not cover it, each pixel shows
    // its source row clamped to 0..199.
    lenses.lens_pos = static_cast<std::uint16_t>(pos);
    int checked = 0;
    for (int y = 0; y < kLensBox && place.row + y < kRotoHeight; ++y)
      for (int x = 0; x < kLensBox; ++x) {
        const std::int32_t e = lenses.LensTable[x * kLensBox + y];
        if (e == 0) continue;
        const std::int32_t source = pos + e;
        const int row = std::clamp(source >> 8, 0, kRotoHeight - 1);
        // Only sources whose row lies outside 0 to 199 are checked here.
        if (row == source >> 8) continue;
        const std::uint8_t shown = buffer[pos + y * 256 + x];
        const std::uint8_t want = before[row * 256 + (source & 255)] | 0x80;
        // Ball 1 may cover some of ball 0's pixels, so matches are counted instead of requiring
        // all.
        if (shown == want) ++checked;
      }
    EXPECT_GT(checked, 10) << "box at row " << place.row;
  }
}

}  // namespace
