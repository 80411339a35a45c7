/*
 * Tests for the rotating, zooming picture: the builders of the zoom table and the tiled texture,
 * the per-tick update of zoom, drift and angle, the start and step values derived from them, and
 * the renderer's output. The fixture builds the half-sine and zoom tables and points the state at
 * a texture and a buffer that it owns. Each test then sets angle, zoom and drift directly before
 * calling update_roto, roto_params or render_rotozoom. In the turned-grid test, roto_params is
 * called after rendering to read back the start and step values, and each sampled texel is worked
 * out again from them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/tables.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/roto_renderer.h"

namespace {

// A fresh rotating picture with its tables built, over a texture and a
// buffer of its own.
struct RotoFixture : ::testing::Test {
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(kTextureSize * kTextureSize);
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kRotoBufferBytes);
  // The half-sine table is not part of RotoState and is passed to both roto_params and
  // render_rotozoom.
  std::int16_t half_sine[256] = {};
  RotoState roto;
  void SetUp() override {
    build_half_sine_table(half_sine);
    build_zoom_table(roto.ZoomTable);
    // Every texel different from its neighbours in both directions.
    for (int v = 0; v < kTextureSize; ++v)
      for (int u = 0; u < kTextureSize; ++u) texture[v * kTextureSize + u] = static_cast<std::uint8_t>(u * 7 + v * 13);
    // The state only points into the fixture's vectors, which must therefore outlive every call
    // that renders.
    roto.TileTexture = texture.data();
    roto.RotoBuffer = buffer.data();
  }
};

TEST(RotoTables, ZoomTableSpansFortyToSixHundredForty) {
  RotoState roto;
  build_zoom_table(roto.ZoomTable);
  EXPECT_EQ(roto.ZoomTable[0], 640);
  EXPECT_EQ(roto.ZoomTable[128], 40);
  for (int k = 0; k < 256; ++k) {
    EXPECT_GE(roto.ZoomTable[k], 40);
    EXPECT_LE(roto.ZoomTable[k], 640);
  }
}

TEST(RotoTables, TileTextureHoldsThePictureTwoByTwo) {
  // The texture is prefilled with 0xEE, so a texel the builder skips fails the comparison.
  std::vector<std::uint8_t> picture(kPictureSize * kPictureSize), texture(kTextureSize * kTextureSize, 0xEE);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 31 + (i >> 7));
  build_tile_texture(texture.data(), picture.data());
  for (int v = 0; v < kTextureSize; ++v)
    for (int u = 0; u < kTextureSize; ++u)
      ASSERT_EQ(texture[v * kTextureSize + u], picture[(v % kPictureSize) * kPictureSize + u % kPictureSize])
          << u << "," << v;
}

// The phase wraps from 255 to 0 before the table is read, and the zoom is the entry plus 100: 640
// + 100 = 740 at phase 0, and 40 + 100 = 140 at phase 128.
TEST_F(RotoFixture, ZoomIsSevenFortyAtPhaseZeroAndOneFortyAtPhase128) {
  roto.zoom_phase = 255;
  update_roto(roto);
  EXPECT_EQ(roto.zoom_phase, 0);
  EXPECT_EQ(roto.zoom, 740);
  roto.zoom_phase = 127;
  update_roto(roto);
  EXPECT_EQ(roto.zoom, 140);
}

TEST_F(RotoFixture, DriftBouncesAtPlusAndMinus199) {
  std::vector<int> seen;
  // Drift starts at 0 and moves by 2 each tick; past ±199 it is clamped and the step flips, so 198
  // + 2 = 200 becomes 199, then 197.
  for (int tick = 0; tick < 302; ++tick) {
    update_roto(roto);
    seen.push_back(roto.drift);
  }
  EXPECT_EQ(seen[0], 2);
  EXPECT_EQ(seen[98], 198);
  EXPECT_EQ(seen[99], 199);  // 200 becomes 199, turning round
  EXPECT_EQ(seen[100], 197);
  EXPECT_EQ(seen[198], 1);
  EXPECT_EQ(seen[199], -1);
  EXPECT_EQ(seen[297], -197);
  EXPECT_EQ(seen[298], -199);
  EXPECT_EQ(seen[299], -199);  // -201 becomes -199
  EXPECT_EQ(seen[300], -197);
  EXPECT_EQ(roto.drift_step, 2);
  // The angle advances by one per tick and wraps at 256, so 302 ticks leave 46.
  EXPECT_EQ(roto.roto_angle, 302 & 255);
}

TEST_F(RotoFixture, ParamsKeepOnlyTheLow16BitsOfTheStartProducts) {
  struct Case {
    std::uint16_t angle, zoom;
    std::int16_t drift;
    std::int32_t step_u, step_v, start_u, start_v;
  };
  const Case cases[] = {
      // Upright: step_v 0, step_u = zoom; (-128 - 199) * 740 = -241980 keeps 20164.
      {0, 740, 199, 740, 0, 10082, 0},
      {0, 256, 0, 256, 0, -16384, 0},
      // A quarter turn: (0 - 128) * -740 = 94720 keeps its low word 29184.
      {64, 740, 0, 0, -740, 0, 14592},
      // Half a turn: (-128 + 5) * -141 = 17343 fits in 16 bits.
      {128, 141, -5, -141, 0, 8671, 0},
      // 222 * 740 / 256 = 641.7 and -126 * 740 / 256 = -364.2 round down;
      // (-128 - 50) * 641 = -114098 keeps 16974, (50 - 128) * -365 = 28470.
      {21, 740, 50, 641, -365, 8487, 14235},
  };
  // Each start is the product's low word, read as signed and halved: 20164 / 2 = 10082 and -32768
  // / 2 = -16384. The odd 17343 gives 8671, which is why the range check below holds.
  for (const Case& c : cases) {
    roto.roto_angle = c.angle;
    roto.zoom = c.zoom;
    roto.drift = c.drift;
    roto_params(roto, half_sine);
    EXPECT_EQ(roto.step_u, c.step_u) << c.angle;
    EXPECT_EQ(roto.step_v, c.step_v) << c.angle;
    EXPECT_EQ(roto.start_u, c.start_u) << c.angle;
    EXPECT_EQ(roto.start_v, c.start_v) << c.angle;
    EXPECT_GE(roto.start_u, -16384);
    EXPECT_LE(roto.start_u, 16383);
  }
}

// With a step of one texel and each pixel pair sharing a texel, pixel x reads column x / 2 - 63,
// wrapped to 0..255, and row y / 2.
TEST_F(RotoFixture, UprightUnitZoomShowsTextureRowsAndColumnsDoubled) {
  roto.roto_angle = 0;
  roto.zoom = 256;
  roto.drift = 0;
  render_rotozoom(roto, half_sine);
  for (int y = 0; y < kRotoHeight; ++y)
    for (int x = 0; x < kRotoWidth; ++x) {
      // The first texel is read one step after the start (-64 texels).
      const int u = (x / 2 - 63) & 255, v = y / 2;
      ASSERT_EQ(buffer[y * kRotoWidth + x], texture[v * kTextureSize + u]) << x << "," << y;
    }
}

// Each texel column steps by (step_u, step_v), each row pair by
// (-step_v, step_u), and coordinates wrap at 256 texels whatever the sign.
TEST_F(RotoFixture, EveryAngleAndZoomSamplesAlongTheTurnedGrid) {
  for (std::uint16_t angle : {0, 17, 64, 100, 128, 200, 255})
    for (std::uint16_t z : {140, 433, 740})
      for (std::int16_t d : {-199, 0, 123}) {
        roto.roto_angle = angle;
        roto.zoom = z;
        roto.drift = d;
        render_rotozoom(roto, half_sine);
        roto_params(roto, half_sine);
        for (int p = 0; p < kRotoHeight / 2; p += 11)
          for (int t = 0; t < kRotoWidth / 2; t += 7) {
            const std::int32_t u = roto.start_u - p * roto.step_v + (t + 1) * roto.step_u;
            const std::int32_t v = roto.start_v + p * roto.step_u + (t + 1) * roto.step_v;
            // Coordinates carry 8 fraction bits, and the masked high byte picks the texel, so
            // negative values wrap as well.
            const std::uint8_t want = texture[((v >> 8) & 255) * kTextureSize + ((u >> 8) & 255)];
            // Each texel fills a 2×2 block of the buffer.
            for (int dy : {0, 1})
              for (int dx : {0, 1})
                ASSERT_EQ(buffer[(2 * p + dy) * kRotoWidth + 2 * t + dx], want)
                    << "angle " << angle << " zoom " << z << " drift " << d << " at " << t << "," << p;
          }
      }
}

}  // namespace

TEST(RotoPicture, UsesColours1To69AndBlack255) {
  const std::uint8_t* pixels = RotoPictureImage + kRixPixels;
  bool black = false;
  for (int i = 0; i < kPictureSize * kPictureSize; ++i) {
    ASSERT_TRUE((pixels[i] >= 1 && pixels[i] <= 69) || pixels[i] == 255) << i;
    black |= pixels[i] == 255;
  }
  EXPECT_TRUE(black);
  const std::uint8_t* palette = RotoPictureImage + kRixPalette;
  for (int c : {0, 255}) EXPECT_EQ(palette[3 * c] | palette[3 * c + 1] | palette[3 * c + 2], 0) << c;
  // The little-endian words at bytes 4 and 6 of the picture both read 128.
  EXPECT_EQ(RotoPictureImage[4] | RotoPictureImage[5] << 8, 128);
  EXPECT_EQ(RotoPictureImage[6] | RotoPictureImage[7] << 8, 128);
}
