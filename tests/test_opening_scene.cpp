// The opening scene on the VGA model: timing, where the titles rest, the
// fade, and colour 255.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <utility>

#include "dac.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/opening/opening_scene.h"
#include "scenes/opening/opening_state.h"
#include "shell/show.h"
#include "show_fixture.h"
#include "vga_fixture.h"

namespace {

// A fresh show on a machine with the VGA in mode 0x13 and no card.
std::uint32_t widen(std::uint8_t v) { return static_cast<std::uint32_t>((v << 2) | (v >> 4)); }

std::uint32_t rgb_of(const std::uint8_t* picture, int colour) {
  const std::uint8_t* c = picture + kRixPalette + 3 * colour;
  return widen(c[0]) << 16 | widen(c[1]) << 8 | widen(c[2]);
}

std::uint32_t pixel_rgb(const std::uint8_t* picture, int x, int y) {
  return rgb_of(picture, picture[kRixPixels + y * 320 + x]);
}

// Runs the whole scene, keeping the frames finished at the given retraces
// (counted from the scene's start).
struct OpeningRun {
  VgaShow f;
  std::map<int, pc::Frame> frames;
  std::uint64_t retraces = 0;

  explicit OpeningRun(std::set<int> wanted) {
    const std::uint64_t first = f.machine.retraces();
    f.vga().frame_sink = [this, first, wanted = std::move(wanted)](const pc::Frame& frame) {
      const int n = static_cast<int>(frame.number - first);
      if (wanted.count(n) != 0) frames[n] = frame;
    };
    opening_scene(f.show);
    retraces = f.machine.retraces() - first;
  }
  // The picture's rows lie on screen lines top.., the rest is background.
  void expect_shows(int n, const std::uint8_t* picture, int top) {
    const pc::Frame& frame = frames.at(n);
    ASSERT_EQ(frame.active_width, 320);
    ASSERT_EQ(frame.active_height, 240);
    const int height = picture[6];
    const std::uint32_t background = rgb_of(OpeningPicture1, 0);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool in_picture = y >= top && y < top + height;
        ASSERT_EQ(frame.active_at(x, y), in_picture ? pixel_rgb(picture, x, y - top) : background)
            << "frame " << n << " at " << x << "," << y;
      }
  }
};

}  // namespace

TEST(OpeningScene, EaseTableIsSquaresOverSixteen) {
  OpeningState opening;
  build_ease_table(opening.EaseTable);
  const std::uint16_t start[] = {0, 0, 0, 0, 1, 1, 2, 3, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(opening.EaseTable[i], start[i]);
  EXPECT_EQ(opening.EaseTable[58], 210);
  EXPECT_EQ(opening.EaseTable[59], 217);
  EXPECT_EQ(opening.EaseTable[63], 248);
}

TEST(OpeningScene, PicturesKeepToTheirColours) {
  const auto used = [](const std::uint8_t* picture, int pixels) {
    std::set<int> colours(picture + kRixPixels, picture + kRixPixels + pixels);
    return colours;
  };
  const std::set<int> first = used(OpeningPicture1, 320 * 97), second = used(OpeningPicture2, 320 * 60);
  EXPECT_LE(*first.rbegin(), 107);
  EXPECT_LE(*second.rbegin(), 15);
  EXPECT_EQ(rgb_of(OpeningPicture1, 0), rgb_of(OpeningPicture2, 7));  // the shared background
  EXPECT_EQ(rgb_of(OpeningPicture1, 0), widen(25) << 16 | widen(25) << 8 | widen(38));
  EXPECT_EQ(rgb_of(OpeningPicture2, 0), 0u);
  EXPECT_TRUE(second.count(0) && second.count(7));
  EXPECT_EQ(OpeningPicture1[4] | OpeningPicture1[5] << 8, 320);
  EXPECT_EQ(OpeningPicture1[6], 97);
  EXPECT_EQ(OpeningPicture2[6], 60);
}

TEST(OpeningScene, TitlesRiseRestAndDropIn614FramesThenFadeToBlack) {
  OpeningRun run({1, 120, 242, 300, 451, 482, 483, 512, 560, 581, 614});
  EXPECT_EQ(run.retraces, 614u);
  // After the rise the first picture's top row is on line 72.
  run.expect_shows(242, OpeningPicture1, 72);
  run.expect_shows(451, OpeningPicture1, 72);
  // Half way up on the way in.
  run.expect_shows(120, OpeningPicture1, 72 + 242 - 120);
  // Last drop position and first rise position: only background.
  run.expect_shows(482, OpeningPicture1, 240);
  run.expect_shows(483, OpeningPicture1, 240);
  // The second picture rests on lines 90..149.
  run.expect_shows(512, OpeningPicture2, 90);
  run.expect_shows(581, OpeningPicture2, 90);
  for (const auto& [n, frame] : run.frames) EXPECT_EQ(frame.at(0, 0), 0u) << "border of frame " << n;
  // The last palette shown leaves every component at most 1; 255 stays black.
  const auto dac = read_dac(run.f.machine);
  for (int i = 0; i < 255 * 3; ++i) EXPECT_LE(dac[i], 1) << i;
  for (int i = 255 * 3; i < 768; ++i) EXPECT_EQ(dac[i], 0);
}
