// The machine's core: interrupt delivery points, busy-wait primitives, the
// keyboard port, the pools and the extender's exit.
#include <gtest/gtest.h>

#include <limits>

#include "machine_fixture.h"
#include "vga/adapter/adapter.h"

namespace {
int keys_seen = 0;
std::uint8_t last_key = 0;
// Counts each keyboard interrupt and keeps the code it read from port 0x60; the write of 0x20 to
// port 0x20 is the end-of-interrupt that lets the controller raise its next request. Each test
// resets keys_seen before use.
void key_handler(pc::Machine& m) {
  ++keys_seen;
  last_key = m.in_byte(0x60);
  m.out_byte(0x20, 0x20);
}
}  // namespace

TEST(Machine, PortAccessesCostTimeAndDeliverInterrupts) {
  FreshMachine f;
  keys_seen = 0;
  // IRQ 1 is the keyboard line; its vector is the handler above, bound to this machine.
  f.machine.extender.set_irq_vector(1, pc::irq_handler<key_handler>(f.machine));
  f.machine.keyboard.schedule(5000, 0x1E);
  f.machine.keyboard.schedule(5000, 0x9E);
  f.machine.enable_interrupts();
  // The test relies on four port accesses ending before the keys' time of 5000 ns and the fifth
  // reaching it, since each access advances the clock by kIoTime.
  for (int i = 0; i < 4; ++i) f.machine.in_byte(0x80);
  EXPECT_EQ(f.machine.now(), 4 * pc::Machine::kIoTime);
  EXPECT_EQ(keys_seen, 0);
  // This one access delivers both codes: the handler reads the first, and the second is delivered
  // only after that.
  f.machine.in_byte(0x80);
  // The second code waited in the controller until the first was read.
  EXPECT_EQ(keys_seen, 2);
  EXPECT_EQ(last_key, 0x9E);
}

TEST(Machine, AKeyScheduledBetweenAccessesArrivesAtItsTime) {
  FreshMachine f;
  keys_seen = 0;
  f.machine.extender.set_irq_vector(1, pc::irq_handler<key_handler>(f.machine));
  f.machine.enable_interrupts();
  // The accesses so far found the next event far ahead; the key comes sooner.
  for (int i = 0; i < 3; ++i) f.machine.in_byte(0x80);
  // Due two accesses ahead: the next access ends at now + kIoTime, still short of it, and the one
  // after reaches it.
  f.machine.keyboard.schedule(f.machine.now() + 2 * pc::Machine::kIoTime, 0x1E);
  f.machine.in_byte(0x80);
  EXPECT_EQ(keys_seen, 0);
  f.machine.in_byte(0x80);
  EXPECT_EQ(keys_seen, 1);
  EXPECT_EQ(last_key, 0x1E);
}

TEST(Machine, DisabledInterruptsWaitForTheFlag) {
  FreshMachine f;
  keys_seen = 0;
  f.machine.extender.set_irq_vector(1, pc::irq_handler<key_handler>(f.machine));
  // Due at time 0, so already pending; enabling interrupts delivers it at once, without another
  // port access.
  f.machine.keyboard.schedule(0, 0x01);
  f.machine.disable_interrupts();
  f.machine.in_byte(0x80);
  EXPECT_EQ(keys_seen, 0);
  f.machine.enable_interrupts();
  EXPECT_EQ(keys_seen, 1);
}

TEST(Machine, IdleJumpsToTheNextEventAndStallsWhenThereIsNone) {
  FreshMachine f;
  f.machine.keyboard.schedule(7 * pc::kNanosPerSecond, 0x1E);
  // With the timer and the adapter off the schedule, the keyboard's event is the only one left, so
  // idling jumps straight to it and a second idle has nothing to wait for.
  f.machine.scheduler.remove(&f.machine.pit);
  f.machine.scheduler.remove(f.pc.vga.get());
  f.machine.idle_until_event();
  EXPECT_EQ(f.machine.now(), 7 * pc::kNanosPerSecond);
  EXPECT_THROW(f.machine.idle_until_event(), pc::MachineStalled);
}

TEST(Machine, TimeLimitStopsARunawayWait) {
  FreshMachine f;
  // The timer still schedules events, so only the limit ends the loop, exactly at one second.
  f.machine.time_limit = pc::kNanosPerSecond;
  EXPECT_THROW(
      for (;;) f.machine.idle_until_event(), pc::MachineStalled);
  EXPECT_EQ(f.machine.now(), pc::kNanosPerSecond);
}

TEST(Machine, PoolsServeLowFirstThenHighThenFail) {
  // Low pool 100 bytes, high 200: 60 + 40 fill the low one exactly, so the next block comes from
  // the high one; 1 + 199 fill that, and then every request fails, even one too large to add to a
  // pointer.
  FreshMachine f({.machine = {.low_pool_bytes = 100, .high_pool_bytes = 200}});
  pc::Extender& extender = f.machine.extender;
  std::uint8_t* low = extender.pools.low_current;
  std::uint8_t* high = extender.pools.high_current;
  EXPECT_EQ(extender.alloc_block(60), low);
  EXPECT_EQ(extender.alloc_block(40), low + 60);  // exactly to the end
  EXPECT_EQ(extender.alloc_block(1), high);
  EXPECT_EQ(extender.alloc_block(199), high + 1);
  EXPECT_EQ(extender.alloc_block(1), nullptr);
  EXPECT_EQ(extender.alloc_block(0xFFFFFFFFu), nullptr);
}

TEST(Machine, ExtenderExitRestoresTheMasksAndUnwinds) {
  FreshMachine f;
  f.machine.extender.set_irq_masked(11, false);
  f.machine.extender.set_irq_masked(0, true);
  EXPECT_EQ(f.machine.pic.mask(1), 0xF7);
  try {
    f.machine.extender.exit(1);
    FAIL();
  } catch (const pc::ExtenderExit& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(f.machine.pic.mask(0), 0xB8);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
  EXPECT_FALSE(f.machine.interrupts_enabled());
}

TEST(Machine, EnvironmentBlockAndConsoleCalls) {
  // Strings lie back to back, each ending in NUL: "PATH=C:\\" is 8 characters, so the next starts
  // at 9; that one is 21 long, ending at 30, and a second NUL at 31 ends the block.
  FreshMachine f({.machine = {.environment = {"PATH=C:\\", "ULTRASND=220,1,1,11,7"}}});
  const char* env = f.machine.dos.environment_block();
  EXPECT_STREQ(env, "PATH=C:\\");
  EXPECT_STREQ(env + 9, "ULTRASND=220,1,1,11,7");
  EXPECT_EQ(env[9 + 22], '\0');
  pc::RealRegisters regs;
  // Function 09h prints up to '$', giving "AB"; function 02h prints the character in DL.
  regs.ax = 0x0900;
  regs.ds_dx = "AB$CD";
  f.machine.dos.real_int(0x21, regs);
  regs.ax = 0x0200;
  regs.dx = '!';
  f.machine.dos.real_int(0x21, regs);
  regs.ax = 0x0013;
  f.machine.dos.real_int(0x10, regs);
  EXPECT_EQ(f.console, "AB!");
  EXPECT_EQ(f.machine.video_mode(), 0x13);
}

TEST(Machine, WithoutADisplayAdapterTheVideoPortsAreEmpty) {
  pc::PcConfig config;
  config.display = false;
  FreshMachine f(config);
  EXPECT_EQ(f.pc.vga, nullptr);
  EXPECT_EQ(f.machine.video, nullptr);
  f.machine.set_video_mode(0x13);  // the BIOS call still returns
  EXPECT_EQ(f.machine.video_mode(), 0x13);
  EXPECT_EQ(f.machine.in_byte(0x3DA), 0xFF);
  f.machine.out_byte(0x3C8, 0);  // ignored, as by an empty slot
  EXPECT_EQ(f.machine.retraces(), 0u);
}

// The clock's conversions give the exact rounded result whether or not the
// product fits 64 bits.
TEST(Clock, ConversionsAreExactOnBothSidesOfThe64BitRange) {
  const std::int64_t rates[] = {44'100, 1'193'182, 25'175'000, 28'322'000};
  for (const std::int64_t hz : rates) {
    // The largest t whose product with hz fits 64 bits; times on both sides, and twice past it,
    // are checked.
    const std::int64_t edge_t = std::numeric_limits<std::int64_t>::max() / hz;  // t x hz just fits
    for (const pc::Nanos t : {pc::Nanos{0}, pc::Nanos{999}, edge_t - 1, edge_t, edge_t + 1, 2 * edge_t + 7}) {
      const auto exact = static_cast<std::int64_t>(static_cast<pc::Wide>(t) * hz / pc::kNanosPerSecond);
      EXPECT_EQ(pc::ticks_at(t, hz), exact) << "t " << t << " at " << hz << " Hz";
    }
    const std::int64_t edge_k = std::numeric_limits<std::int64_t>::max() / pc::kNanosPerSecond;
    for (const std::int64_t k : {std::int64_t{1}, edge_k - 1, edge_k, edge_k + 1, 3 * edge_k}) {
      // Rounded up, so the tick's time is the first nanosecond at which ticks_at already counts
      // tick k, which makes the round trip give k back.
      const auto exact = static_cast<pc::Nanos>((static_cast<pc::Wide>(k) * pc::kNanosPerSecond + hz - 1) / hz);
      EXPECT_EQ(pc::time_of_tick(k, hz), exact) << "tick " << k << " at " << hz << " Hz";
      EXPECT_EQ(pc::ticks_at(pc::time_of_tick(k, hz), hz), k);
    }
  }
}
