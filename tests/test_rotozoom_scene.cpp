// The second scene: its fade, its frame loop, its end and what it leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "dac.h"
#include "common/tables.h"
#include "fake_song.h"
#include "platform/extender.h"
#include "platform/keyboard.h"
#include "player/player.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"
#include "scenes/rotozoom/rotozoom_scene.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "show/sequence.h"
#include "shell/time_base.h"
#include "show_fixture.h"
#include "vga_fixture.h"

namespace {

// The tables start-up builds before the scenes run.
void build_start_up_tables(Show& show) {
  build_half_sine_table(show.common.HalfSineTable);
  build_lens_table(show.rotozoom.lenses);
}

// A fresh show with its start-up tables, on a machine with the VGA in mode
// 0x13 and no card.
struct SceneShow : VgaShow {
  SceneShow() { build_start_up_tables(show); }
};

struct SceneState : ::testing::Test {
  SceneShow f;
};

using FadeTest = SceneState;

// k = 0, 0, 1, 1, ..., 62: each palette is uploaded one tick after it is
// mixed; 126 uploads, the first at the second tick; colour 255 untouched.
TEST_F(FadeTest, UploadsEachMixOneTickLaterUpToK62) {
  RotozoomState& scene = f.show.rotozoom;
  std::vector<std::uint8_t> target(kFadePaletteBytes), work(kFadePaletteBytes);
  for (int i = 0; i < 768; ++i) target[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 63 : i % 3 == 1 ? 1 : i % 64);
  scene.FadeTargetPalette = target.data();
  scene.FadeWorkPalette = work.data();
  scene.fade_step = 0;
  f.machine.out_byte(0x3C8, 0);
  for (int i = 0; i < 768; ++i) f.machine.out_byte(0x3C9, 42);
  // An upload is 766 port writes, 1 us each; mixing takes no virtual time.
  constexpr pc::Nanos kUploadTime = 766'000;
  int uploads = 0;
  for (int tick = 1; tick <= 140; ++tick) {
    const pc::Nanos before = f.machine.now();
    fade_in_step(f.show);
    const pc::Nanos spent = f.machine.now() - before;
    EXPECT_TRUE(spent == 0 || spent == kUploadTime) << spent;
    if (spent == kUploadTime) {
      ++uploads;
      EXPECT_GE(tick, 2);
      EXPECT_LE(tick, 127);
    }
    const auto dac = read_dac(f.machine);
    if (tick == 1) {
      EXPECT_EQ(dac[0], 42);
      continue;
    }
    const int k = std::min(tick - 2, 125) >> 1;
    for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(dac[i], (target[i] * k) >> 6) << "tick " << tick << " byte " << i;
    for (int i = 255 * 3; i < 768; ++i) ASSERT_EQ(dac[i], 42);
  }
  EXPECT_EQ(uploads, 126);
  EXPECT_EQ(scene.fade_step, kFadeSteps);
  const auto dac = read_dac(f.machine);
  EXPECT_EQ(dac[0], 61);  // 63 ends at (63 * 62) >> 6
  EXPECT_EQ(dac[1], 0);   // 1 ends at 0
}

// The scene's own tables and buffers on `show`, as its set-up leaves them.
struct SceneBuffers {
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(kTextureSize * kTextureSize);
  std::vector<std::uint8_t> roto = std::vector<std::uint8_t>(kRotoBufferBytes);
  std::vector<std::uint8_t> lens = std::vector<std::uint8_t>(kLensCells);
  explicit SceneBuffers(Show& show) {
    RotozoomState& scene = show.rotozoom;
    build_zoom_table(scene.roto.ZoomTable);
    build_lens_paths(scene.lenses);
    build_tile_texture(texture.data(), RotoPictureImage + kRixPixels);
    scene.roto.TileTexture = texture.data();
    scene.roto.RotoBuffer = roto.data();
    scene.lenses.LensBuffer = lens.data();
  }
};

struct PassTest : SceneState {
  SceneBuffers buffers{f.show};
  std::vector<std::uint8_t>& roto = buffers.roto;
};

// Drawing late: every elapsed tick's updates run, then one frame is drawn,
// the same frame as when the ticks came one per pass.
TEST_F(PassTest, SeveralTicksInOneFrameRunAllTheirUpdatesBeforeOneDrawing) {
  for (int pass = 0; pass < 5; ++pass) {
    f.show.shell.frame_count = 1;
    rotozoom_pass(f.show);
  }
  const std::vector<std::uint8_t> one_by_one = roto;
  const RotozoomState& first = f.show.rotozoom;
  const auto angle = first.roto.roto_angle, phase = first.lenses.lens_phase, x0 = first.lenses.lens_x[0];

  // The same motion from its start on a fresh show, all five ticks in one pass.
  SceneShow late;
  SceneBuffers late_buffers(late.show);
  const RotozoomState& second = late.show.rotozoom;
  late.show.shell.frame_count = 5;
  rotozoom_pass(late.show);
  EXPECT_EQ(late.show.shell.frame_count, 0u);
  EXPECT_EQ(second.roto.roto_angle, angle);
  EXPECT_EQ(second.lenses.lens_phase, phase);
  EXPECT_EQ(second.lenses.lens_x[0], x0);
  EXPECT_EQ(second.roto.roto_angle, 5);
  EXPECT_EQ(second.lenses.lens_hop[1], 40);
  EXPECT_TRUE(late_buffers.roto == one_by_one);
}

// The copy to the screen shows the frame drawn in the previous pass, in
// columns 32..287.
TEST_F(PassTest, ThePassShowsThePreviousFrameInTheWindow) {
  for (std::size_t i = 0; i < roto.size(); ++i) roto[i] = static_cast<std::uint8_t>(i / 256 + i % 7);
  const std::vector<std::uint8_t> previous = roto;
  f.show.shell.frame_count = 1;
  rotozoom_pass(f.show);
  EXPECT_NE(roto, previous);
  for (int y = 0; y < 200; y += 7) {
    EXPECT_EQ(f.machine.video_read(y * 320 + 31), 0);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(f.machine.video_read(y * 320 + 32 + x), previous[y * 256 + x]);
    EXPECT_EQ(f.machine.video_read(y * 320 + 288), 0);
  }
}

TEST_F(SceneState, EndsOnTicksAndSongPosition) {
  struct Case {
    std::uint8_t music;
    std::uint32_t clock, song;
    bool ends;
  } cases[] = {
      {0, 1119, 0, false}, {0, 1120, 0, true},          {1, 1120, 0x67F, false},
      {1, 5000, 0x67F, false}, {1, 1119, 0x680, false}, {1, 1120, 0x680, true},
  };
  for (const Case& c : cases) {
    f.show.player.music_on = c.music;
    f.show.shell.scene_clock = c.clock;
    f.show.player.song_position = c.song;
    EXPECT_EQ(rotozoom_finished(f.show), c.ends) << int{c.music} << " " << c.clock << " " << c.song;
  }
}

struct SceneRun : SceneState {
  std::string trace;

  // The show's state before its second scene: tick handler, tables, mark.
  void play() {
    std::FILE* out = std::tmpfile();
    f.machine.trace.open(out, false);
    install_tick_handler(f.show);
    mark_memory(f.show);
    play_scene(f.show, "rotozoom", rotozoom_scene);
    std::fflush(out);
    std::rewind(out);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) trace += buffer;
    f.machine.trace.open(nullptr, false);
    std::fclose(out);
  }
};

TEST_F(SceneRun, WithoutMusicEndsAfter1120TicksWipesAndGivesTheTimerBack) {
  play();
  // Ended at the first check from 1120 on; the 70 Hz tick then counts on
  // through the four-frame wipe.
  EXPECT_GE(f.show.shell.scene_clock, 1120u);
  EXPECT_LE(f.show.shell.scene_clock, 1121u + 5);
  EXPECT_NE(trace.find("\"scene_start\",\"scene\":\"rotozoom\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("\"scene_end\",\"scene\":\"rotozoom\""), std::string::npos);
  const RotozoomState& scene = f.show.rotozoom;
  for (const std::uint8_t* buffer : {scene.roto.RotoBuffer, scene.roto.TileTexture, scene.lenses.LensBuffer})
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 4, 0u);
  // The 70 Hz tick is back.
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<tick_handler>(f.show));
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 17000u);
  // Wiped x = 96..287; the edges stay colour 255; the window's left part
  // keeps the last frame.
  int left_drawn = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(f.machine.video_read(y * 320 + x), 255);
    for (int x = 288; x < 320; ++x) ASSERT_EQ(f.machine.video_read(y * 320 + x), 255);
    for (int x = 96; x < 288; ++x) ASSERT_EQ(f.machine.video_read(y * 320 + x), 0);
    for (int x = 32; x < 96; ++x) left_drawn += f.machine.video_read(y * 320 + x) != 0;
  }
  EXPECT_GT(left_drawn, 10000);
  // The fade ended at k = 62 of the loaded palette; 255 black.
  const auto dac = read_dac(f.machine);
  const std::uint8_t* palette = RotoPictureImage + kRixPalette;
  for (int i = 0; i < 127 * 3; ++i) ASSERT_EQ(dac[i], (palette[i] * 62) >> 6) << i;
  for (int i = 0; i < 127 * 3; ++i) {
    const int loaded = i % 3 == 2 ? palette[i] : (palette[i] * 3) >> 2;
    ASSERT_EQ(dac[128 * 3 + i], (loaded * 62) >> 6) << i;
  }
  EXPECT_EQ(dac[255 * 3] | dac[255 * 3 + 1] | dac[255 * 3 + 2], 0);
}

TEST_F(SceneRun, WithMusicWaitsForSongPosition0x680) {
  f.show.player.music_on = 1;
  FakeSong song(f.show.player);
  play();
  EXPECT_GE(f.show.player.song_position, 0x680u);
  // It ends at the first check after the song got there (then the
  // four-frame wipe, about four song ticks).
  EXPECT_LE(f.show.player.song_position, 0x680u + 1 + 4);
  EXPECT_GT(f.show.shell.scene_clock, 1700u);
}

TEST_F(SceneState, RunningOutOfMemoryInSetUpIsFatal) {
  FreshShow small({.machine = {.low_pool_bytes = 60000, .high_pool_bytes = 60000}});
  build_start_up_tables(small.show);
  install_tick_handler(small.show);
  mark_memory(small.show);
  int code = -1;
  try {
    play_scene(small.show, "rotozoom", rotozoom_scene);
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(small.console.find("Couldn't allocate memory for program!"), std::string::npos);
}

// ESC while the retrace-locked timer runs ends the show at once, with the
// timer back at 18.2 Hz.
TEST_F(SceneState, EscDuringTheSecondSceneLeavesTheShow) {
  f.machine.keyboard.schedule(15'000'000'000, pc::Keyboard::kEscPress);
  int code = -1;
  try {
    run_show(f.show);
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::esc);
  EXPECT_LT(f.machine.now(), 15'100'000'000);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
}

}  // namespace
