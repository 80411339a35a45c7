// The window's CPU scaler: whole-number blocks, sharp-bilinear mixing only
// where two source rows meet, and redrawing only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "host/scaler.h"

namespace {

pc::Frame frame_of(int width, int height, std::vector<std::uint32_t> pixels) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels = std::move(pixels);
  return f;
}

// A frame whose every pixel differs from its neighbours.
pc::Frame varied(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u + seed) & 0xFFFFFF;
  return frame_of(width, height, std::move(pixels));
}

struct Picture {
  int width, height;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xDEAD);
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

}  // namespace

TEST(Scaler, WholeNumberScalingMakesEachPixelABlock) {
  const pc::Frame frame = varied(4, 3, 7);
  Picture p{12, 6};
  host::Scaler scaler;
  scaler.configure(p.width, p.height, 4, 3, 3, 2);
  scaler.draw(frame, nullptr, p.pixels.data(), p.width);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ASSERT_EQ(p.at(x, y), frame.at(x / 3, y / 2)) << x << "," << y;
}

TEST(Scaler, SharpBilinearMixesOnlyWhereTwoSourceRowsMeet) {
  // Two rows, doubled to four, spread over five: black, black, the two
  // mixed half and half, white, white.
  const pc::Frame frame = frame_of(1, 2, {0x000000, 0xFFFFFF});
  Picture p{1, 5};
  host::Scaler scaler;
  scaler.configure(1, 5, 1, 2, 1, 2);
  scaler.draw(frame, nullptr, p.pixels.data(), 1);
  EXPECT_EQ(p.pixels, (std::vector<std::uint32_t>{0x000000, 0x000000, 0x7F7F7F, 0xFFFFFF, 0xFFFFFF}));
  // Across the same.
  Picture across{5, 1};
  scaler.configure(5, 1, 2, 1, 2, 1);
  scaler.draw(frame_of(2, 1, {0x000000, 0xFFFFFF}), nullptr, across.pixels.data(), 5);
  EXPECT_EQ(across.pixels, p.pixels);
  // Without a whole-number part it is plain bilinear: a quarter and three
  // quarters of the way from black to white.
  Picture q{1, 4};
  scaler.configure(1, 4, 1, 2, 1, 1);
  scaler.draw(frame, nullptr, q.pixels.data(), 1);
  EXPECT_EQ(q.pixels, (std::vector<std::uint32_t>{0x000000, 0x3F3F3F, 0xBFBFBF, 0xFFFFFF}));
}

TEST(Scaler, RedrawsOnlyTheRowsThatChangedAndMatchesAWholeDraw) {
  // 336 x 210 into 1008 x 756: three times across, 3.6 times down.
  const pc::Frame before = varied(336, 210, 1);
  pc::Frame after = before;
  for (int x = 0; x < 336; ++x) after.pixels[100 * 336 + x] ^= 0x010203;
  Picture p{1008, 756};
  host::Scaler scaler;
  scaler.configure(p.width, p.height, 336, 210, 3, 3);
  EXPECT_EQ(scaler.draw(before, nullptr, p.pixels.data(), p.width).size(), 1u);
  const std::vector<host::RowRun> runs = scaler.draw(after, &before, p.pixels.data(), p.width);
  // Source row 100 alone makes picture rows 361 and 362, and is mixed into
  // 359, 360 and 363.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 359);
  EXPECT_EQ(runs[0].end, 364);

  Picture whole{1008, 756};
  host::Scaler fresh;
  fresh.configure(whole.width, whole.height, 336, 210, 3, 3);
  fresh.draw(after, nullptr, whole.pixels.data(), whole.width);
  EXPECT_EQ(p.pixels, whole.pixels);
  EXPECT_TRUE(scaler.draw(after, &after, p.pixels.data(), p.width).empty());
}

TEST(Scaler, AFrameOfAnotherSizeDrawsNothingUntilConfigured) {
  Picture p{12, 6};
  host::Scaler scaler;
  scaler.configure(p.width, p.height, 4, 3, 3, 2);
  EXPECT_TRUE(scaler.draw(varied(4, 4, 1), nullptr, p.pixels.data(), p.width).empty());
  EXPECT_EQ(p.at(0, 0), 0xDEADu);
}
