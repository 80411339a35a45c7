// The turning ring discs: the picture, its prepared sizes and shifts, the
// projection and motion, and the exclusive-or into the ring plane.
#include <gtest/gtest.h>

#include <vector>

#include "common/rotation.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/text_pages/ring_discs.h"

namespace {

const std::uint8_t* ring_bitmap() { return RingBitmapImage + kRixPixels; }

bool bit(const std::uint8_t* image, int pitch, int row, int column) {
  return (image[row * pitch + column / 8] >> (7 - column % 8)) & 1;
}

// Ink runs along one row of 112 one-bit pixels.
int runs(const std::uint8_t* image, int row) {
  int count = 0;
  for (int u = 0; u < kRingBitmapSize; ++u)
    if (bit(image, kRingImageRowBytes, row, u) && (u == 0 || !bit(image, kRingImageRowBytes, row, u - 1))) ++count;
  return count;
}

// The 320 images over plain buffers, prepared from the show's picture.
struct RingImagesFixture : ::testing::Test {
  std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(kRingImageCount * kRingImageBytes, 0xA5);
  std::vector<std::uint8_t> plane = std::vector<std::uint8_t>(kRingPlaneBytes);
  RingDiscState state;
  void SetUp() override {
    for (int i = 0; i < kRingImageCount; ++i) state.RingImages[i] = &blocks[i * kRingImageBytes];
    state.RingPlane = plane.data();
    prepare_ring_images(state, ring_bitmap());
  }
  const std::uint8_t* image(int size, int shift) const { return state.RingImages[size * kRingShifts + shift]; }
};

}  // namespace

TEST(RingBitmap, FourRingsRoundADotInsideRowsAndColumnsTwelveToAHundred) {
  const std::uint8_t* p = ring_bitmap();
  int top = 112, bottom = -1, left = 112, right = -1;
  for (int y = 0; y < kRingBitmapSize; ++y)
    for (int x = 0; x < kRingBitmapSize; ++x) {
      ASSERT_LE(p[y * 112 + x], 1);
      ASSERT_EQ(p[y * 112 + x], p[(112 - y) % 112 * 112 + x]) << "mirrored about row 56: " << x << "," << y;
      ASSERT_EQ(p[y * 112 + x], p[x * 112 + y]) << "mirrored about the diagonal: " << x << "," << y;
      if (p[y * 112 + x] == 0) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  EXPECT_EQ(top, 12);
  EXPECT_EQ(bottom, 100);
  EXPECT_EQ(left, 12);
  EXPECT_EQ(right, 100);
  // Along the middle row: four rings on each side of the dot.
  int middle_runs = 0;
  for (int x = 0; x < kRingBitmapSize; ++x) middle_runs += p[56 * 112 + x] && (x == 0 || !p[56 * 112 + x - 1]);
  EXPECT_EQ(middle_runs, 9);
}

TEST(RingBitmap, ScalingReadsRowRAndColumnUPlusOneOfTheSource) {
  std::vector<std::uint8_t> source(112 * 112), plane(kRingPlaneBytes, 0xEE);
  source[20 * 112 + 40] = 1;
  scale_ring_bitmap(source.data(), 256, plane.data());
  EXPECT_TRUE(bit(plane.data(), kRingImageRowBytes, 20, 39));
  for (std::uint32_t i = 0; i < kRingPlaneShown; ++i)
    if (i != 20 * kRingImageRowBytes + 39 / 8) {
      ASSERT_EQ(plane[i], 0) << i;
    }
  EXPECT_EQ(plane[kRingPlaneShown], 0xEE);  // only the first 8000 bytes are cleared
  // At 2.0 row r reads row 2r and column u reads column 2(u + 1).
  scale_ring_bitmap(source.data(), 512, plane.data());
  EXPECT_TRUE(bit(plane.data(), kRingImageRowBytes, 10, 19));
  EXPECT_EQ(std::count(plane.begin(), plane.begin() + kRingImageBytes, 0), kRingImageBytes - 1);
}

TEST_F(RingImagesFixture, ImageOfSizeAAndShiftSIsTheScaledDiscMovedRightBySPixels) {
  std::vector<std::uint8_t> scaled(kRingPlaneBytes);
  for (int a : {0, 7, 20, 39}) {
    scale_ring_bitmap(ring_bitmap(), static_cast<std::uint16_t>(256 + 8 * a), scaled.data());
    for (int s = 0; s < kRingShifts; ++s)
      for (int r = 0; r < kRingBitmapSize; ++r)
        for (int u = 0; u < kRingBitmapSize; ++u) {
          const bool expected = u >= s && bit(scaled.data(), kRingImageRowBytes, r, u - s);
          ASSERT_EQ(bit(image(a, s), kRingImageRowBytes, r, u), expected) << a << " " << s << " " << r << " " << u;
        }
  }
  EXPECT_EQ(state.ring_scale, 256 + 8 * 39);
}

// Every size the pages show keeps its four rings apart and its dot.
TEST_F(RingImagesFixture, EverySizeShownKeepsItsRingsApart) {
  for (int size = 0; size <= 20; ++size) {
    int middle = 0;
    for (int r = 0; r < kRingBitmapSize; ++r) middle = runs(image(size, 0), r) > runs(image(size, 0), middle) ? r : middle;
    EXPECT_EQ(runs(image(size, 0), middle), 9) << size;
  }
}

TEST(RingDiscs, ProjectionAtRestPlacesThePentagonWithTruncatingDivisions) {
  RingDiscState state;
  const std::int32_t identity[9] = {512, 0, 0, 0, 512, 0, 0, 0, 512};
  project_rings(state, identity);
  // (0, 80, 0): Y = ((48800 / 790 = 61) * 470 >> 9) + 58 = 55 + 58.
  EXPECT_EQ(state.ProjectedRings[0].x, 122);
  EXPECT_EQ(state.ProjectedRings[0].y, 113);
  EXPECT_EQ(state.ProjectedRings[0].z, 0);
  // (0, -65, 47): -39650 / 837 truncates to -47; -47 * 470 >> 9 = -44.
  EXPECT_EQ(state.ProjectedRings[2].y, 14);
  EXPECT_EQ(state.ProjectedRings[2].z, 47);
  // (0, 25, -76): d = 714.
  EXPECT_EQ(state.ProjectedRings[4].y, ((15250 / 714) * 470 >> 9) + 58);
}

// Over a grid of every pose: discs stay within columns 59..184 and rows
// 0..114, the size index within 0..20, and no ink below row 198.
TEST_F(RingImagesFixture, EveryPoseStaysOnScreenWithInkAboveRow199) {
  int last_ink[21] = {};
  for (int size = 0; size <= 20; ++size)
    for (int r = 0; r < kRingBitmapSize; ++r)
      for (int k = 0; k < kRingImageRowBytes; ++k)
        if (image(size, 0)[r * kRingImageRowBytes + k] != 0) last_ink[size] = r;
  std::int32_t matrix[9];
  for (int a1 = 0; a1 < 512; a1 += 4)
    for (int a2 = 0; a2 < 512; a2 += 4)
      for (int a3 = 0; a3 < 512; a3 += 4) {
        const Angles angles = {static_cast<std::uint16_t>(a1), static_cast<std::uint16_t>(a2),
                               static_cast<std::uint16_t>(a3)};
        build_rotation_matrix(angles, matrix);
        project_rings(state, matrix);
        for (const ProjectedRing& p : state.ProjectedRings) {
          const int size = (p.z + 83) >> 3;
          ASSERT_GE(size, 0);
          ASSERT_LE(size, 20);
          ASSERT_GE(p.x, 59);
          ASSERT_LE(p.x, 184);
          ASSERT_GE(p.y, 0);
          ASSERT_LE(p.y, 114);
          ASSERT_LT(p.y + last_ink[size], 199) << a1 << " " << a2 << " " << a3;
        }
      }
}

TEST(RingDiscs, MotionSpinsFourHundredAndTwentyFramesThenTumblesBackToAngleTwoZero) {
  RingDiscState state;
  Angles angles = {0, 0, 0};
  int frames = 0;
  do {
    advance_ring_motion(state, angles);
    ++frames;
    if (frames < 420) {
      EXPECT_EQ(angles.a2, 0) << frames;
    }
  } while (state.ring_clock != 0);
  // Angle 2 runs 2, 4, ... from frame 420 and is back at 0 after 256 steps;
  // by then at least 630 frames have passed.
  EXPECT_EQ(frames, 419 + 256);
  EXPECT_EQ(angles.a2, 0);
  EXPECT_EQ(angles.a1, 4 * frames);
  EXPECT_EQ(angles.a3, frames);
}

TEST(RingDiscs, OverlapsCancelAndRowsPastThePlaneAreLeftOut) {
  std::vector<std::uint8_t> image(kRingImageBytes, 0xFF);
  // A plane of 205 rows followed by a guard that must stay untouched.
  std::vector<std::uint8_t> plane(kRingPlaneBytes + 4000, 0x5A);
  std::fill(plane.begin(), plane.begin() + kRingPlaneBytes, 0);
  xor_ring_image(plane.data(), kRingPlaneRows, image.data(), 150, 10);
  xor_ring_image(plane.data(), kRingPlaneRows, image.data(), 160, 17);
  EXPECT_EQ(plane[150 * 40 + 10], 0xFF);  // first disc alone
  EXPECT_EQ(plane[160 * 40 + 17], 0x00);  // both: cancelled
  EXPECT_EQ(plane[160 * 40 + 24], 0xFF);  // second disc alone
  EXPECT_EQ(plane[(kRingPlaneRows - 1) * 40 + 20], 0x00);
  for (std::size_t i = kRingPlaneBytes; i < plane.size(); ++i) ASSERT_EQ(plane[i], 0x5A) << i;
  // The second disc taken away again leaves the first whole.
  xor_ring_image(plane.data(), kRingPlaneRows, image.data(), 160, 17);
  EXPECT_EQ(plane[160 * 40 + 17], 0xFF);
  EXPECT_EQ(plane[160 * 40 + 24], 0x00);
}

TEST_F(RingImagesFixture, DiscsGoToTheirProjectedPlaceWithTheImageOfTheirDepthAndPixelOffset) {
  std::fill(plane.begin(), plane.end(), 0);
  state.ProjectedRings = {{{61, 5, -80}, {150, 80, 80}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
  // Three discs at the same place cancel to nothing; the two others remain.
  state.ProjectedRings[3] = state.ProjectedRings[2];
  xor_rings(state);
  std::vector<std::uint8_t> expected(kRingPlaneBytes);
  xor_ring_image(expected.data(), kRingPlaneRows, image(0, 61 & 7), 5, 61 / 8);
  xor_ring_image(expected.data(), kRingPlaneRows, image(20, 150 & 7), 80, 150 / 8);
  xor_ring_image(expected.data(), kRingPlaneRows, image(10, 0), 0, 0);
  EXPECT_EQ(plane, expected);
}
