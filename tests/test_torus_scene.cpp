// The sixth scene on a virtual PC: its palette writes, its own
// retrace-locked timer, the fade's uploads, a pass and the whole scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "block_picture/block_picture.h"
#include "dac.h"
#include "platform/pit.h"
#include "port_recorder.h"
#include "scenes/torus/torus_scene.h"
#include "scenes/twin_cubes/twin_cubes_scene.h"
#include "scenes/twin_cubes/cubes.h"
#include "show/sequence.h"
#include "started_show.h"
#include "vga/adapter/ports.h"

using vga_port::kDacData;
using vga_port::kDacWriteIndex;

namespace {

// The fifth scene's picture on the screen and in VirtualScreen, its 16
// colours in the DAC and colour 42 everywhere else.
struct TorusShow : ::testing::Test {
  StartedShow f;
  void SetUp() override {
    expand_block_picture(BlockPicture, f.show.shell.VirtualScreen);
    f.machine.video_write_block(0, f.show.shell.VirtualScreen, 64000);
    f.machine.out_byte(kDacWriteIndex, 0);
    for (int i = 0; i < 768; ++i) f.machine.out_byte(kDacData, i < 48 ? BlockPalette[i] : 42);
  }
};

TEST_F(TorusShow, PaletteRunsFromIndex16AndLeavesThePictureColours) {
  PortRecorder recorder(f.machine);
  set_torus_palette(f.machine);
  EXPECT_EQ(recorder.writes_to(kDacWriteIndex), std::vector<std::uint16_t>{16});
  EXPECT_EQ(recorder.writes_to(kDacData).size(), 3u * 112);
  const auto dac = read_dac(f.machine);
  const auto rgb = [&](int i) { return std::array<int, 3>{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]}; };
  for (int k = 0; k < 64; ++k) EXPECT_EQ(rgb(16 + k), (std::array<int, 3>{k >> 1, k >> 1, k})) << k;
  for (int j = 0; j < 16; ++j) EXPECT_EQ(rgb(80 + j), (std::array<int, 3>{32 + 2 * j, 32 + 2 * j, 63})) << j;
  for (int i = 96; i < 128; ++i) EXPECT_EQ(rgb(i), (std::array<int, 3>{63, 63, 63})) << i;
  EXPECT_TRUE(std::equal(dac.begin(), dac.begin() + 48, BlockPalette));
  for (int i = 128 * 3; i < 768; ++i) ASSERT_EQ(dac[i], 42) << i;
}

int hook_calls = 0;
void count_hook(Show&) { ++hook_calls; }

// One tick per displayed frame into torus_ticks and scene_clock, never
// frame_count; the hook runs on each; afterwards 18.2 Hz and the 70 Hz
// handler back.
TEST_F(TorusShow, TimerTicksOncePerFrameAndLeaves18HzBehind) {
  hook_calls = 0;
  f.show.torus.frame_hook = count_hook;
  f.show.torus.torus_ticks = 0;
  PortRecorder recorder(f.machine);
  start_torus_timer(f.show);
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<torus_timer_handler>(f.show));
  EXPECT_EQ(f.machine.pit.mode(), 0);
  f.show.shell.frame_count = 0;
  f.show.shell.scene_clock = 0;
  const std::uint64_t retraces = f.machine.retraces();
  f.machine.advance_to(f.machine.now() + 2 * pc::kNanosPerSecond);
  const auto frames = static_cast<int>(f.machine.retraces() - retraces);
  EXPECT_NEAR(f.show.torus.torus_ticks, frames, 1);
  EXPECT_EQ(f.show.shell.scene_clock, f.show.torus.torus_ticks);
  EXPECT_EQ(hook_calls, f.show.torus.torus_ticks);
  EXPECT_EQ(f.show.shell.frame_count, 0u);
  const std::size_t before_stop = recorder.writes_to(pc::Pit::kControl).size();
  stop_torus_timer(f.show);
  const auto control = recorder.writes_to(pc::Pit::kControl);
  EXPECT_EQ(control.front(), 0x30);  // mode 0 while locked to the retrace
  ASSERT_EQ(control.size(), before_stop + 1);
  EXPECT_EQ(control.back(), 0x36);
  const auto counts = recorder.writes_to(pc::Pit::kChannel0);
  EXPECT_EQ(std::vector<std::uint16_t>(counts.end() - 2, counts.end()), (std::vector<std::uint16_t>{0, 0}));
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<tick_handler>(f.show));
}

// The fade's uploads, as the DAC's data port receives them: the saved
// palette first, each later one mixed one step further, the 64th black.
TEST_F(TorusShow, FadeUploadsTheSavedPaletteFirstAndBlackLast) {
  std::vector<std::uint8_t> saved(768), fade(768);
  for (int i = 0; i < 768; ++i) saved[i] = static_cast<std::uint8_t>((i * 7) % 64);
  TorusState& torus = f.show.torus;
  torus.TorusSavedPalette = saved.data();
  torus.TorusFadePalette = fade.data();
  PortRecorder recorder(f.machine);
  for (int tick = 0; tick < 70; ++tick) fade_out_step(f.show);
  EXPECT_EQ(recorder.writes_to(kDacWriteIndex), std::vector<std::uint16_t>(64, 0));
  const auto data = recorder.writes_to(kDacData);
  ASSERT_EQ(data.size(), 64u * 768);
  for (int upload = 1; upload <= 64; ++upload) {
    const int k = upload - 1;
    for (int i = 0; i < 768; ++i)
      ASSERT_EQ(data[(upload - 1) * 768 + i], (saved[i] * (64 - k)) >> 6) << "upload " << upload << " byte " << i;
  }
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), data.begin()));
  EXPECT_TRUE(std::all_of(data.end() - 768, data.end(), [](std::uint16_t v) { return v == 0; }));
}

// A pass shows the frame drawn before, draws the next over the picture and
// applies every elapsed tick.
TEST_F(TorusShow, PassShowsTheLastFrameAndAppliesEveryElapsedTick) {
  torus_set_up(f.show);
  f.machine.disable_interrupts();  // no tick during the pass
  TorusState& torus = f.show.torus;
  std::vector<std::uint8_t> last(torus.TorusBackBuffer, torus.TorusBackBuffer + kTorusWidth * kTorusRows);
  for (std::size_t i = 0; i < last.size(); i += 5) torus.TorusBackBuffer[i] = last[i] = 99;
  torus.torus_ticks = 3;
  const Angles before = f.show.common.RotationAngles;
  const TorusPoint at = torus.TorusPosition;
  EXPECT_FALSE(torus_pass(f.show));
  EXPECT_EQ(torus.torus_ticks, 0);
  EXPECT_EQ(f.show.common.RotationAngles.a1, before.a1 + 9);
  EXPECT_EQ(f.show.common.RotationAngles.a2, before.a2 + 6);
  EXPECT_EQ(f.show.common.RotationAngles.a3, before.a3 + 3);
  EXPECT_EQ(torus.TorusPosition, (TorusPoint{static_cast<std::int16_t>(at.x + 12), static_cast<std::int16_t>(at.y + 18),
                                             static_cast<std::int16_t>(at.z - 60)}));
  for (int v = 0; v < kTorusRows; ++v)
    for (int u = 0; u < kTorusWidth; ++u) ASSERT_EQ(f.screen(u + 56, v + 3), last[v * kTorusWidth + u]) << u << ", " << v;
  EXPECT_EQ(f.screen(55, 100), f.show.shell.VirtualScreen[100 * 320 + 55]);
  // The new frame: the torus over the picture's window.
  int torus_pixels = 0;
  for (int v = 0; v < kTorusRows; ++v)
    for (int u = 0; u < kTorusWidth; ++u) {
      const std::uint8_t b = torus.TorusBackBuffer[v * kTorusWidth + u];
      if (b >= 16) {
        ++torus_pixels;
      } else {
        ASSERT_EQ(b, f.show.shell.VirtualScreen[(v + 3) * 320 + u + 56]);
      }
    }
  EXPECT_GT(torus_pixels, 50);
}

// The whole scene without music: it flies, fades and ends with the DAC
// black, the 70 Hz handler back on IRQ0 and the timer at 18.2 Hz.
TEST_F(TorusShow, WholeSceneEndsBlackWithTheTimerAt18Hz) {
  play_scene(f.show, "torus", torus_scene);
  EXPECT_GE(f.show.shell.scene_clock, 1540u + 64);
  EXPECT_LE(f.show.shell.scene_clock, 1540u + 66);
  EXPECT_GT(f.show.torus.torus_fade_step, 64);
  const auto dac = read_dac(f.machine);
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(f.show.torus.TorusPosition, (TorusPoint{0, 4, 1680}));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(f.show.torus.TorusBackBuffer) % 4, 0u);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<tick_handler>(f.show));
}

// Every allocation of the two scenes' set-ups ends the show through the
// fatal path when the pools run out, the first ones included.
struct OutOfMemoryCase {
  const char* name;
  void (*scene)(Show& show);
  std::uint32_t bytes_left;  // in the high pool after the mark; the low pool is full
};

void PrintTo(const OutOfMemoryCase& c, std::ostream* os) { *os << c.name; }

class OutOfMemory : public testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(OutOfMemory, EndsTheShowWithTheFatalMessage) {
  StartedShow f;
  pc::MemoryPools& pools = f.machine.extender.pools;
  pools.low_end = pools.low_current;
  pools.high_end = pools.high_current + GetParam().bytes_left;
  int code = -1;
  try {
    play_scene(f.show, GetParam().name, GetParam().scene);
  } catch (const pc::ExtenderExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(f.console.find("Couldn't allocate memory for program!"), std::string::npos);
  EXPECT_EQ(f.machine.video_mode(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    SetUp, OutOfMemory,
    testing::Values(OutOfMemoryCase{"TwinCubeRevealCounters", twin_cube_scene, 0},
                    OutOfMemoryCase{"TwinCubeRingBuffers", twin_cube_scene, 5 * 33792},
                    OutOfMemoryCase{"TorusPalettes", torus_scene, 1000},
                    OutOfMemoryCase{"TorusBackBuffer", torus_scene, 2 * 768 + 40000},
                    OutOfMemoryCase{"TorusWorkBuffers", torus_scene, 2 * 768 + 0x9E70 + 2 * 0xF000}),
    [](const testing::TestParamInfo<OutOfMemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
