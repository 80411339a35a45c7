// What the show's drivers send at the edges of their fields, and what the
// hardware then holds: card addresses split into high and low registers,
// 8- and 16-bit register writes, timer 2's count from a tick rate, and the
// interval timer's divisors and the retrace timer's 16-bit period.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "card_fixture.h"
#include "edge_table.h"
#include "platform/pit.h"
#include "player/card/registers.h"
#include "player/driver.h"
#include "player/player.h"
#include "port_recorder.h"
#include "shell/retrace_timer.h"
#include "shell/timer.h"
#include "vga_fixture.h"

namespace {

using Values = EdgeValues;
using namespace pc::card_reg;

// ---- Card driver ----------------------------------------------------------------

struct DriverMachine : CardMachine {
  std::unique_ptr<Player> owned = std::make_unique<Player>(machine);
  Player& player = *owned;
};

// The card's register writes (register, value) made by `write`.
template <typename Write>
std::vector<CardRegisterWrite> card_writes(DriverMachine& f, Write write) {
  PortRecorder rec(f.machine);
  write(f.player);
  return card_register_writes(rec.log);
}

// The two words write_address sends for `address` and the sample address
// voice 0 then holds.
Values address_sent(DriverMachine& f, std::uint32_t address) {
  select_voice(f.player, 0);
  Values sent;
  for (const CardRegisterWrite& w : card_writes(f, [&](Player& p) { write_address(p, kCurrentAddress, address); }))
    sent.push_back(w.value);
  sent.push_back(static_cast<int>(f.card.voice(0).position >> 9));
  return sent;
}

// Where a register write went (port offset, 16-bit or not), its value, and
// what voice 0 holds afterwards in register `read`.
template <typename Write>
Values register_write(DriverMachine& f, std::uint8_t read, Write write) {
  select_voice(f.player, 0);
  PortRecorder rec(f.machine);
  write(f.player);
  const pc::PortAccess data = rec.log.back();
  return {data.port - CardMachine::kBase, data.word, data.value, f.read16(read)};
}

Values timer2_counts_sent(DriverMachine& f, std::initializer_list<int> rates) {
  Values counts;
  for (const int hz : rates)
    for (const CardRegisterWrite& w : card_writes(f, [hz](Player& p) { set_tick_rate(p, hz); })) counts.push_back(w.value);
  return counts;
}

using DriverEdge = EdgeRow<DriverMachine>;

class CardDriverEdge : public testing::TestWithParam<DriverEdge> {};

TEST_P(CardDriverEdge, SendsWhatTheCardTakes) {
  DriverMachine f;
  EXPECT_EQ(GetParam().run(f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Driver, CardDriverEdge,
    testing::Values(
        DriverEdge{"address_0x7f_fills_only_the_low_register",
                   [](DriverMachine& f) { return address_sent(f, 0x7F); }, {0x0000, 0xFE00, 0x7F}},
        DriverEdge{"address_0x80_carries_into_the_high_register",
                   [](DriverMachine& f) { return address_sent(f, 0x80); }, {0x0001, 0x0000, 0x80}},
        DriverEdge{"address_0xfffff_is_the_last_card_byte",
                   [](DriverMachine& f) { return address_sent(f, 0xFFFFF); }, {0x1FFF, 0xFE00, 0xFFFFF}},
        DriverEdge{"address_0x100000_wraps_to_0",
                   [](DriverMachine& f) { return address_sent(f, 0x100000); }, {0x0000, 0x0000, 0}},
        DriverEdge{"register8_goes_as_a_byte_to_data_high",
                   [](DriverMachine& f) {
                     return register_write(f, kRead | kPan, [](Player& p) { write_register8(p, kPan, 15); });
                   },
                   {0x105, false, 15, 15}},
        DriverEdge{"register16_goes_as_a_word_to_data_low",
                   [](DriverMachine& f) {
                     return register_write(f, kRead | kLevel, [](Player& p) { write_register16(p, kLevel, 0xFFF0); });
                   },
                   {0x104, true, 0xFFF0, 0xFFF0}},
        // 256 - 3125 / rate fits timer 2's count from 13 Hz to 3125 Hz.
        DriverEdge{"tick_rate_60_13_and_3125_count_0xcc_0x10_and_0xff",
                   [](DriverMachine& f) { return timer2_counts_sent(f, {60, 13, 3125}); }, {0xCC, 0x10, 0xFF}},
        // Below 13 Hz the count wraps: 256 - 260 is sent as 0xFC (4 units, 781 Hz).
        DriverEdge{"tick_rate_12_is_past_the_count_and_wraps_to_0xfc",
                   [](DriverMachine& f) { return timer2_counts_sent(f, {12}); }, {0xFC}}),
    EdgeRowName());

// ---- Interval timer programming -----------------------------------------------------

// The control byte and the count bytes the interval timer receives from
// `program`, then the count it reloads from.
template <typename Program>
Values timer_programmed(VgaMachine& f, Program program) {
  PortRecorder rec(f.machine);
  program(f.machine);
  Values sent;
  for (const pc::PortAccess& a : rec.log)
    if (a.write && (a.port == pc::Pit::kControl || a.port == pc::Pit::kChannel0)) sent.push_back(a.value);
  sent.push_back(static_cast<int>(f.machine.pit.reload()));
  return sent;
}

// The retrace timer's re-lock from `period`, outside or inside a retrace:
// the new period, the count bytes and the timer's reload.
Values relocked(VgaMachine& f, std::uint16_t period, bool inside_retrace) {
  f.machine.out_byte(pc::Pit::kControl, 0x30);  // mode 0, as the calibration leaves it
  if (inside_retrace) wait_retrace_start(f.machine);
  else wait_retrace_end(f.machine);
  Values result = timer_programmed(f, [&period](pc::Machine& m) { relock_retrace_timer(m, period); });
  result.insert(result.begin(), period);
  return result;
}

using TimerEdge = EdgeRow<VgaMachine>;

class TimerProgrammingEdge : public testing::TestWithParam<TimerEdge> {};

TEST_P(TimerProgrammingEdge, SendsWhatTheTimerTakes) {
  VgaMachine f(0x13);
  EXPECT_EQ(GetParam().run(f), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TimeBase, TimerProgrammingEdge,
    testing::Values(
        TimerEdge{"divisor_0_means_65536",
                  [](VgaMachine& f) { return timer_programmed(f, [](pc::Machine& m) { program_timer_square_wave(m, 0); }); },
                  {0x36, 0x00, 0x00, 65536}},
        TimerEdge{"divisor_0xffff_is_the_longest_written_count",
                  [](VgaMachine& f) {
                    return timer_programmed(f, [](pc::Machine& m) { program_timer_square_wave(m, 0xFFFF); });
                  },
                  {0x36, 0xFF, 0xFF, 65535}},
        TimerEdge{"divisor_0x0100_goes_low_byte_first",
                  [](VgaMachine& f) {
                    return timer_programmed(f, [](pc::Machine& m) { program_timer_square_wave(m, 0x0100); });
                  },
                  {0x36, 0x00, 0x01, 256}},
        // The period is 16 bits: 0xFFFF + 1 is 0, which the timer counts as 65,536.
        TimerEdge{"retrace_period_0xffff_creeps_to_0_that_is_65536",
                  [](VgaMachine& f) { return relocked(f, 0xFFFF, false); }, {0x0000, 0x00, 0x00, 65536}},
        TimerEdge{"retrace_period_3_pulled_back_by_7_wraps_to_0xfffc",
                  [](VgaMachine& f) { return relocked(f, 3, true); }, {0xFFFC, 0xFC, 0xFF, 0xFFFC}}),
    EdgeRowName());

}  // namespace
