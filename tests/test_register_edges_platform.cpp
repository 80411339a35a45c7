// The interval timer's and the interrupt controllers' register fields at
// the edges of their ranges: counts of 0 and 0xFFFF, one-byte access, mode
// numbers that alias, odd square-wave counts; end-of-interrupt levels,
// read selection and the initialisation sequence.
#include <gtest/gtest.h>

#include <vector>

#include "edge_table.h"
#include "machine_fixture.h"
#include "platform/extender.h"

namespace {

using Values = EdgeValues;

// ---- Interval timer, channel 0 ------------------------------------------------

constexpr std::int64_t kHz = pc::Pit::kInputHz;

struct TimerRun {
  FreshMachine f;
  std::int64_t load_tick = 0;  // the input clock at which the count entered the counter
  std::vector<std::int64_t> interrupt_ticks;
};

void record_interrupt(TimerRun& run) {
  run.interrupt_ticks.push_back(pc::ticks_at(run.f.machine.now(), kHz));
  run.f.machine.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

// What a read without latch shows on each of the first `n` clocks after the load.
template <int n>
Values counts(TimerRun& run) {
  Values shown;
  for (int k = 0; k < n; ++k) {
    run.f.machine.advance_to(pc::time_of_tick(run.load_tick + k, kHz));
    shown.push_back(run.f.machine.pit.count_now());
  }
  return shown;
}

// Input clocks from one IRQ0 to the next.
Values interrupt_period(TimerRun& run) {
  pc::Machine& m = run.f.machine;
  m.extender.set_irq_vector(0, pc::irq_handler<record_interrupt>(run));
  m.enable_interrupts();
  while (run.interrupt_ticks.size() < 3) m.idle_until_event();
  return {static_cast<int>(run.interrupt_ticks[2] - run.interrupt_ticks[1])};
}

Values mode(TimerRun& run) { return {run.f.machine.pit.mode()}; }

struct TimerEdge {
  const char* name;
  std::uint8_t control;              // to port 0x43
  std::vector<std::uint8_t> count;   // to port 0x40, in order
  Values (*observe)(TimerRun&);
  Values expected;
};

void PrintTo(const TimerEdge& c, std::ostream* os) { *os << c.name; }

class PitRegisterEdge : public testing::TestWithParam<TimerEdge> {};

TEST_P(PitRegisterEdge, CountsAsTheChipDoes) {
  const TimerEdge& c = GetParam();
  TimerRun run;
  pc::Machine& m = run.f.machine;
  m.out_byte(pc::Pit::kControl, c.control);
  for (const std::uint8_t byte : c.count) m.out_byte(pc::Pit::kChannel0, byte);
  run.load_tick = pc::ticks_at(m.now(), kHz) + 1;
  EXPECT_EQ(c.observe(run), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pit, PitRegisterEdge,
    testing::Values(
        TimerEdge{"pit_count_0_means_65536", 0x34, {0x00, 0x00}, interrupt_period, {65536}},
        TimerEdge{"pit_count_ffff_is_the_longest_written_count", 0x34, {0xFF, 0xFF}, interrupt_period, {65535}},
        TimerEdge{"pit_low_byte_only_0_means_65536", 0x14, {0x00}, interrupt_period, {65536}},
        TimerEdge{"pit_high_byte_only_1_means_256", 0x24, {0x01}, interrupt_period, {256}},
        // Mode 2 shows N down to 1 and never 0.
        TimerEdge{"pit_mode_2_count_2_reloads_after_1", 0x34, {0x02, 0x00}, counts<4>, {2, 1, 2, 1}},
        TimerEdge{"pit_mode_6_counts_as_mode_2", 0x3C, {0x10, 0x00}, counts<4>, {16, 15, 14, 13}},
        TimerEdge{"pit_mode_7_counts_as_mode_3", 0x3E, {0x10, 0x00}, counts<4>, {16, 14, 12, 10}},
        TimerEdge{"pit_mode_6_reads_back_as_mode_2", 0x3C, {0x10, 0x00}, mode, {2}},
        // Mode 0 from 65,536: the retrace timer measures a frame as 65,536 minus the count.
        TimerEdge{"pit_mode_0_count_0_reads_0_then_ffff", 0x30, {0x00, 0x00}, counts<3>, {0, 0xFFFF, 0xFFFE}},
        TimerEdge{"pit_mode_3_count_0_reads_0_then_fffe", 0x36, {0x00, 0x00}, counts<3>, {0, 0xFFFE, 0xFFFC}},
        // An odd count N: N - 1 down by 2, high for (N + 1) / 2 clocks (0 shows
        // for one clock), low for (N - 1) / 2.
        TimerEdge{"pit_mode_3_odd_count_5_is_high_3_clocks_and_low_2", 0x36, {0x05, 0x00}, counts<10>,
                  {4, 2, 0, 4, 2, 4, 2, 0, 4, 2}},
        TimerEdge{"pit_mode_3_odd_count_5_interrupts_every_5_clocks", 0x36, {0x05, 0x00}, interrupt_period, {5}}),
    EdgeRowName());

// ---- Interrupt controllers -------------------------------------------------------

// IRQ7, then IRQ1 nesting over it: in service 0x82 on the primary.
void serve_7_then_1(pc::PicPair& pic) {
  pic.raise(7);
  pic.acknowledge();
  pic.raise(1);
  pic.acknowledge();
}

using PicEdge = EdgeRow<pc::PicPair>;

class PicRegisterEdge : public testing::TestWithParam<PicEdge> {};

TEST_P(PicRegisterEdge, KeepsWhatTheChipDoes) {
  pc::PicPair pic(0x00, 0xFF);
  EXPECT_EQ(GetParam().run(pic), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pic, PicRegisterEdge,
    testing::Values(
        PicEdge{"pic_specific_eoi_7_clears_level_7_only",
                [](pc::PicPair& pic) {
                  serve_7_then_1(pic);
                  pic.write(pc::PicPair::kPrimaryCommand, 0x67);
                  return Values{pic.in_service(0)};
                },
                {0x02}},
        // A non-specific EOI ends the highest level in service whatever its low bits say.
        PicEdge{"pic_nonspecific_eoi_ignores_its_level_bits",
                [](pc::PicPair& pic) {
                  serve_7_then_1(pic);
                  pic.write(pc::PicPair::kPrimaryCommand, 0x27);
                  return Values{pic.in_service(0)};
                },
                {0x80}},
        // OCW3 changes what the command port reads only with its bit 1 set.
        PicEdge{"pic_ocw3_without_bit_1_keeps_the_read_selection",
                [](pc::PicPair& pic) {
                  pic.raise(3);
                  pic.acknowledge();
                  pic.raise(5);  // waits behind 3
                  Values reads;
                  for (const std::uint8_t ocw3 : {0x0B, 0x08, 0x0A, 0x09}) {
                    pic.write(pc::PicPair::kPrimaryCommand, ocw3);
                    reads.push_back(pic.read(pc::PicPair::kPrimaryCommand));
                  }
                  return reads;
                },
                {0x08, 0x08, 0x20, 0x20}},
        // ICW1 clears the mask; ICW2, ICW3 and ICW4 follow; then the data port is the mask again.
        PicEdge{"pic_icw1_with_icw4_takes_three_bytes_before_the_mask",
                [](pc::PicPair& pic) {
                  pic.write(pc::PicPair::kPrimaryData, 0xFF);
                  pic.write(pc::PicPair::kPrimaryCommand, 0x11);
                  Values masks{pic.mask(0)};
                  for (const std::uint8_t icw : {0x08, 0x04, 0x01}) pic.write(pc::PicPair::kPrimaryData, icw);
                  masks.push_back(pic.mask(0));
                  pic.write(pc::PicPair::kPrimaryData, 0xFE);
                  masks.push_back(pic.mask(0));
                  return masks;
                },
                {0x00, 0x00, 0xFE}},
        PicEdge{"pic_icw1_without_icw4_takes_two_bytes_before_the_mask",
                [](pc::PicPair& pic) {
                  pic.write(pc::PicPair::kPrimaryCommand, 0x10);
                  for (const std::uint8_t data : {0x08, 0x04, 0xFE}) pic.write(pc::PicPair::kPrimaryData, data);
                  return Values{pic.mask(0)};
                },
                {0xFE}},
        // ICW1 bit 1: a single controller, so no ICW3 comes.
        PicEdge{"pic_icw1_single_takes_no_icw3",
                [](pc::PicPair& pic) {
                  pic.write(pc::PicPair::kPrimaryCommand, 0x13);
                  for (const std::uint8_t data : {0x08, 0x01, 0xFE}) pic.write(pc::PicPair::kPrimaryData, data);
                  Values masks{pic.mask(0)};
                  pic.write(pc::PicPair::kPrimaryCommand, 0x12);
                  for (const std::uint8_t data : {0x08, 0xFD}) pic.write(pc::PicPair::kPrimaryData, data);
                  masks.push_back(pic.mask(0));
                  return masks;
                },
                {0xFE, 0xFD}}),
    EdgeRowName());

}  // namespace
