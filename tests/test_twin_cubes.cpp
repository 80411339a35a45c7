// The twin cubes: projection, depth colours and faces; the block picture,
// the ring buffers' window and the reveal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "block_picture/block_picture.h"
#include "scenes/twin_cubes/cubes.h"

namespace {

// Every byte starts at 3 so that `expect_rectangle` can tell drawn bytes from untouched ones;
// every colour the tests expect is above 3.
struct CubeFixture : testing::Test {
  TwinCubeState cubes;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kDelayBufferBytes, 3);
  RenderState render;
  void SetUp() override {
    // The expected corners and depth colours below hold for this offset; the projection test uses
    // the same value.
    cubes.cube_depth_offset = 170;
    set_render_target(render, buffer.data(), kDelayWidth, kDelayRows);
    render.span_filler = fill_spans_keep_brighter;
  }
  // Every byte of the buffer: `inside` within the rectangle, 3 elsewhere.
  void expect_rectangle(int left, int top, int right, int bottom, std::uint8_t inside) {
    // The whole buffer is checked, so a stray byte outside the rectangle fails as well as a wrong
    // one inside.
    for (int y = 0; y < kDelayRows; ++y)
      for (int x = 0; x < kDelayWidth; ++x) {
        const bool in = x >= left && x <= right && y >= top && y <= bottom;
        ASSERT_EQ(buffer[y * kDelayWidth + x], in ? inside : 3) << x << ", " << y;
      }
  }
};

// At angles zero the corners span x 43..133 and y 54..137, yet the fill covers columns 43..132 and
// rows 54..136: the right and bottom edges are not drawn.
TEST_F(CubeFixture, AtAnglesZeroOnlyTheNearFaceShows) {
  project_cube(cubes, {0, 0, 0});
  const CubeCorner expected[4] = {{43, 137, -110}, {133, 137, -110}, {133, 54, -110}, {43, 54, -110}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(cubes.ProjectedCube[k].x, expected[k].x) << k;
    EXPECT_EQ(cubes.ProjectedCube[k].y, expected[k].y) << k;
    EXPECT_EQ(cubes.ProjectedCube[k].z, expected[k].z) << k;
  }
  draw_cube(cubes, render);
  // Drawing the same face again must leave 84, since the filler keeps the brighter colour and both
  // draws give the same one.
  draw_cube(cubes, render);  // the second cube coincides
  expect_rectangle(43, 54, 132, 136, 84);
}

TEST_F(CubeFixture, CornerColoursGrowTowardsTheViewer) {
  project_cube(cubes, {0, 0, 0});
  // Pairs of corner depth and resulting colour; smaller z gives a larger colour, with the face at
  // -110 between (84).
  const std::pair<std::int16_t, std::uint8_t> depths[] = {{-190, 104}, {0, 56}, {190, 9}};
  for (const auto& [z, colour] : depths) {
    for (CubeCorner& c : cubes.ProjectedCube) c.z = z;
    // Without the refill the 104 from the first depth would stay, because the filler keeps the
    // larger value, and 56 and 9 would never show.
    std::fill(buffer.begin(), buffer.end(), 3);
    draw_cube(cubes, render);
    expect_rectangle(43, 54, 132, 136, colour);
  }
}

TEST_F(CubeFixture, NearerSurfaceWinsWhereTheCubesOverlap) {
  project_cube(cubes, {0, 0, 0});
  draw_cube(cubes, render);
  // The second cube turned an eighth of a turn: its near edge is nearer than
  // the first cube's face, its far sides are not.
  project_cube(cubes, {0, 64, 0});
  draw_cube(cubes, render);
  const auto at = [&](int x, int y) { return buffer[y * kDelayWidth + x]; };
  EXPECT_GT(at(88, 96), 84);   // the edge in the middle, nearer
  EXPECT_EQ(at(50, 96), 84);   // near the first cube's left side
}

// Stepping by 8 gives 64 values per angle and 262144 projections. A corner may equal kDelayWidth
// or kDelayRows, because the right and bottom edges are not drawn.
TEST(CubeProjection, EveryAngleStaysInsideTheRingBuffer) {
  TwinCubeState cubes;
  cubes.cube_depth_offset = 170;
  for (int a1 = 0; a1 < 512; a1 += 8)
    for (int a2 = 0; a2 < 512; a2 += 8)
      for (int a3 = 0; a3 < 512; a3 += 8) {
        project_cube(cubes, {static_cast<std::uint16_t>(a1), static_cast<std::uint16_t>(a2), static_cast<std::uint16_t>(a3)});
        for (const CubeCorner& c : cubes.ProjectedCube)
          ASSERT_TRUE(c.x >= 0 && c.x <= kDelayWidth && c.y >= 0 && c.y <= kDelayRows) << a1 << " " << a2 << " " << a3;
      }
}

TEST(BlockPicture, UsesColours0To14OfTheDuskPalette) {
  const std::uint8_t dusk[16][3] = {{0, 0, 0},    {24, 7, 16},  {29, 10, 16}, {35, 14, 17}, {41, 21, 19}, {47, 31, 25},
                                    {53, 42, 31}, {38, 38, 38}, {32, 32, 32}, {26, 26, 26}, {20, 20, 20}, {14, 14, 14},
                                    {0, 0, 0},    {1, 25, 0},   {14, 32, 7},  {63, 63, 63}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(BlockPalette[3 * i + c], dusk[i][c]) << i;
  // The image starts with this four-character tag, then its width and height as little-endian
  // 16-bit values.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(BlockPictureImage), 4), "RIX3");
  EXPECT_EQ(BlockPictureImage[4] | BlockPictureImage[5] << 8, kBlockColumns);
  EXPECT_EQ(BlockPictureImage[6] | BlockPictureImage[7] << 8, kBlockRows);
  // No cell is above 14, so colour 15 of the palette is never used by the picture.
  for (int i = 0; i < kBlockColumns * kBlockRows; ++i) ASSERT_LE(BlockPicture[i], 14) << i;
}

TEST(BlockPicture, EachByteBecomesAnEightByEightBlock) {
  std::vector<std::uint8_t> picture(40 * 25), screen(320 * 200, 0xEE);
  // Each cell's value depends on both its column and its row, so a block copied from the wrong
  // cell fails; 40 x 25 cells of 8 x 8 cover 320 x 200.
  for (int i = 0; i < 1000; ++i) picture[i] = static_cast<std::uint8_t>(i % 15 + i / 40);
  expand_block_picture(picture.data(), screen.data());
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(screen[y * 320 + x], picture[(y / 8) * 40 + x / 8]) << x << ", " << y;
}

TEST(DelayRing, RefillCopiesThePictureWindow) {
  std::vector<std::uint8_t> screen(320 * 200), buffer(kDelayBufferBytes + 1, 0xEE);
  // Each pixel holds x + y (truncated to a byte), so a window taken from the wrong row or column
  // shows up.
  for (int i = 0; i < 64000; ++i) screen[i] = static_cast<std::uint8_t>(i % 320 + i / 320);
  refill_delay_buffer(screen.data(), buffer.data());
  for (int v = 0; v < kDelayRows; ++v)
    for (int u = 0; u < kDelayWidth; ++u) ASSERT_EQ(buffer[v * kDelayWidth + u], screen[(v + 4) * 320 + u + 72]);
  // The guard byte past the end checks that the refill writes exactly kDelayBufferBytes.
  EXPECT_EQ(buffer[kDelayBufferBytes], 0xEE);
}

// Row r of band j = r / 10 must appear at frame 2j + 3 + r % 10; e.g. row 195 is band 19, row 5,
// frame 38 + 3 + 5 = 46.
TEST(Reveal, BandsUncoverOneRowPerFrameTopFirst) {
  std::int16_t counters[kRevealBands];
  reset_reveal_counters(counters);
  std::vector<int> frame_of_row(200, -1);
  for (int t = 0; t < 74; ++t) {
    std::uint16_t rows[kRevealBands];
    const int n = reveal_step(counters, rows);
    for (int i = 0; i < n; ++i) {
      ASSERT_LT(rows[i], 200);
      // A row returned by two different steps fails here.
      ASSERT_EQ(frame_of_row[rows[i]], -1) << "row " << rows[i] << " twice";
      frame_of_row[rows[i]] = t;
    }
  }
  for (int r = 0; r < 10; ++r) EXPECT_EQ(frame_of_row[r], r + 3) << r;               // band 0: frames 3..12
  for (int r = 190; r < 200; ++r) EXPECT_EQ(frame_of_row[r], r - 190 + 41) << r;     // band 19: frames 41..50
  for (int r = 0; r < 200; ++r) EXPECT_EQ(frame_of_row[r], 2 * (r / 10) + 3 + r % 10) << r;
}

}  // namespace
