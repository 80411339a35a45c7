// The interval timer's channel 0: counting in modes 0 and 3, latched reads,
// and the interrupt rate a divisor gives.
#include <gtest/gtest.h>

#include "machine_fixture.h"

namespace {

// The timer's input clock rate; run_ticks uses it to turn clock counts into machine time and back,
// and the divisor checks below divide it by the loaded count.
constexpr std::int64_t kHz = pc::Pit::kInputHz;

// Runs the machine by `ticks` input clocks of the timer from now.
void run_ticks(pc::Machine& m, std::int64_t ticks) {
  // The target is computed as a whole tick number and only then turned back into time, so each
  // call moves the machine by exactly `ticks` input clocks.
  const std::int64_t start = pc::ticks_at(m.now(), kHz);
  m.advance_to(pc::time_of_tick(start + ticks, kHz));
}

std::uint16_t read_count(pc::Machine& m) {
  // The low byte is read in its own statement because the two operands of `|` may be evaluated in
  // either order; reading low then high is the byte order the control words 0x30 and 0x36 select.
  const std::uint8_t low = m.in_byte(pc::Pit::kChannel0);
  return static_cast<std::uint16_t>(low | m.in_byte(pc::Pit::kChannel0) << 8);
}

int irq0_count = 0;
// Without the end-of-interrupt write to port 0x20, IRQ0 would stay in service and every later
// timer interrupt would be held back, so the count would stop at one.
void count_irq0(pc::Machine& m) {
  ++irq0_count;
  m.out_byte(0x20, 0x20);
}

}  // namespace

// A count of 0 stands for 65536, the largest divisor.
TEST(Pit, StartsAsTheBiosLeavesIt) {
  FreshMachine f;
  EXPECT_EQ(f.machine.pit.mode(), 3);
  EXPECT_EQ(f.machine.pit.reload(), 65536u);
}

TEST(Pit, ModeZeroCountsDownOnceAndWraps) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  irq0_count = 0;
  f.machine.extender.set_irq_vector(0, pc::irq_handler<count_irq0>(f.machine));
  // Control word 0x30 selects channel 0, low byte then high byte, mode 0, binary counting.
  f.machine.out_byte(pc::Pit::kControl, 0x30);
  f.machine.out_byte(pc::Pit::kChannel0, 0x10);
  // 0x2710 is 10,000.
  f.machine.out_byte(pc::Pit::kChannel0, 0x27);  // 10,000
  f.machine.enable_interrupts();
  // A few input clocks may pass between loading the count and this read, so the test allows 9990
  // to 10000.
  const std::uint16_t first = f.machine.pit.count_now();
  EXPECT_LE(first, 10000);
  EXPECT_GE(first, 9990);
  run_ticks(f.machine, 5000);
  EXPECT_NEAR(f.machine.pit.count_now(), first - 5000, 1);
  EXPECT_EQ(irq0_count, 0);
  // 5000 + 5100 = 10,100 clocks passes the 10,000 count, so exactly one interrupt arrives.
  run_ticks(f.machine, 5100);
  EXPECT_EQ(irq0_count, 1);
  // Past zero the count wraps through 0xFFFF and no second interrupt comes.
  EXPECT_GT(f.machine.pit.count_now(), 0xFF00);
  // 70,000 clocks is more than a full 65,536 wrap, yet mode 0 fires only once per loaded count.
  run_ticks(f.machine, 70000);
  EXPECT_EQ(irq0_count, 1);
}

TEST(Pit, ModeThreeCountsByTwoAndInterruptsEveryPeriod) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  irq0_count = 0;
  f.machine.extender.set_irq_vector(0, pc::irq_handler<count_irq0>(f.machine));
  // 0x36 is channel 0, low then high byte, mode 3; the count is 100.
  f.machine.out_byte(pc::Pit::kControl, 0x36);
  f.machine.out_byte(pc::Pit::kChannel0, 100);
  f.machine.out_byte(pc::Pit::kChannel0, 0);
  f.machine.enable_interrupts();
  run_ticks(f.machine, 2);
  const std::uint16_t a = f.machine.pit.count_now();
  run_ticks(f.machine, 10);
  const std::uint16_t b = f.machine.pit.count_now();
  EXPECT_EQ(a % 2, 0);
  EXPECT_LE(a, 100);
  // Example: a = 4 reaches 0 after two clocks and reloads to 100, so after ten clocks b = 84 and
  // (4 - 84 + 100) % 100 = 20; without a reload, say a = 96 and b = 76, the modulo leaves 20 too.
  EXPECT_EQ((a - b + 100) % 100, 20);  // two per clock, reloading every half period
  // 5000 clocks at 100 clocks per period give 50 interrupts, with one either way for phase.
  run_ticks(f.machine, 100 * 50);
  EXPECT_NEAR(irq0_count, 50, 1);
}

TEST(Pit, LatchHoldsTheCountUntilBothBytesAreRead) {
  FreshMachine f;
  f.machine.out_byte(pc::Pit::kControl, 0x30);
  f.machine.out_byte(pc::Pit::kChannel0, 0);
  f.machine.out_byte(pc::Pit::kChannel0, 0);
  run_ticks(f.machine, 1000);
  // Control word 0x00 latches channel 0; the latched value is the count at this moment.
  f.machine.out_byte(pc::Pit::kControl, 0x00);  // latch channel 0
  const std::uint16_t latched = f.machine.pit.count_now();
  run_ticks(f.machine, 500);
  f.machine.out_byte(pc::Pit::kControl, 0x00);  // a second latch before the read is ignored
  EXPECT_EQ(read_count(f.machine), latched);
  // Both bytes of the latch have been read, so these reads see the live count, which has gone
  // about 500 clocks past the latch.
  const std::uint16_t live = read_count(f.machine);  // unlatched: the running count
  EXPECT_NEAR(static_cast<double>(latched - live), 500.0, 10.0);
}

TEST(Pit, DivisorOf17000GivesTheTickRate) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  irq0_count = 0;
  f.machine.extender.set_irq_vector(0, pc::irq_handler<count_irq0>(f.machine));
  f.machine.out_byte(pc::Pit::kControl, 0x36);
  // 0x4268 is 17,000.
  f.machine.out_byte(pc::Pit::kChannel0, 0x68);
  f.machine.out_byte(pc::Pit::kChannel0, 0x42);
  f.machine.enable_interrupts();
  const pc::Nanos start = f.machine.now();
  // Averaging over 100 seconds of machine time puts the rate within 0.01 Hz.
  f.machine.advance_to(start + 100 * pc::kNanosPerSecond);
  // 1,193,182 / 17,000 = 70.187 Hz.
  EXPECT_NEAR(irq0_count / 100.0, 70.19, 0.01);
}

TEST(Pit, ControlWordStopsTheChannelUntilACountArrives) {
  FreshMachine f({.machine = {.primary_mask = 0x00}});
  irq0_count = 0;
  f.machine.extender.set_irq_vector(0, pc::irq_handler<count_irq0>(f.machine));
  f.machine.enable_interrupts();
  // The control word alone leaves the channel stopped, so no interrupt arrives in the next second.
  f.machine.out_byte(pc::Pit::kControl, 0x36);
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  EXPECT_EQ(irq0_count, 0);
  // A count of 0 means 65,536; 1,193,182 / 65,536 is about 18.2, so one second holds 18 whole
  // interrupts.
  f.machine.out_byte(pc::Pit::kChannel0, 0);
  f.machine.out_byte(pc::Pit::kChannel0, 0);
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  EXPECT_EQ(irq0_count, 18);  // 18.2 Hz
}
