// The retrace-locked timer settles just before each retrace (+1 / -7 rule),
// ticks once per frame, and gives the 70 Hz tick back.
#include <gtest/gtest.h>

#include <vector>

#include "shell/retrace_timer.h"
#include "shell/show.h"
#include "shell/time_base.h"
#include "show_fixture.h"
#include "vga/adapter/adapter.h"

namespace {

std::vector<std::uint16_t> periods;
std::vector<pc::Nanos> step_delays;  // how long after the retrace began each step ran
int nudge_at = -1;
const pc::Vga* display = nullptr;  // the adapter of the machine under test

void record_step(Show& show) {
  const pc::Nanos now = show.machine.now();
  periods.push_back(show.shell.retrace_period);
  step_delays.push_back(now - display->last_retrace_start());
  if (static_cast<int>(periods.size()) == nudge_at)
    show.shell.retrace_period = static_cast<std::uint16_t>(show.shell.retrace_period + 40);
}

struct RetraceTimerTest : ::testing::Test {
  void SetUp() override {
    periods.clear();
    step_delays.clear();
    nudge_at = -1;
    display = f.pc.vga.get();
    f.machine.set_video_mode(0x13);
    f.show.shell.retrace_frame_step = record_step;
    install_tick_handler(f.show);
  }
  void TearDown() override { display = nullptr; }
  FreshShow f;
};

}  // namespace

TEST_F(RetraceTimerTest, CreepsTowardsTheRetraceAndSettlesBeforeIt) {
  start_retrace_timer(f.show);
  const std::uint64_t retraces_at_start = f.machine.retraces();
  f.machine.advance_to(f.machine.now() + 10 * pc::kNanosPerSecond);
  ASSERT_GT(periods.size(), 600u);
  // One tick per displayed frame.
  EXPECT_NEAR(static_cast<double>(f.show.shell.frame_count),
              static_cast<double>(f.machine.retraces() - retraces_at_start), 1.0);
  // First it creeps by one clock per frame...
  for (std::size_t i = 1; i < 100; ++i) EXPECT_EQ(periods[i], periods[i - 1] + 1) << i;
  // ...then lands in the retrace now and then and is pulled back by 7.
  int pullbacks = 0;
  for (std::size_t i = 300; i < periods.size(); ++i) {
    const int step = periods[i] - periods[i - 1];
    EXPECT_TRUE(step == 1 || step == -7) << i;
    pullbacks += step == -7;
  }
  EXPECT_GT(pullbacks, 20);
  // Every step runs at the very start of its retrace.
  for (std::size_t i = 0; i < step_delays.size(); ++i) EXPECT_LT(step_delays[i], 20'000) << i;
}

TEST_F(RetraceTimerTest, LandingInsideTheRetraceShrinksThePeriodBySevenPerFrame) {
  nudge_at = 400;
  start_retrace_timer(f.show);
  f.machine.advance_to(f.machine.now() + 8 * pc::kNanosPerSecond);
  ASSERT_GT(periods.size(), 420u);
  // Each frame whose interrupt came inside the retrace (its step ran at once,
  // not at the retrace's start) took 7 clocks off; the others added 1.
  int inside = 0;
  for (int i = 401; i < 440; ++i) {
    const bool late = step_delays[i] > 3'100;  // after a wait it runs ~3 us in
    EXPECT_EQ(periods[i] - periods[i - 1], late ? -7 : 1) << i;
    inside += late;
  }
  EXPECT_GE(inside, 4);
  for (int i = 430; i < 440; ++i) EXPECT_LT(step_delays[i], 10'000) << i;  // settled again
}

TEST_F(RetraceTimerTest, GivingTheTimerBackRestoresTheTick) {
  start_retrace_timer(f.show);
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  f.machine.disable_interrupts();
  give_back_timer(f.show);
  f.machine.enable_interrupts();
  EXPECT_EQ(f.machine.extender.get_irq_vector(0), pc::irq_handler<tick_handler>(f.show));
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 17000u);
  f.show.shell.frame_count = 0;
  f.machine.advance_to(f.machine.now() + 10 * pc::kNanosPerSecond);
  EXPECT_NEAR(f.show.shell.frame_count / 10.0, 70.19, 0.1);
}
