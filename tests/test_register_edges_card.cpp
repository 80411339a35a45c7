// The sound card's register fields at the edges of their ranges: voice
// select and pan past their widths, the level's and the address's dropped
// bits, the frequency's weightless bit 0, the ramp rate's two fields, the
// active voice count, timer 2's count and the memory address past 1 MB.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "card_fixture.h"
#include "edge_table.h"
#include "platform/extender.h"

namespace {

using Values = EdgeValues;
using CardEdge = EdgeRow<CardMachine>;

class CardRegisterEdge : public testing::TestWithParam<CardEdge> {};

TEST_P(CardRegisterEdge, KeepsOrPlaysWhatTheCardDoes) {
  CardMachine f;
  EXPECT_EQ(GetParam().run(f), GetParam().expected);
}

// How much `read` changes over exactly `frames` output frames from now.
template <typename Read>
std::int64_t change_over(CardMachine& f, std::int64_t frames, Read read) {
  f.card.catch_up(f.machine.now());
  const std::int64_t start = read();
  const std::int64_t target = f.card.frames_rendered() + frames;
  f.machine.advance_to(pc::time_of_tick(target, pc::SoundCard::kOutputHz));
  f.card.catch_up(f.machine.now());
  return read() - start;
}

// Per output frame, in 1/512 sample, a voice playing from 0 toward the
// last card byte moves on at each frequency value.
Values steps_per_frame(CardMachine& f, std::initializer_list<std::uint16_t> frequencies) {
  f.run_synth();
  Values steps;
  for (const std::uint16_t frequency : frequencies) {
    f.start_voice(0, 0, 0, 0xFFFFF, frequency, 0x00);
    steps.push_back(static_cast<int>(change_over(f, 1000, [&f] { return f.card.voice(0).position; }) / 1000));
    f.reg8(0x00, 0x03);
  }
  return steps;
}

// Level units (12-bit) an upward ramp from 0x100 moves in 1,024 frames at each rate.
Values ramp_units(CardMachine& f, std::initializer_list<std::uint8_t> rates) {
  f.run_synth();
  f.select(1);
  Values units;
  for (const std::uint8_t rate : rates) {
    f.reg8(0x0D, 0x03);
    f.reg16(0x09, 0x1000);
    f.reg8(0x06, rate);
    f.reg8(0x08, 0xFF);
    f.reg8(0x0D, 0x00);  // upward
    units.push_back(static_cast<int>(change_over(f, 1024, [&f] { return f.card.voice(1).level; })));
  }
  return units;
}

// The loudest output sample while voice `voice` alone loops a loud sample
// with `active` voices active.
int loudest_with(CardMachine& f, int voice, std::uint8_t active) {
  CollectSink sink;
  f.card.set_output(&sink, 64);
  f.poke(0, std::vector<std::int8_t>(64, 100));
  f.machine.out_byte(0x220, 0x09);  // line output on
  f.run_synth();
  f.reg8(0x0E, active);
  f.select(voice);
  f.reg16(0x09, 0xFFF0);
  f.start_voice(voice, 0, 0, 60, 1024, 0x08);
  change_over(f, 200, [] { return 0; });  // 200 frames of output
  f.card.set_output(nullptr);
  int loudest = 0;
  for (const std::int16_t s : sink.samples) loudest = std::max(loudest, static_cast<int>(s));
  return loudest;
}

std::vector<pc::Nanos> timer_interrupts;

void record_timer_interrupt(pc::Machine& m) {
  timer_interrupts.push_back(m.now());
  m.out_byte(0x323, 0x45);  // acknowledged as the player does
  m.out_byte(0x325, 0x00);
  m.out_byte(0x323, 0x45);
  m.out_byte(0x325, 0x08);
  m.out_byte(pc::PicPair::kSecondaryCommand, pc::PicPair::kEndOfInterrupt);
  m.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

// Microseconds from one timer 2 interrupt to the next at `count`.
int timer_period_us(CardMachine& f, std::uint8_t count) {
  timer_interrupts.clear();
  f.machine.extender.set_irq_vector(11, pc::irq_handler<record_timer_interrupt>(f.machine));
  f.machine.extender.set_irq_masked(11, false);
  f.machine.out_byte(0x220, 0x4B);
  f.machine.out_byte(0x22B, 0x45);  // line 11
  f.machine.out_byte(0x220, 0x09);
  f.run_synth();
  f.reg8(0x47, count);
  f.reg8(0x45, 0x08);
  f.machine.out_byte(0x228, 0x04);
  f.machine.out_byte(0x229, 0x02);
  f.machine.enable_interrupts();
  while (timer_interrupts.size() < 3) f.machine.idle_until_event();
  return static_cast<int>((timer_interrupts[2] - timer_interrupts[1]) / 1000);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Card, CardRegisterEdge,
    testing::Values(
        CardEdge{"card_voice_select_32_wraps_to_voice_0",
                 [](CardMachine& f) {
                   f.select(32);
                   f.reg8(0x0C, 3);
                   const int selected = f.machine.in_byte(0x322);
                   f.select(0);
                   return Values{selected, f.read16(0x8C)};
                 },
                 {0, 3}},
        CardEdge{"card_pan_keeps_4_bits",
                 [](CardMachine& f) {
                   Values pans;
                   for (const std::uint8_t pan : {15, 16, 0xFF}) {
                     f.reg8(0x0C, pan);
                     pans.push_back(f.read16(0x8C));
                   }
                   return pans;
                 },
                 {15, 0, 15}},
        // A 16-bit write to an 8-bit register: the high byte lands at +0x105.
        CardEdge{"card_pan_written_as_a_word_takes_the_high_byte",
                 [](CardMachine& f) {
                   f.reg16(0x0C, 0x0F05);
                   return Values{f.read16(0x8C)};
                 },
                 {15}},
        CardEdge{"card_level_drops_its_low_4_bits",
                 [](CardMachine& f) {
                   Values levels;
                   for (const std::uint16_t level : {0xFFFF, 0x000F}) {
                     f.reg16(0x09, level);
                     levels.push_back(f.read16(0x89));
                   }
                   return levels;
                 },
                 {0xFFF0, 0x0000}},
        // Address bits 19..7 fill the high register's bits 12..0.
        CardEdge{"card_address_high_keeps_13_bits",
                 [](CardMachine& f) {
                   f.reg16(0x0A, 0xFFFF);
                   f.reg16(0x0B, 0xFFFF);
                   return Values{f.read16(0x8A), f.read16(0x8B)};
                 },
                 {0x1FFF, 0xFFFF}},
        // value / 1024 samples a frame: bit 0 weighs nothing.
        CardEdge{"card_frequency_bit_0_carries_no_weight",
                 [](CardMachine& f) { return steps_per_frame(f, {1, 2, 3, 0xFFFF}); }, {0, 1, 1, 0x7FFF}},
        // Rate bits 7..6: a step every 1, 8, 64 or 512 frames; bits 5..0: the step.
        CardEdge{"card_ramp_rate_bits_7_and_6_space_the_steps",
                 [](CardMachine& f) { return ramp_units(f, {0x01, 0x41, 0x81, 0xC1, 0xC3}); },
                 {1024, 128, 16, 2, 6}},
        CardEdge{"card_active_voices_run_from_14_to_32",
                 [](CardMachine& f) {
                   Values counts;
                   for (const std::uint8_t value : {0x00, 0x0D, 0xCD, 0x1F, 0x3F}) {
                     f.reg8(0x0E, value);
                     counts.push_back(f.read16(0x8E));
                   }
                   return counts;
                 },
                 {0xCD, 0xCD, 0xCD, 0xDF, 0xDF}},
        CardEdge{"card_voice_14_is_heard_only_with_15_active_voices",
                 [](CardMachine& f) {
                   const bool with_14 = loudest_with(f, 14, 0x0D) > 0;
                   return Values{with_14, loudest_with(f, 14, 0x0E) > 0};
                 },
                 {false, true}},
        // Timer 2 counts 320 us units from its count up to 256.
        CardEdge{"card_timer_2_count_ff_is_one_unit",
                 [](CardMachine& f) { return Values{timer_period_us(f, 0xFF)}; }, {320}},
        CardEdge{"card_timer_2_count_0_is_256_units",
                 [](CardMachine& f) { return Values{timer_period_us(f, 0x00)}; }, {256 * 320}},
        // 1 MB of memory: address bits 20..23 of register 0x44 reach nothing.
        CardEdge{"card_memory_address_wraps_at_1_mb",
                 [](CardMachine& f) {
                   f.poke(0x100005, {0x77});
                   f.poke(0x0FFFFF, {0x66});
                   return Values{f.card.memory()[5], f.card.memory()[0xFFFFF]};
                 },
                 {0x77, 0x66}}),
    EdgeRowName());
