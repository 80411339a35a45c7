// The show's start-up sequence, its exit paths and ESC.
#include <gtest/gtest.h>

#include <string>

#include "common/glyph_bank.h"
#include "machine_fixture.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "player/control.h"
#include "shell/show.h"
#include "shell/time_base.h"

namespace {

constexpr char kNoCardConsole[] = "GUS environment variable was not found!\r\nTessera by Seed\r\n...\r\n";

// Runs `body` until the extender's exit; returns the exit code.
template <typename Body>
int run_to_exit(Body body) {
  try {
    body();
  } catch (const pc::ExtenderExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the show returned instead of leaving through the extender";
  return -1;
}

struct ShowTest : ::testing::Test {
  void SetUp() override { reset_show_state(); }
};

}  // namespace

TEST_F(ShowTest, WithoutCardPrintsTheLinesInOrderAndEndsCleanly) {
  FreshMachine f;
  EXPECT_EQ(run_to_exit(run_show), 0);
  EXPECT_EQ(f.console, kNoCardConsole);
  EXPECT_EQ(exit_reason, ExitReason::end);
  EXPECT_EQ(music_on, 0);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
  EXPECT_EQ(pc::get_irq_vector(0), tick_handler);
  EXPECT_EQ(pc::get_irq_vector(1), keyboard_handler);
}

TEST_F(ShowTest, WithUltrasndTheCardIsFoundAndNoMessageIsPrinted) {
  FreshMachine f({.environment = {"ULTRASND=220,1,1,11,7"}});
  // Scenes wait for song positions; without a playing song only ESC ends them.
  f.machine.keyboard.schedule(40'000'000'000, pc::Keyboard::kEscPress);
  EXPECT_EQ(run_to_exit(run_show), 0);
  EXPECT_EQ(f.console, "Tessera by Seed\r\n...\r\n");
  EXPECT_EQ(music_on, 1);
}

TEST_F(ShowTest, StartUpBuffersComeFirstAndAligned) {
  FreshMachine f;
  std::uint8_t* low_start = pc::memory_pools().low_current;
  run_to_exit(run_show);
  EXPECT_EQ(GlyphBank, low_start);
  ASSERT_NE(VirtualScreen, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(VirtualScreen) % 4, 0u);
  EXPECT_GE(VirtualScreen, GlyphBank + 0x8000);
  EXPECT_LE(VirtualScreen + 64000, pc::memory_pools().low_current);
}

// Pools too small at each start-up allocation: the fatal path every time.
class FatalTest : public ShowTest, public ::testing::WithParamInterface<std::pair<std::uint32_t, std::uint32_t>> {};

TEST_P(FatalTest, RunningOutOfMemoryLeavesWithTheMessageAndAFailure) {
  const auto [low, high] = GetParam();
  FreshMachine f({.low_pool_bytes = low, .high_pool_bytes = high, .environment = {"ULTRASND=220,1,1,11,7"}});
  EXPECT_EQ(run_to_exit(run_show), 1);
  EXPECT_EQ(exit_reason, ExitReason::fatal);
  const std::string message = "Couldn't allocate memory for program!";
  ASSERT_GE(f.console.size(), message.size());
  EXPECT_EQ(f.console.substr(f.console.size() - message.size()), message);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
}

INSTANTIATE_TEST_SUITE_P(Pools, FatalTest,
                         ::testing::Values(std::pair{16u * 1024, 16u * 1024},    // no room for the glyphs
                                           std::pair{0x8000u, 60000u},           // glyphs fit, the screen not
                                           std::pair{0u, 0x8000u + 64000u}));    // high pool short by the alignment

namespace {
// A scene stand-in that runs for `seconds` of ticks.
void wait_ticks(std::uint32_t ticks) {
  scene_clock = 0;
  while (scene_clock < ticks) pc::idle_until_event();
}
}  // namespace

TEST_F(ShowTest, EscAfterTheKeyboardHandlerLeavesFromInsideTheInterrupt) {
  FreshMachine f;
  pc::enable_interrupts();
  install_keyboard_handler();
  install_tick_handler();
  f.machine.keyboard.schedule(pc::kNanosPerSecond, 0x01);
  EXPECT_EQ(run_to_exit([] { wait_ticks(700); }), 0);
  EXPECT_EQ(exit_reason, ExitReason::esc);
  EXPECT_NEAR(static_cast<double>(f.machine.now()), 1e9, 2e6);
  EXPECT_NEAR(scene_clock, 70, 1);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
}

TEST_F(ShowTest, OtherKeysAndReleasesChangeNothing) {
  FreshMachine f;
  pc::enable_interrupts();
  install_keyboard_handler();
  install_tick_handler();
  for (std::uint8_t code : {0x1E, 0x9E, 0x81, 0x39, 0xB9}) f.machine.keyboard.schedule(100'000'000, code);
  wait_ticks(140);
  EXPECT_EQ(exit_reason, ExitReason::end);
}

TEST_F(ShowTest, EscDuringStartUpBeforeTheHandlerIsIgnored) {
  FreshMachine f;
  // Arrives during the first console call, long before the handler exists.
  f.machine.keyboard.schedule(50'000, 0x01);
  EXPECT_EQ(run_to_exit(run_show), 0);
  EXPECT_EQ(exit_reason, ExitReason::end);
  EXPECT_EQ(f.console, kNoCardConsole);
}
