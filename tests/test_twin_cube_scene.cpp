// The fifth scene on a virtual PC: its palette writes, the reveal as the
// screen shows it, the strips, the cubes' last frames and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "block_picture/block_picture.h"
#include "dac.h"
#include "fake_song.h"
#include "port_recorder.h"
#include "scenes/twin_cubes/cubes.h"
#include "scenes/twin_cubes/twin_cubes_scene.h"
#include "show/sequence.h"
#include "started_show.h"
#include "vga/adapter/ports.h"

using vga_port::kDacData;
using vga_port::kDacWriteIndex;

namespace {

std::array<int, 3> colour(const std::array<std::uint8_t, 768>& dac, int i) {
  return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
}

struct CubeShow : ::testing::Test {
  StartedShow f;
  std::uint8_t screen(int x, int y) { return f.screen(x, y); }
};

TEST_F(CubeShow, CubePaletteIsThreeRunsFromIndices16And230) {
  f.machine.out_byte(kDacWriteIndex, 0);
  for (int i = 0; i < 768; ++i) f.machine.out_byte(kDacData, 42);
  PortRecorder recorder(f.machine);
  load_cube_palette(f.machine);
  EXPECT_EQ(recorder.writes_to(kDacWriteIndex), (std::vector<std::uint16_t>{16, 230}));
  EXPECT_EQ(recorder.writes_to(kDacData).size(), 3u * (30 + 64 + 25));
  const auto dac = read_dac(f.machine);
  for (int i = 16; i <= 45; ++i) EXPECT_EQ(colour(dac, i), (std::array<int, 3>{0, 0, 15})) << i;
  EXPECT_EQ(colour(dac, 46), (std::array<int, 3>{3, 0, 15}));
  for (int i = 1; i < 64; ++i) EXPECT_EQ(colour(dac, 46 + i), (std::array<int, 3>{(64 - i) >> 4, i, (63 - i) >> 2})) << i;
  EXPECT_EQ(colour(dac, 109), (std::array<int, 3>{0, 63, 0}));
  for (int i = 230; i <= 254; ++i) EXPECT_EQ(colour(dac, i), (std::array<int, 3>{12, 50, 3})) << i;
  for (int i : {0, 15, 110, 229, 255}) EXPECT_EQ(colour(dac, i), (std::array<int, 3>{42, 42, 42})) << i;
}

// Each displayed frame of the reveal, as rows of the screen: band j shows
// its first min(10, t - 2j - 2) rows once frame t has run.
TEST_F(CubeShow, RevealUncoversEachBandOneRowPerFrameTopFirst) {
  std::vector<std::array<int, 20>> shown;  // per displayed frame: rows shown of each band
  f.pc.vga->frame_sink = [&](const pc::Frame&) {
    std::array<int, 20> bands{};
    for (int j = 0; j < 20; ++j) {
      while (bands[j] < 10 && screen(0, 10 * j + bands[j]) != 0) ++bands[j];
      for (int r = bands[j]; r < 10; ++r) EXPECT_EQ(screen(0, 10 * j + r), 0) << "band " << j << " row " << r;
    }
    shown.push_back(bands);
  };
  const std::uint64_t start = f.machine.retraces();
  twin_cube_set_up(f.show);
  f.pc.vga->frame_sink = nullptr;
  EXPECT_EQ(f.machine.retraces() - start, 20u + 74u);
  const auto first = std::find_if(shown.begin(), shown.end(), [](const auto& b) { return b[0] > 0; });
  ASSERT_NE(first, shown.end());
  for (auto it = first; it != shown.end(); ++it) {
    const int t = 3 + static_cast<int>(it - first);
    for (int j = 0; j < 20; ++j) ASSERT_EQ((*it)[j], std::clamp(t - 2 * j - 2, 0, 10)) << "frame " << t << " band " << j;
  }
  // Frames 3..72 were shown; frame 73's rows show at the retrace after the set-up.
  EXPECT_EQ(shown.end() - first, 70);
  // The whole picture is up, in its palette.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; x += 8) ASSERT_EQ(screen(x, y), BlockPicture[(y / 8) * 40 + x / 8]);
  const auto dac = read_dac(f.machine);
  EXPECT_TRUE(std::equal(dac.begin(), dac.begin() + 48, BlockPalette));
}

TEST_F(CubeShow, RingBuffersAreAlignedAndHoldThePictureWindow) {
  twin_cube_set_up(f.show);
  const TwinCubeState& s = f.show.twin_cubes;
  std::vector<std::uint8_t> window(kDelayBufferBytes);
  refill_delay_buffer(f.show.shell.VirtualScreen, window.data());
  for (const std::uint8_t* buffer : s.DelayRing) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 4, 0u);
    EXPECT_TRUE(std::equal(window.begin(), window.end(), buffer));
  }
  EXPECT_EQ(f.show.render.render_target, s.DelayRing[0]);
  EXPECT_EQ(f.show.render.render_pitch, 176u);
  EXPECT_EQ(f.show.render.span_filler, fill_spans_keep_brighter);
}

TEST_F(CubeShow, StripKComesFromRingBufferDelayIndexPlusK) {
  std::vector<std::uint8_t> ring(kDelayBuffers * kDelayBufferBytes);
  TwinCubeState& s = f.show.twin_cubes;
  const auto value = [](int buffer, int v, int u) { return static_cast<std::uint8_t>(buffer * 37 + v * 11 + u); };
  for (int b = 0; b < kDelayBuffers; ++b) {
    s.DelayRing[b] = &ring[b * kDelayBufferBytes];
    for (int v = 0; v < kDelayRows; ++v)
      for (int u = 0; u < kDelayWidth; ++u) s.DelayRing[b][v * kDelayWidth + u] = value(b, v, u);
  }
  s.delay_index = 30;
  show_delay_strips(f.show);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int k = (y - 22) / 6;
      if (y < 22 || y > 177 || x < 72 || x > 247) {
        ASSERT_EQ(screen(x, y), 0) << x << ", " << y;
      } else {
        ASSERT_EQ(screen(x, y), value((30 + k) % 32, y - 4, x - 72)) << x << ", " << y;
      }
    }
}

bool has_cube_colours(const std::uint8_t* bytes, std::size_t n) {
  return std::any_of(bytes, bytes + n, [](std::uint8_t b) { return b >= 16; });
}

// Without music: frame F is the first whose end sees 700 ticks; its cubes
// are the last, and the scene ends with frame F + 31, whose strip 0 still
// shows them.
TEST_F(CubeShow, WithoutMusicTheLastCubesComeAt700TicksAndTheSceneEnds31FramesLater) {
  twin_cube_set_up(f.show);
  const TwinCubeState& s = f.show.twin_cubes;
  f.show.shell.frame_count = 0;
  int pass = 0, last_cubes = -1;
  std::vector<std::uint8_t> last_drawing;
  bool over = false;
  while (!over) {
    const std::uint8_t* target = s.DelayRing[s.delay_index];  // drawn into in this pass
    over = twin_cube_pass(f.show);
    if (last_cubes < 0 && f.show.shell.frame_count >= 700) {
      last_cubes = pass;
      last_drawing.assign(target, target + kDelayBufferBytes);
      EXPECT_TRUE(has_cube_colours(target, kDelayBufferBytes));
    }
    if (last_cubes >= 0 && pass == last_cubes + 1) {
      EXPECT_FALSE(has_cube_colours(target, kDelayBufferBytes));
    }
    ASSERT_LT(pass, 2000);
    ++pass;
  }
  ASSERT_GE(last_cubes, 0);
  EXPECT_EQ(pass - 1, last_cubes + 31);
  EXPECT_EQ(s.vanish_count, 32);
  // Strip 0 (screen rows 22..27) shows rows 18..23 of the last drawing; the
  // rest of the window shows the plain picture.
  for (int y = 22; y < 178; ++y)
    for (int x = 72; x < 248; ++x) {
      if (y < 28) {
        ASSERT_EQ(screen(x, y), last_drawing[(y - 4) * kDelayWidth + x - 72]) << x << ", " << y;
      } else {
        ASSERT_LT(screen(x, y), 16) << x << ", " << y;
      }
    }
}

// With music: the picture stays until song position 0x1061; the first
// cubes, drawn around rows 54..137, show in strip 19 twelve frames after they
// are drawn (about ten song ticks); the scene ends at 0x12FC.
TEST_F(CubeShow, WithMusicTheCubesAppearAt0x1061AndTheSceneEndsAt0x12FC) {
  f.show.player.music_on = 1;
  FakeSong song(f.show.player);
  std::uint32_t first_cubes_at = 0;
  f.pc.vga->frame_sink = [&](const pc::Frame&) {
    if (first_cubes_at != 0) return;
    for (int y = 22; y < 178 && first_cubes_at == 0; ++y)
      for (int x = 72; x < 248; ++x)
        if (screen(x, y) >= 16) {
          first_cubes_at = f.show.player.song_position;
          break;
        }
  };
  play_scene(f.show, "twin_cubes", twin_cube_scene);
  f.pc.vga->frame_sink = nullptr;
  EXPECT_GE(first_cubes_at, 0x1061u + 9);
  EXPECT_LE(first_cubes_at, 0x1061u + 12);
  EXPECT_GE(f.show.player.song_position, 0x12FCu);
  EXPECT_LE(f.show.player.song_position, 0x12FCu + 1);
}

}  // namespace
