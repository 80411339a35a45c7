// The dot cloud: its generator, spin, plotting and the echo palette cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/dot_cloud/dot_renderer.h"
#include "scenes/dot_cloud/echo_compositor.h"

namespace {

// Used by the tests as the matrix at rest: the diagonal 512 acts as one, so each dot is plotted
// from its own coordinates.
constexpr std::int32_t kIdentity[9] = {512, 0, 0, 0, 512, 0, 0, 0, 512};

// The bitmap is 40 bytes per 320-pixel row, with the leftmost pixel in the top bit. For example, x
// = 317 reads byte 39 of the row, bit 7 - 5 = 2.
bool lit(const std::vector<std::uint8_t>& bitmap, int x, int y) { return (bitmap[y * 40 + x / 8] >> (7 - x % 8)) & 1; }

}  // namespace

// The generator is seeded, so the first dots are fixed. Across the whole cloud every coordinate
// stays within -192..191.
TEST(DotCloud, SeedGivesTheKnownFirstDotsAndStaysInTheCube) {
  DotCloudState state;
  make_dot_cloud(state);
  const Dot first[4] = {{120, -181, -49}, {-15, -115, 87}, {-117, 172, -29}, {38, 80, 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(state.DotCloud[i].x, first[i].x) << i;
    EXPECT_EQ(state.DotCloud[i].y, first[i].y) << i;
    EXPECT_EQ(state.DotCloud[i].z, first[i].z) << i;
  }
  std::int16_t low = 0, high = 0;
  for (const Dot& d : state.DotCloud)
    for (std::int16_t c : {d.x, d.y, d.z}) {
      low = std::min(low, c);
      high = std::max(high, c);
    }
  EXPECT_EQ(low, -192);
  EXPECT_EQ(high, 191);
}

// r1 climbs 4, 5, 6 and r3 falls 1 to -3. From the fifth call on, the rates stay at 6, 3, -3.
TEST(DotCloud, SpinRampClimbsInStagesThenHolds) {
  DotCloudState state;
  const SpinSteps expected[] = {{4, 3, 1}, {5, 3, 0}, {6, 3, -1}, {6, 3, -2}, {6, 3, -3}, {6, 3, -3}, {6, 3, -3}};
  for (const SpinSteps& e : expected) {
    spin_ramp(state);
    EXPECT_EQ(state.SpinRates.r1, e.r1);
    EXPECT_EQ(state.SpinRates.r2, e.r2);
    EXPECT_EQ(state.SpinRates.r3, e.r3);
  }
}

// One turn is 512 steps and angles wrap both ways: 510 + 6 = 516 becomes 4, and 1 - 3 = -2 becomes
// 510.
TEST(DotCloud, SpinKeepsAnglesWithinOneTurnBothWays) {
  DotCloudState state;
  state.SpinRates = {6, 3, -3};
  Angles angles = {510, 0, 1};
  spin_angles(state, angles);
  EXPECT_EQ(angles.a1, 4);
  EXPECT_EQ(angles.a2, 3);
  EXPECT_EQ(angles.a3, 510);
}

// Pixel bits repeat every 8 columns: 317 % 8 = 5 gives 0x80 >> 5 = 0x04. Column 319 falls in byte
// 319 / 8 = 39.
TEST(DotCloud, PlotTablesGiveRowStartsAndPixelBits) {
  DotCloudState state;
  build_plot_tables(state);
  EXPECT_EQ(state.RowOffsetTable[0], 0u);
  EXPECT_EQ(state.RowOffsetTable[198], 198u * 40);
  EXPECT_EQ(state.RowOffsetTable[239], 239u * 40);
  EXPECT_EQ(state.PixelBitTable[0], 0x80);
  EXPECT_EQ(state.PixelBitTable[7], 0x01);
  EXPECT_EQ(state.PixelBitTable[317], 0x04);
  EXPECT_EQ(ColumnByteTable[319], 39u);
}

// One dot, drawn alone with the matrix at rest: X = 160x / (z + 550) + 160,
// Y = 160y / (z + 550) + 100.
struct PlotCase {
  const char* name;
  Dot dot;
  int x, y;  // the pixel expected lit, or -1 when the dot is dropped
};

// Gives each instantiated case its name in failure output.
void PrintTo(const PlotCase& c, std::ostream* os) { *os << c.name; }

class PlotTest : public testing::TestWithParam<PlotCase> {};

TEST_P(PlotTest, LightsExactlyTheProjectedPixel) {
  const PlotCase& c = GetParam();
  DotCloudState state;
  build_plot_tables(state);
  // Every dot gets the same coordinates, so all of them must land on one pixel, or none.
  state.DotCloud.fill(c.dot);
  std::vector<std::uint8_t> bitmap(kBitmapBytes);
  draw_dot_cloud(state, kIdentity, bitmap.data());
  const int set = static_cast<int>(std::count_if(bitmap.begin(), bitmap.end(), [](std::uint8_t b) { return b != 0; }));
  if (c.x < 0) {
    EXPECT_EQ(set, 0);
    return;
  }
  ASSERT_EQ(set, 1);
  EXPECT_TRUE(lit(bitmap, c.x, c.y));
  // A single byte equal to the one-bit mask proves that byte holds exactly one lit bit.
  EXPECT_EQ(std::count(bitmap.begin(), bitmap.end(), 0x80 >> (c.x % 8)), 1);
}

// Worked edges: 160 * 544 / 550 = 158 gives column 318, but 547 gives 159, which lands on the
// dropped column 319. 160 * 340 / 550 = 98 gives row 198, while z = -1 makes 160 * 340 / 549 = 99,
// the dropped row 199. With z = -150 the divisor is 400, so (100, 50) lands at (160 + 40, 100 +
// 20).
INSTANTIATE_TEST_SUITE_P(
    Bounds, PlotTest,
    testing::Values(PlotCase{"centre", {0, 0, 0}, 160, 100},
                    // -160 / 550 truncates to 0, not down to -1.
                    PlotCase{"negative_quotient_truncates_toward_zero", {-1, -1, 0}, 160, 100},
                    PlotCase{"nearer_dots_spread_wider", {100, 50, -150}, 200, 120},
                    PlotCase{"column_318_is_lit", {544, 0, 0}, 318, 100},
                    PlotCase{"column_319_is_not", {547, 0, 0}, -1, -1},
                    PlotCase{"row_198_is_lit", {0, 340, 0}, 160, 198},
                    PlotCase{"row_199_is_not", {0, 340, -1}, -1, -1},
                    PlotCase{"left_of_column_0_wraps_high_and_drops", {-560, 0, 0}, -1, -1},
                    PlotCase{"above_row_0_wraps_high_and_drops", {0, -350, 0}, -1, -1}),
    [](const auto& info) { return info.param.name; });

TEST(DotCloud, TurnedCloudStaysInsideTheBitmap) {
  DotCloudState state;
  make_dot_cloud(state);
  build_plot_tables(state);
  // A quarter turn about one axis: x' = -y, y' = x.
  const std::int32_t turn[9] = {0, -512, 0, 512, 0, 0, 0, 0, 512};
  std::vector<std::uint8_t> rest(kBitmapBytes), turned(kBitmapBytes);
  draw_dot_cloud(state, kIdentity, rest.data());
  draw_dot_cloud(state, turn, turned.data());
  const Dot d = state.DotCloud[0];  // (120, -181, -49)
  const int rest_x = 160 * d.x / (d.z + 550) + 160, rest_y = 160 * d.y / (d.z + 550) + 100;
  EXPECT_TRUE(lit(rest, rest_x, rest_y));
  EXPECT_TRUE(lit(turned, 160 * -d.y / (d.z + 550) + 160, 160 * d.x / (d.z + 550) + 100));
  // More than 700 non-zero bytes shows most dots survive the plot.
  EXPECT_GT(std::count_if(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; }), 700);
}

// PlaneCycle entry e's map mask is the plane the pass after it writes; its
// shades give 4 to that plane, 3 to the one written a pass earlier, and so
// on, and a pixel takes the shade of its youngest plane.
TEST(EchoPalette, ShadesFollowThePlaneOrderAndTheYoungestPlaneWins) {
  // Entries 0..3 write planes 0, 3, 2, 1 in turn.
  const int written[4] = {0, 3, 2, 1};  // the plane of each entry's map mask
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(PlaneCycle[e].map_mask, 1 << written[e]) << e;
    EXPECT_EQ(plane_shade(e, 0), 0);
    for (int value = 1; value < 16; ++value) {
      int expected = 0;
      // Ages run from oldest to youngest, so the youngest plane's shade is set last and wins. For
      // entry 1 with value 9, plane 0 (age 1) sets 3, then plane 3 (age 0) sets 4.
      for (int age = 3; age >= 0; --age)
        if (value & (1 << written[(e + 4 - age) % 4])) expected = 4 - age;
      EXPECT_EQ(plane_shade(e, value), expected) << "entry " << e << " value " << value;
    }
  }
}

TEST(EchoPalette, PaletteTakesThreeBytesOfEachPackedShade) {
  DotCloudState state;
  const std::array<std::uint8_t, 48> colours = plane_palette(state, 1);
  // Entry 1: value 8 (plane 3) is shade 4, value 1 (plane 0) shade 3.
  EXPECT_EQ(std::vector<std::uint8_t>(colours.begin() + 24, colours.begin() + 27), (std::vector<std::uint8_t>{53, 55, 63}));
  EXPECT_EQ(std::vector<std::uint8_t>(colours.begin() + 3, colours.begin() + 6), (std::vector<std::uint8_t>{35, 22, 45}));
  // Pixel value 0, with no plane set, stays black.
  EXPECT_EQ(std::vector<std::uint8_t>(colours.begin(), colours.begin() + 3), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(EchoPalette, FadeReachesWhiteAtTheNinthStepAndPacksWithAZeroFourthByte) {
  DotCloudState state;
  fade_shades(state);  // k = 0: the base shades
  EXPECT_EQ(state.ShadeWork, BaseShades);
  fade_shades(state);  // k = 8: shade 1 red = (63 * 8 >> 6) + (7 * 56 >> 6) = 7 + 6
  EXPECT_EQ(state.ShadeWork[3], 13);
  // Steps 2..7 reach k = 56, which is still short of white.
  for (int step = 2; step < 8; ++step) fade_shades(state);
  EXPECT_NE(state.ShadeWork, WhiteShades);
  fade_shades(state);  // k = 64
  EXPECT_EQ(state.ShadeWork, WhiteShades);
  // white_fade counts the calls, nine in all.
  EXPECT_EQ(state.white_fade, 9);
  // Prefilling with 0xEE makes the test catch a fourth byte that pack_shades leaves unwritten
  // instead of zeroing.
  state.ShadePalette.fill(0xEE);
  pack_shades(state);
  for (int s = 0; s < kShadeCount; ++s) {
    EXPECT_EQ(state.ShadePalette[4 * s], 63);
    EXPECT_EQ(state.ShadePalette[4 * s + 3], 0);
  }
}

// Strip k comes from slot (echo_index + k), wrapping past the ring's end, at offset k strips into
// that slot. For example, 3 + 48 lands on slot 1 and 49 + 1 on slot 0.
TEST(EchoRing, StripKComesFromTheSlotKPlacesOnInTheRing) {
  DotCloudState state;
  std::vector<std::uint8_t> slots(kEchoSlots * kBitmapBytes);
  for (int i = 0; i < kEchoSlots; ++i) state.EchoRing[i] = &slots[i * kBitmapBytes];
  state.echo_index = 3;
  EXPECT_EQ(echo_strip_source(state, 0), state.EchoRing[3]);
  EXPECT_EQ(echo_strip_source(state, 48), state.EchoRing[1] + 48 * kStripBytes);
  state.echo_index = 49;
  EXPECT_EQ(echo_strip_source(state, 1), state.EchoRing[0] + kStripBytes);
}
