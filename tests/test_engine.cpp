// The playback engine, tick by tick, on small hand-made modules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "card_fixture.h"
#include "module_builder.h"
#include "player/control.h"
#include "player/engine.h"
#include "player/module.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"
#include "player/tables.h"

namespace {

// Note periods, used both as cell notes and as FrequencyTable indices; C4 is C3 an octave up, half
// its period (214 = 428 / 2).
constexpr int C3 = 428, D3 = 381, E3 = 339, G3 = 285, C4 = 214;

// Instrument 1 is long and quiet, instrument 2 half as long at full volume; the command cases rely
// on these lengths (1000 words give the 1999 sample-offset limit) and volumes (64 is held to 63).
ModuleBuilder two_instruments(int patterns = 1) {
  ModuleBuilder m(patterns);
  // Cell instrument numbers start at 1, while InstrumentTable starts at 0, so cell instrument 2 is
  // instrument(1) below.
  m.instrument(1, {.length_words = 1000, .volume = 40}).instrument(2, {.length_words = 500, .volume = 64});
  return m;
}

// The module loaded and started; ticks are called directly (the card's own
// interrupt is masked), as the closing scene does.
struct Song : CardMachine {
  // bytes is a member so the data handed to start_module outlives the constructor.
  explicit Song(const ModuleBuilder& m) : bytes(m.build()) {
    start_module(player, bytes.data(), bytes.size());
    // With the line masked, song time moves only through ticks(), so the tick counts in every test
    // are exact however long wait() runs.
    machine.extender.set_irq_masked(11, true);
  }
  // Each call is one engine tick; with the default speed of 6, calls 1, 7, 13 and so on read rows
  // 0, 1, 2.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) player_tick(player);
  }
  const EngineState& engine() const { return player.engine; }
  const VoiceState& v(int channel = 0) const { return player.engine.Voices[channel]; }
  const Instrument& instrument(int index) const { return player.module.InstrumentTable[index]; }
  // owned is declared before player so that player binds to an object that already exists;
  // swapping the two lines would bind it through a null pointer.
  std::unique_ptr<Player> owned = std::make_unique<Player>(machine);
  Player& player = *owned;
  std::vector<std::uint8_t> bytes;
};

// The read tick only marks the voice for restart; the card starts playing on the next tick, with
// instrument 1's volume of 40.
TEST(Engine, FirstNotesAreHeardAtTick2) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 1, C3);
  Song s(m);
  s.ticks(1);
  EXPECT_EQ(s.player.song_position, 1u);
  EXPECT_EQ(s.v().trigger, kTriggerRestart);
  EXPECT_FALSE(s.card.voice(0).playing());
  s.ticks(1);
  EXPECT_TRUE(s.card.voice(0).playing());
  EXPECT_EQ(s.card.voice(0).frequency, FrequencyTable[C3]);
  EXPECT_EQ(s.v().volume, 40);
}

// Row 0 plays instrument 1, row 1 names instrument 2 without a note: the voice jumps to the same
// offset in instrument 2 instead of restarting it.
TEST(Engine, InstrumentWithoutNoteSwapsInPlace) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 1, C3).cell(0, 1, 0, 2, 0);
  Song s(m);
  s.ticks(6);  // row 0 and its later ticks
  s.wait(pc::kNanosPerSecond / 10);  // the first instrument plays on for a while
  s.card.catch_up(s.machine.now());
  // Positions carry 9 fraction bits; shifted down they are in the units of start_address and of
  // the 1000-unit length of a 500-word instrument.
  const std::uint32_t before = s.card.voice(0).position >> 9;
  s.ticks(2);  // row 1 read, then applied
  const std::uint32_t after = s.card.voice(0).position >> 9;
  const std::uint32_t start2 = s.instrument(1).start_address;
  EXPECT_TRUE(s.card.voice(0).playing());
  EXPECT_GE(after, start2 + before);  // same offset in the new instrument, moving on
  // The margin of 20 allows for the sound played during the two ticks after the swap.
  EXPECT_LT(after, start2 + before + 20);
  EXPECT_EQ(s.card.voice(0).end >> 9, start2 + 1000);
  // Instrument 2's volume of 64 is held to 63.
  EXPECT_EQ(s.v().volume, 63);
}

// With no instrument playing before, the swap has no offset to keep and starts at instrument 2's
// first address.
TEST(Engine, SwapWithoutAPreviousInstrumentStartsAtOffsetZero) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 2, 0);
  Song s(m);
  s.ticks(2);
  EXPECT_EQ(s.card.voice(0).position >> 9, s.instrument(1).start_address);
}

// Row 0 starts C3 with vibrato 4 44, row 1 slides toward C4 by 0x10, row 2 slides back toward C3
// with 5xy; neither slide restarts the note or resets the vibrato phase.
TEST(Engine, TonePortamentoNeverRestartsNorResetsVibrato) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 1, C3, 0x4, 0x44).cell(0, 1, 0, 0, C4, 0x3, 0x10).cell(0, 2, 0, 0, C3, 0x5, 0x01);
  Song s(m);
  s.ticks(6);
  const std::uint8_t phase = s.v().vibrato_position;
  EXPECT_NE(phase, 0);
  s.ticks(1);
  EXPECT_EQ(s.v().trigger, kTriggerNone);
  EXPECT_EQ(s.v().vibrato_position, phase);
  EXPECT_EQ(s.v().porta_target, C4);
  s.ticks(5);
  // The slide runs on the 5 ticks after the read tick: 428 - 5 * 16 = 348, still above C4's 214.
  EXPECT_EQ(s.v().period, C3 - 5 * 0x10);
  s.ticks(1);  // 5xy: target back to C3, still no restart
  EXPECT_EQ(s.v().trigger, kTriggerNone);
  s.ticks(5);
  // Row 2 slides the 80 back up and stops at its target of 428.
  EXPECT_EQ(s.v().period, C3 - 5 * 0x10 + 5 * 0x10);
}

// 0x47 adds 4 and 7 semitones: after the read tick the five later ticks go E3, G3, C3, E3, G3.
TEST(Engine, ArpeggioCyclesBasePlusXPlusY) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 1, C3, 0x0, 0x47);
  Song s(m);
  std::vector<std::uint16_t> heard;
  s.ticks(1);
  for (int i = 0; i < 5; ++i) {
    s.ticks(1);
    heard.push_back(s.v().frequency);
  }
  EXPECT_EQ(heard, (std::vector<std::uint16_t>{FrequencyTable[E3], FrequencyTable[G3], FrequencyTable[C3],
                                                FrequencyTable[E3], FrequencyTable[G3]}));
  // Arpeggio changes only the frequency sent; the stored period stays the note's.
  EXPECT_EQ(s.v().period, C3);
}

// Row 0 wobbles C3 with vibrato 4F; an empty row 1 keeps the last wobbled frequency, and the
// volume command C20 on row 2 sends the unwobbled C3 again.
TEST(Engine, EmptyRowKeepsTheVibratoPitchAndCommandsFrom7RestoreIt) {
  auto m = two_instruments();
  m.cell(0, 0, 0, 1, C3, 0x4, 0x4F).cell(0, 2, 0, 0, 0, 0xC, 0x20);
  Song s(m);
  s.ticks(6);
  const std::uint16_t wobbled = s.v().frequency;
  ASSERT_NE(wobbled, FrequencyTable[C3]);
  s.ticks(6);  // row 1: empty cell
  EXPECT_EQ(s.v().frequency, wobbled);
  s.ticks(1);  // row 2: C20
  EXPECT_EQ(s.v().frequency, FrequencyTable[C3]);
}

// One command case: the cells it writes into a four-pattern song, how many ticks to run, and what
// to check afterwards.
struct CommandCase {
  const char* name;
  std::function<void(ModuleBuilder&)> cells;
  int ticks;
  std::function<void(const Song&)> check;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Commands : public testing::TestWithParam<CommandCase> {};

TEST_P(Commands, TickByTick) {
  // Four patterns played in order give the jump commands B and D later orders to land on.
  auto m = two_instruments(4);
  m.orders({0, 1, 2, 3});
  GetParam().cells(m);
  Song s(m);
  s.ticks(GetParam().ticks);
  GetParam().check(s);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Commands,
    testing::Values(
        CommandCase{"volume_64_and_C40_give_63", [](auto& m) { m.cell(0, 0, 0, 2, C3).cell(0, 0, 1, 1, C3, 0xC, 0x40); }, 1,
                    [](const Song& s) {
                      // Channel 0 plays instrument 2 (volume 64) without a command, channel 1 sets
                      // 0x40 with C; both end at 63.
                      EXPECT_EQ(s.v(0).volume, 63);
                      EXPECT_EQ(s.v(1).volume, 63);
                    }},
        CommandCase{"volume_slides_stop_at_0_and_63",
                    [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xA, 0xF0).cell(0, 0, 1, 1, C3, 0xA, 0x0F); }, 6,
                    [](const Song& s) {
                      // Over the 5 sliding ticks, +15 from 40 would pass 63 and -15 from 40 would
                      // pass 0; each stops at the limit.
                      EXPECT_EQ(s.v(0).volume, 63);
                      EXPECT_EQ(s.v(1).volume, 0);
                    }},
        CommandCase{"fine_volume_slides_stop_too",
                    [](auto& m) { m.cell(0, 0, 0, 2, C3, 0xE, 0xAF).cell(0, 0, 1, 1, C3, 0xE, 0xBF).cell(0, 1, 1, 0, 0, 0xE, 0xBF).cell(0, 2, 1, 0, 0, 0xE, 0xBF); },
                    13,
                    [](const Song& s) {
                      EXPECT_EQ(s.v(0).volume, 63);
                      EXPECT_EQ(s.v(1).volume, 0);
                    }},
        CommandCase{"F00_and_F20_change_nothing", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xF, 0x00).cell(0, 0, 1, 1, C3, 0xF, 0x20); }, 1,
                    [](const Song& s) { EXPECT_EQ(s.engine().ticks_per_row, 6); }},
        CommandCase{"F01_makes_every_row_one_tick", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xF, 0x01); }, 5,
                    [](const Song& s) {
                      // F01 on the read tick makes each later call read a row: calls 2 to 5 read
                      // rows 1 to 4, and current_row names the next row, 5.
                      EXPECT_EQ(s.engine().ticks_per_row, 1);
                      EXPECT_EQ(s.engine().current_row, 5);
                    }},
        CommandCase{"D10_starts_the_next_pattern_at_row_10", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0xD, 0x10); }, 7,
                    [](const Song& s) {
                      // D reads its parameter as two decimal digits, 0x10 as row 10; tick 7 reads
                      // that row of order 1, so order_position and current_row both name what
                      // comes next.
                      EXPECT_EQ(s.engine().order_position, 2);
                      EXPECT_EQ(s.engine().current_row, 11);
                    }},
        CommandCase{"D0A_counts_the_low_digit_as_10", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0xD, 0x0A); }, 7,
                    [](const Song& s) { EXPECT_EQ(s.engine().current_row, 11); }},
        CommandCase{"D99_counts_as_D63", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0xD, 0x99); }, 7,
                    [](const Song& s) { EXPECT_EQ(s.engine().current_row, 64); }},
        CommandCase{"D5F_stays_inside_the_pattern", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0xD, 0x5F); }, 7,
                    [](const Song& s) {
                      EXPECT_EQ(s.engine().current_row, 64);  // row 63 was read
                      // Patterns are 1024 bytes, 64 rows of 16; after row 63 of pattern 1 the
                      // pointer is at 1024 + 1024 bytes.
                      EXPECT_EQ(s.engine().row_pointer, s.player.module.PatternBlock + 1024 + 64 * 16);
                    }},
        CommandCase{"B_and_D_in_one_row", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0xB, 0x02).cell(0, 0, 1, 0, 0, 0xD, 0x05); }, 7,
                    [](const Song& s) {
                      // B02 chooses order 2 and D05 row 5 in the same row, so order 2's row 5 is
                      // read rather than order 3's row 0.
                      EXPECT_EQ(s.engine().order_position, 3);
                      EXPECT_EQ(s.engine().current_row, 6);
                    }},
        CommandCase{"B_past_the_song_goes_to_the_restart", [](auto& m) { m.orders({0, 1, 2, 3}, 2).cell(0, 0, 0, 0, 0, 0xB, 0x7F); }, 7,
                    [](const Song& s) { EXPECT_EQ(s.engine().order_position, 3); }},
        CommandCase{"song_loops_to_the_restart_position", [](auto& m) { m.orders({0, 1}, 1); }, 6 * 64 * 2 + 1,
                    [](const Song& s) {
                      EXPECT_EQ(s.engine().order_position, 2);  // order 1 again
                      EXPECT_EQ(s.engine().current_row, 1);
                    }},
        CommandCase{"E90_and_EC0_do_nothing", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xE, 0x90).cell(0, 0, 1, 1, C3, 0xE, 0xC0); }, 6,
                    [](const Song& s) {
                      // A zero retrigger or cut parameter leaves the note untouched after a whole
                      // row.
                      EXPECT_EQ(s.card.voice(0).frequency, FrequencyTable[C3]);
                      EXPECT_EQ(s.v(1).period, C3);
                    }},
        CommandCase{"E93_retriggers_every_3_ticks", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xE, 0x93); }, 4,
                    [](const Song& s) {
                      // The fourth call is row tick 3, where the note restarts and the retrigger
                      // count starts again at 0.
                      EXPECT_EQ(s.v().trigger, kTriggerRestart);
                      EXPECT_EQ(s.v().row_tick, 0);
                    }},
        CommandCase{"EC2_cuts_at_tick_2", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0xE, 0xC2); }, 3,
                    [](const Song& s) {
                      // Row tick 2 is the third call; the cut clears both period and frequency.
                      EXPECT_EQ(s.v().period, 0);
                      EXPECT_EQ(s.v().frequency, 0);
                    }},
        CommandCase{"ED3_starts_at_tick_3", [](auto& m) { m.cell(0, 0, 0, 1, D3, 0xE, 0xD3); }, 4,
                    [](const Song& s) {
                      // The delayed note takes effect on row tick 3, the fourth call.
                      EXPECT_EQ(s.v().trigger, kTriggerRestart);
                      EXPECT_EQ(s.v().period, D3);
                    }},
        CommandCase{"ED_beyond_the_speed_never_starts", [](auto& m) { m.cell(0, 0, 0, 1, D3, 0xE, 0xD6); }, 6,
                    [](const Song& s) {
                      // A row has row ticks 0 to 5 at speed 6, so a delay of 6 is never reached
                      // and the voice never starts.
                      EXPECT_EQ(s.v().period, 0);
                      EXPECT_FALSE(s.card.voice(0).playing());
                    }},
        CommandCase{"ED0_plays_at_once", [](auto& m) { m.cell(0, 0, 0, 1, D3, 0xE, 0xD0); }, 1,
                    [](const Song& s) {
                      EXPECT_EQ(s.v().trigger, kTriggerRestart);
                      EXPECT_EQ(s.v().period, D3);
                    }},
        CommandCase{"sample_offset_is_limited_to_the_end", [](auto& m) { m.cell(0, 0, 0, 1, C3, 0x9, 0x04).cell(0, 0, 1, 1, C3, 0x9, 0xFF); }, 1,
                    [](const Song& s) {
                      // 0x04 gives 4 * 256 = 0x400 bytes; 0xFF00 is past instrument 1's 2000 bytes
                      // and is held at the last, 1999.
                      EXPECT_EQ(s.v(0).sample_offset, 0x400);
                      EXPECT_EQ(s.v(1).sample_offset, 1999);
                    }},
        CommandCase{"sample_offset_without_data_sets_none", [](auto& m) { m.cell(0, 0, 0, 0, 0, 0x9, 0x10); }, 1,
                    [](const Song& s) { EXPECT_EQ(s.v().sample_offset, 0); }},
        CommandCase{"fine_portamento_up_on_period_0_stays_0", [](auto& m) { m.cell(0, 0, 0, 1, 0, 0xE, 0x1F); }, 1,
                    [](const Song& s) { EXPECT_EQ(s.v().period, 0); }},
        CommandCase{"fine_portamento_is_heard_only_later",
                    [](auto& m) { m.cell(0, 0, 0, 1, C3).cell(0, 1, 0, 0, 0, 0xE, 0x14).cell(0, 2, 0, 0, 0, 0xC, 0x30); }, 7,
                    [](const Song& s) {
                      // Only row 1's read tick has run: E14 lowered the period by 4 at once, but
                      // the frequency sent is still C3's.
                      EXPECT_EQ(s.v().period, C3 - 4);
                      EXPECT_EQ(s.v().frequency, FrequencyTable[C3]);
                    }},
        CommandCase{"portamento_stops_at_the_table_ends",
                    [](auto& m) { m.cell(0, 0, 0, 1, 113, 0x1, 0xFF).cell(0, 0, 1, 1, 856, 0x2, 0xFF); }, 3,
                    [](const Song& s) {
                      // 0xFF per tick would pass the period range; the slide stops at 113 going up
                      // and 856 going down.
                      EXPECT_EQ(s.v(0).period, 113);
                      EXPECT_EQ(s.v(1).period, 856);
                    }},
        CommandCase{"periods_above_856_play_the_lowest_note", [](auto& m) { m.cell(0, 0, 0, 1, 1000); }, 1,
                    [](const Song& s) { EXPECT_EQ(s.v().period, 856); }},
        CommandCase{"instrument_numbers_above_31_name_none", [](auto& m) { m.cell(0, 0, 0, 0xF5, C3); }, 1,
                    [](const Song& s) {
                      // 0xF5 names no instrument, yet the note's period is still taken.
                      EXPECT_EQ(s.v().instrument, 0);
                      EXPECT_EQ(s.v().period, C3);
                    }}),
    [](const auto& info) { return info.param.name; });

TEST(Engine, SongPositionCountsEveryTickAndSongReachedFollows) {
  auto m = two_instruments();
  Song s(m);
  EXPECT_TRUE(song_reached(s.player, 0));
  EXPECT_FALSE(song_reached(s.player, 1));
  // song_position grows by one per tick, and song_reached is true for any count up to it.
  s.ticks(7);  // row 1 is read at tick 7
  EXPECT_EQ(s.player.song_position, 7u);
  EXPECT_TRUE(song_reached(s.player, 7));
  EXPECT_FALSE(song_reached(s.player, 8));
}

}  // namespace
