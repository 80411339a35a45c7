// The show's start-up sequence, its exit paths and ESC.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/glyph_bank.h"
#include "platform/keyboard.h"
#include "shell/show.h"
#include "show/sequence.h"
#include "shell/time_base.h"
#include "show_fixture.h"

namespace {

// The whole console output of a run without ULTRASND: the missing-variable line comes before the
// title lines, each ended with a DOS carriage return and line feed.
constexpr char kNoCardConsole[] = "GUS environment variable was not found!\r\nTessera by Seed\r\n...\r\n";

// Runs `body` until the extender's exit; returns the exit code.
template <typename Body>
int run_to_exit(Body body) {
  // The show only ever leaves by throwing pc::ExtenderExit, so a body that returns normally is
  // reported as a failure and yields -1, which no expected exit code matches.
  try {
    body();
  } catch (const pc::ExtenderExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the show returned instead of leaving through the extender";
  return -1;
}

// The extender's exit code of the whole show.
int run_show_to_exit(Show& show) {
  return run_to_exit([&] { run_show(show); });
}

}  // namespace

// After a normal end the timer is back at its full count of 65536 in mode 3, yet IRQ 0 and IRQ 1
// still point at the show's own handlers.
TEST(ShowTest, WithoutCardPrintsTheLinesInOrderAndEndsCleanly) {
  FreshShow f;
  EXPECT_EQ(run_show_to_exit(f.show), 0);
  EXPECT_EQ(f.console, kNoCardConsole);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::end);
  EXPECT_EQ(f.show.player.music_on, 0);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<tick_handler>(f.show));
  EXPECT_EQ(f.machine.extender.get_irq_vector(1), pc::irq_handler<keyboard_handler>(f.show));
}

TEST(ShowTest, WithUltrasndTheCardIsFoundAndNoMessageIsPrinted) {
  // Setting ULTRASND in the machine's environment is what makes the card count as found, so
  // music_on becomes 1 and the GUS message is not printed.
  FreshShow f({.machine = {.environment = {"ULTRASND=220,1,1,11,7"}}});
  // Scenes wait for song positions; without a playing song only ESC ends them.
  f.machine.keyboard.schedule(40'000'000'000, pc::Keyboard::kEscPress);
  // ESC is scheduled at 40 s of virtual time, and it still leaves with code 0, the same as a
  // normal end.
  EXPECT_EQ(run_show_to_exit(f.show), 0);
  EXPECT_EQ(f.console, "Tessera by Seed\r\n...\r\n");
  EXPECT_EQ(f.show.player.music_on, 1);
}

TEST(ShowTest, StartUpBuffersComeFirstAndAligned) {
  FreshShow f;
  const pc::MemoryPools& pools = f.machine.extender.pools;
  std::uint8_t* low_start = pools.low_current;
  run_show_to_exit(f.show);
  std::uint8_t* const glyph_bank = f.show.common.GlyphBank;
  std::uint8_t* const virtual_screen = f.show.shell.VirtualScreen;
  // The glyph bank sits exactly at the low pool's starting point, so it is the first start-up
  // allocation.
  EXPECT_EQ(glyph_bank, low_start);
  ASSERT_NE(virtual_screen, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(virtual_screen) % 4, 0u);
  // The check is at least, not equal, because alignment to 4 may put padding between the
  // 0x8000-byte glyph bank and the screen.
  EXPECT_GE(virtual_screen, glyph_bank + 0x8000);
  EXPECT_LE(virtual_screen + 64000, pools.low_current);
}

namespace {

// Pools too small for one of the start-up allocations.
struct SmallPools {
  const char* name;
  std::uint32_t low, high;
};

void PrintTo(const SmallPools& pools, std::ostream* out) {
  *out << pools.name << " (low " << pools.low << ", high " << pools.high << ")";
}

// Pools too small at each start-up allocation: the fatal path every time.
class FatalTest : public ::testing::TestWithParam<SmallPools> {};

}  // namespace

TEST_P(FatalTest, RunningOutOfMemoryLeavesWithTheMessageAndAFailure) {
  const SmallPools& pools = GetParam();
  FreshShow f({.machine = {.low_pool_bytes = pools.low,
                           .high_pool_bytes = pools.high,
                           .environment = {"ULTRASND=220,1,1,11,7"}}});
  EXPECT_EQ(run_show_to_exit(f.show), 1);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::fatal);
  const std::string message = "Couldn't allocate memory for program!";
  ASSERT_GE(f.console.size(), message.size());
  // The message must be the last text on the console, so nothing is printed after the failure.
  EXPECT_EQ(f.console.substr(f.console.size() - message.size()), message);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
}

// Each case sizes the two pools so that a different start-up allocation is the first one that
// cannot be met.
INSTANTIATE_TEST_SUITE_P(
    Pools, FatalTest,
    ::testing::Values(SmallPools{"NoRoomForTheGlyphs", 16u * 1024, 16u * 1024},
                      SmallPools{"GlyphsFitTheScreenDoesNot", 0x8000u, 60000u},
                      SmallPools{"HighPoolShortByTheAlignment", 0u, 0x8000u + 64000u},
                      // 8200 + 320 * 1568 bytes for the ring discs.
                      SmallPools{"NoRoomForTheRingImages", 0x8000u + 64003u, 509000u}),
    [](const ::testing::TestParamInfo<SmallPools>& info) { return std::string(info.param.name); });

namespace {
// A scene stand-in that runs for `ticks` ticks.
void wait_ticks(Show& show, std::uint32_t ticks) {
  // The tick handler advances scene_clock, about 70 times per second, so 700 ticks gives the
  // one-second ESC ample room to arrive first.
  show.shell.scene_clock = 0;
  while (show.shell.scene_clock < ticks) show.machine.idle_until_event();
}
}  // namespace

TEST(ShowTest, EscAfterTheKeyboardHandlerLeavesFromInsideTheInterrupt) {
  FreshShow f;
  // Without enabled interrupts neither the key nor the timer would reach the installed handlers.
  f.machine.enable_interrupts();
  install_keyboard_handler(f.show);
  install_tick_handler(f.show);
  // Scan code 0x01 is the ESC press, delivered at one second.
  f.machine.keyboard.schedule(pc::kNanosPerSecond, 0x01);
  EXPECT_EQ(run_to_exit([&] { wait_ticks(f.show, 700); }), 0);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::esc);
  // Leaving within 2 ms of the key shows the exit is taken inside the keyboard interrupt, not at
  // some later check.
  EXPECT_NEAR(static_cast<double>(f.machine.now()), 1e9, 2e6);
  EXPECT_NEAR(f.show.shell.scene_clock, 70, 1);
  EXPECT_EQ(f.machine.video_mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
}

TEST(ShowTest, OtherKeysAndReleasesChangeNothing) {
  FreshShow f;
  f.machine.enable_interrupts();
  install_keyboard_handler(f.show);
  install_tick_handler(f.show);
  // These are other keys' presses and releases, with 0x81 being the ESC release, all delivered at
  // 100 ms.
  for (std::uint8_t code : {0x1E, 0x9E, 0x81, 0x39, 0xB9}) f.machine.keyboard.schedule(100'000'000, code);
  wait_ticks(f.show, 140);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::end);
}

TEST(ShowTest, EscDuringStartUpBeforeTheHandlerIsIgnored) {
  FreshShow f;
  // Arrives during the first console call, long before the handler exists.
  f.machine.keyboard.schedule(50'000, 0x01);
  // ESC arrives at 50 µs, before any keyboard handler is installed, so the run ends exactly like
  // one with no key pressed.
  EXPECT_EQ(run_show_to_exit(f.show), 0);
  EXPECT_EQ(f.show.shell.exit_reason, ExitReason::end);
  EXPECT_EQ(f.console, kNoCardConsole);
}
