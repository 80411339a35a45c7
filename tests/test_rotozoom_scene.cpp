// The second scene: its fade, its frame loop, its end and what it leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "common/tables.h"
#include "platform/extender.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "player/control.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"
#include "scenes/rotozoom/rotozoom_scene.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/time_base.h"
#include "vga/adapter/window.h"
#include "vga_fixture.h"

namespace {

std::array<std::uint8_t, 768> read_dac() {
  std::array<std::uint8_t, 768> dac{};
  pc::out_byte(0x3C7, 0);
  for (auto& b : dac) b = pc::in_byte(0x3C9);
  return dac;
}

struct SceneState : ::testing::Test {
  void SetUp() override {
    reset_show_state();
    reset_roto_motion();
    reset_lens_state();
    build_half_sine_table();
    build_lens_table();
  }
};

using FadeTest = SceneState;

// k = 0, 0, 1, 1, ..., 62: each palette is uploaded one tick after it is
// mixed; 126 uploads, the first at the second tick; colour 255 untouched.
TEST_F(FadeTest, UploadsEachMixOneTickLaterUpToK62) {
  VgaMachine f;
  std::vector<std::uint8_t> target(kFadePaletteBytes), work(kFadePaletteBytes);
  for (int i = 0; i < 768; ++i) target[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 63 : i % 3 == 1 ? 1 : i % 64);
  FadeTargetPalette = target.data();
  FadeWorkPalette = work.data();
  fade_step = 0;
  pc::out_byte(0x3C8, 0);
  for (int i = 0; i < 768; ++i) pc::out_byte(0x3C9, 42);
  // An upload is 766 port writes, 1 us each; mixing takes no virtual time.
  constexpr pc::Nanos kUploadTime = 766'000;
  int uploads = 0;
  for (int tick = 1; tick <= 140; ++tick) {
    const pc::Nanos before = f.machine.now();
    fade_in_step();
    const pc::Nanos spent = f.machine.now() - before;
    EXPECT_TRUE(spent == 0 || spent == kUploadTime) << spent;
    if (spent == kUploadTime) {
      ++uploads;
      EXPECT_GE(tick, 2);
      EXPECT_LE(tick, 127);
    }
    const auto dac = read_dac();
    if (tick == 1) {
      EXPECT_EQ(dac[0], 42);
      continue;
    }
    const int k = std::min(tick - 2, 125) >> 1;
    for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(dac[i], (target[i] * k) >> 6) << "tick " << tick << " byte " << i;
    for (int i = 255 * 3; i < 768; ++i) ASSERT_EQ(dac[i], 42);
  }
  EXPECT_EQ(uploads, 126);
  EXPECT_EQ(fade_step, kFadeSteps);
  const auto dac = read_dac();
  EXPECT_EQ(dac[0], 61);  // 63 ends at (63 * 62) >> 6
  EXPECT_EQ(dac[1], 0);   // 1 ends at 0
  FadeTargetPalette = FadeWorkPalette = nullptr;
}

struct PassTest : SceneState {
  VgaMachine f;
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(kTextureSize * kTextureSize);
  std::vector<std::uint8_t> roto = std::vector<std::uint8_t>(kRotoBufferBytes);
  std::vector<std::uint8_t> lens = std::vector<std::uint8_t>(kLensCells);
  void SetUp() override {
    SceneState::SetUp();
    build_zoom_table();
    build_lens_paths();
    build_tile_texture(texture.data(), RotoPictureImage + kRixPixels);
    TileTexture = texture.data();
    RotoBuffer = roto.data();
    LensBuffer = lens.data();
  }
  void TearDown() override { TileTexture = RotoBuffer = LensBuffer = nullptr; }
};

// Drawing late: every elapsed tick's updates run, then one frame is drawn,
// the same frame as when the ticks came one per pass.
TEST_F(PassTest, SeveralTicksInOneFrameRunAllTheirUpdatesBeforeOneDrawing) {
  for (int pass = 0; pass < 5; ++pass) {
    frame_count = 1;
    rotozoom_pass();
  }
  const std::vector<std::uint8_t> one_by_one = roto;
  const auto angle = roto_angle, phase = lens_phase, x0 = lens_x[0];

  reset_roto_motion();
  reset_lens_state();
  frame_count = 5;
  rotozoom_pass();
  EXPECT_EQ(frame_count, 0u);
  EXPECT_EQ(roto_angle, angle);
  EXPECT_EQ(lens_phase, phase);
  EXPECT_EQ(lens_x[0], x0);
  EXPECT_EQ(roto_angle, 5);
  EXPECT_EQ(lens_hop[1], 40);
  EXPECT_TRUE(roto == one_by_one);
}

// The copy to the screen shows the frame drawn in the previous pass, in
// columns 32..287.
TEST_F(PassTest, ThePassShowsThePreviousFrameInTheWindow) {
  for (std::size_t i = 0; i < roto.size(); ++i) roto[i] = static_cast<std::uint8_t>(i / 256 + i % 7);
  const std::vector<std::uint8_t> previous = roto;
  frame_count = 1;
  rotozoom_pass();
  EXPECT_NE(roto, previous);
  for (int y = 0; y < 200; y += 7) {
    EXPECT_EQ(pc::video_read(y * 320 + 31), 0);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(pc::video_read(y * 320 + 32 + x), previous[y * 256 + x]);
    EXPECT_EQ(pc::video_read(y * 320 + 288), 0);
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
    music_on = c.music;
    scene_clock = c.clock;
    song_position = c.song;
    EXPECT_EQ(rotozoom_finished(), c.ends) << int{c.music} << " " << c.clock << " " << c.song;
  }
}

// Counts song ticks at the card timer's 60.1 Hz, as the player would.
class FakeSong : public pc::TimedDevice {
 public:
  explicit FakeSong(pc::Machine& m) : m_(m) { m_.scheduler.add(this); }
  ~FakeSong() override { m_.scheduler.remove(this); }
  pc::Nanos next_event() const override { return pc::time_of_tick(song_position + 1, 601) * 10; }
  void run_event(pc::Nanos) override { ++song_position; }

 private:
  pc::Machine& m_;
};

struct SceneRun : SceneState {
  VgaMachine f;
  std::string trace;

  // The show's state before its second scene: tick handler, tables, mark.
  void play() {
    std::FILE* out = std::tmpfile();
    f.machine.trace.open(out, false);
    install_tick_handler();
    mark_memory();
    play_scene("rotozoom", rotozoom_scene);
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
  EXPECT_GE(scene_clock, 1120u);
  EXPECT_LE(scene_clock, 1121u + 5);
  EXPECT_NE(trace.find("\"scene_start\",\"scene\":\"rotozoom\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("\"scene_end\",\"scene\":\"rotozoom\""), std::string::npos);
  for (const std::uint8_t* buffer : {RotoBuffer, TileTexture, LensBuffer})
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 4, 0u);
  // The 70 Hz tick is back.
  EXPECT_EQ(pc::get_irq_vector(0), tick_handler);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 17000u);
  // Wiped x = 96..287; the edges stay colour 255; the window's left part
  // keeps the last frame.
  int left_drawn = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(pc::video_read(y * 320 + x), 255);
    for (int x = 288; x < 320; ++x) ASSERT_EQ(pc::video_read(y * 320 + x), 255);
    for (int x = 96; x < 288; ++x) ASSERT_EQ(pc::video_read(y * 320 + x), 0);
    for (int x = 32; x < 96; ++x) left_drawn += pc::video_read(y * 320 + x) != 0;
  }
  EXPECT_GT(left_drawn, 10000);
  // The fade ended at k = 62 of the loaded palette; 255 black.
  const auto dac = read_dac();
  const std::uint8_t* palette = RotoPictureImage + kRixPalette;
  for (int i = 0; i < 127 * 3; ++i) ASSERT_EQ(dac[i], (palette[i] * 62) >> 6) << i;
  for (int i = 0; i < 127 * 3; ++i) {
    const int loaded = i % 3 == 2 ? palette[i] : (palette[i] * 3) >> 2;
    ASSERT_EQ(dac[128 * 3 + i], (loaded * 62) >> 6) << i;
  }
  EXPECT_EQ(dac[255 * 3] | dac[255 * 3 + 1] | dac[255 * 3 + 2], 0);
}

TEST_F(SceneRun, WithMusicWaitsForSongPosition0x680) {
  music_on = 1;
  FakeSong song(f.machine);
  play();
  EXPECT_GE(song_position, 0x680u);
  // It ends at the first check after the song got there (then the
  // four-frame wipe, about four song ticks).
  EXPECT_LE(song_position, 0x680u + 1 + 4);
  EXPECT_GT(scene_clock, 1700u);
}

TEST_F(SceneState, RunningOutOfMemoryInSetUpIsFatal) {
  FreshMachine f({.low_pool_bytes = 60000, .high_pool_bytes = 60000});
  install_tick_handler();
  mark_memory();
  int code = -1;
  try {
    play_scene("rotozoom", rotozoom_scene);
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(f.console.find("Couldn't allocate memory for program!"), std::string::npos);
}

// ESC while the retrace-locked timer runs ends the show at once, with the
// timer back at 18.2 Hz.
TEST_F(SceneState, EscDuringTheSecondSceneLeavesTheShow) {
  VgaMachine f;
  f.machine.keyboard.schedule(15'000'000'000, pc::Keyboard::kEscPress);
  int code = -1;
  try {
    run_show();
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(exit_reason, ExitReason::esc);
  EXPECT_LT(f.machine.now(), 15'100'000'000);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
}

}  // namespace
