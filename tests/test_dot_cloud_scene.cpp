// The third scene as the hardware sees it: the strips of the echo ring in
// the planes in turn, the shade palettes, the fade and the state it leaves.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/extender.h"
#include "scenes/dot_cloud/dot_cloud_scene.h"
#include "scenes/dot_cloud/dot_renderer.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "show/sequence.h"
#include "shell/time_base.h"
#include "port_recorder.h"
#include "show_fixture.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"
#include "vga_fixture.h"

namespace {

using vga_port::kSequencerIndex;
using vga_port::kDacData;

// A fresh show at the third scene's start: the 70 Hz tick and the mark.
struct DotCloudShow : ::testing::Test {
  FreshShow f{VgaMachine::no_card()};
  DotCloudState& s = f.show.dot_cloud;
  void SetUp() override {
    f.machine.enable_interrupts();
    install_tick_handler(f.show);
    mark_memory(f.show);
  }
  // One pass as the scene runs it.
  bool pass() {
    wait_retrace(f.machine);
    return dot_cloud_pass(f.show);
  }
  std::uint8_t plane_byte(int plane, std::uint32_t offset) { return f.pc.vga->memory.plane_byte(plane, offset); }
};

}  // namespace

// After pass n, strip k (rows 4k..4k + 3) of the plane written in that pass
// shows the frame drawn 49 - k passes earlier, or nothing before the first
// pass: the picture fills from the bottom strip up, one strip per pass, and
// the planes go 3, 2, 1, 0.
TEST_F(DotCloudShow, StripsShowOlderFramesUpwardsInPlanesThreeTwoOneZero) {
  set_up_dot_cloud(f.show);
  std::vector<std::vector<std::uint8_t>> drawn(1);  // drawn[n]: the frame of pass n
  const int planes[4] = {3, 2, 1, 0};
  for (int n = 1; n <= 60; ++n) {
    ASSERT_TRUE(pass());
    const std::uint8_t* slot = s.EchoRing[(n - 1) % kEchoSlots];
    drawn.emplace_back(slot, slot + kBitmapBytes);
    const int plane = planes[(n - 1) % 4];
    for (int k = 0; k < 49; ++k) {
      const int source = n - 49 + k;
      for (std::uint32_t i = 160u * k; i < 160u * (k + 1); ++i)
        ASSERT_EQ(plane_byte(plane, i), source < 1 ? 0 : drawn[source][i]) << "pass " << n << " strip " << k;
    }
    for (std::uint32_t i = 160 * 49; i < kBitmapBytes; ++i) ASSERT_EQ(plane_byte(plane, i), 0);
    // The slot drawn in this pass is the one the next pass clears, after
    // composing without it.
    EXPECT_EQ(s.echo_current, s.EchoRing[n % kEchoSlots]);
  }
  int lit = 0;
  for (std::uint8_t b : drawn[60]) lit += b != 0;
  EXPECT_GT(lit, 600);
}

// Each pass loads the palette of the entry before the plane it writes: the
// plane written last pass shows shade 4, the one before shade 3, and so on.
TEST_F(DotCloudShow, EachPassLoadsTheShadesThenEnablesTheNextPlane) {
  set_up_dot_cloud(f.show);
  PortRecorder ports(f.machine);
  const std::uint8_t masks[4] = {0x08, 0x04, 0x02, 0x01};
  for (int n = 0; n < 8; ++n) {
    ports.log.clear();
    ASSERT_TRUE(pass());
    const std::vector<std::uint16_t> dac = ports.writes_to(kDacData);
    ASSERT_EQ(dac.size(), 48u);
    // The plane written in the previous pass: pixel value 1 << plane.
    const int previous = n == 0 ? 0 : (3 - (n - 1) % 4);
    const std::vector<std::uint16_t> bright(dac.begin() + 3 * (1 << previous), dac.begin() + 3 * (1 << previous) + 3);
    EXPECT_EQ(bright, (std::vector<std::uint16_t>{53, 55, 63})) << n;
    const int oldest = (previous + 3) % 4;  // the plane this pass overwrites
    const std::vector<std::uint16_t> dim(dac.begin() + 3 * (1 << oldest), dac.begin() + 3 * (1 << oldest) + 3);
    EXPECT_EQ(dim, (std::vector<std::uint16_t>{7, 6, 8})) << n;
    EXPECT_EQ(std::vector<std::uint16_t>(dac.begin(), dac.begin() + 3), (std::vector<std::uint16_t>{0, 0, 0}));
    const std::vector<PortRecorder::IndexedWrite> sequencer = ports.indexed_writes(kSequencerIndex);
    ASSERT_EQ(sequencer.size(), 1u);
    EXPECT_EQ(sequencer[0], (PortRecorder::IndexedWrite{0x02, masks[n % 4]})) << n;
  }
}

// Without music the fade starts at the first pass that sees frame_count at
// 1000, runs k = 0, 8, ..., 64 and ends the scene one pass after white.
TEST_F(DotCloudShow, WithoutMusicTheFadeStartsAtFrameCount1000AndTakesTenPasses) {
  set_up_dot_cloud(f.show);
  std::uint32_t last_count = 0;
  int fade_passes = 0;
  while (pass()) {
    if (s.white_fade == 0) {
      last_count = f.show.shell.frame_count;
      continue;
    }
    if (++fade_passes == 1) {
      EXPECT_LT(last_count, 1000u);
      EXPECT_GE(f.show.shell.frame_count, 1000u);
      EXPECT_EQ(s.ShadePalette[16], 53);  // k = 0 leaves the base shades
    }
    EXPECT_EQ(s.white_fade, fade_passes);
  }
  EXPECT_EQ(fade_passes, 9);  // and the tenth pass ends the scene
  EXPECT_EQ(s.white_fade, 9);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(s.ShadePalette[i], i % 4 == 3 ? 0 : 63) << i;
}

TEST_F(DotCloudShow, WithMusicTheFadeWaitsForSongPosition0xA0D) {
  set_up_dot_cloud(f.show);
  f.show.player.music_on = 1;
  f.show.player.song_position = 0xA0C;
  while (f.show.shell.frame_count < 1100) ASSERT_TRUE(pass());
  EXPECT_EQ(s.white_fade, 0);
  f.show.player.song_position = 0xA0D;
  pass();
  EXPECT_EQ(s.white_fade, 1);
}

// The state the first text page inherits.
TEST_F(DotCloudShow, EndsInMode0DWithBothPagesClearedAndAWhitePalette) {
  // What an earlier scene might leave in display memory past the pages.
  play_scene(f.show, "dot_cloud", dot_cloud_scene);
  EXPECT_EQ(f.machine.video_mode(), 0x0D);
  pc::Vga& vga = *f.pc.vga;
  for (int v = 0; v < 16; ++v) EXPECT_EQ(vga.attribute.dac_index(v), v);
  for (std::uint32_t i = 0; i < 16000; ++i)
    for (int p = 0; p < 4; ++p) ASSERT_EQ(plane_byte(p, i), 0) << p << " " << i;
  EXPECT_EQ(vga.sequencer.map_mask(), 0x0F);
  f.machine.out_byte(0x3C7, 0);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(f.machine.in_byte(kDacData), 63) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.machine.in_byte(kDacData), 0);
  EXPECT_EQ(vga.attribute.overscan(), 16);
  // 1000 ticks and more: the spin ramp has fired its five times.
  EXPECT_EQ(s.SpinRates.r1, 6);
  EXPECT_EQ(s.SpinRates.r2, 3);
  EXPECT_EQ(s.SpinRates.r3, -3);
  for (const std::uint8_t* slot : s.EchoRing) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 4, 0u);
}

TEST(DotCloudMemory, NoRoomForTheEchoRingIsFatal) {
  FreshShow small({.machine = {.low_pool_bytes = 200000, .high_pool_bytes = 200000}});
  small.machine.enable_interrupts();
  install_tick_handler(small.show);
  mark_memory(small.show);
  int code = -1;
  try {
    play_scene(small.show, "dot_cloud", dot_cloud_scene);
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(small.console.find("Couldn't allocate memory for program!"), std::string::npos);
}
