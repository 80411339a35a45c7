// Playing modules outside the show: the two sample forms, the checks a file
// must pass, and where a song ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "module_builder.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"

namespace {

// --- Sample forms: what card memory receives ---

struct SampleFormCase {
  const char* name;
  bool delta_coded;
  std::vector<TestInstrument> instruments;  // numbers 1, 2, ...
  std::vector<std::int8_t> card;            // card memory from address 0
};

void PrintTo(const SampleFormCase& c, std::ostream* os) { *os << c.name; }

class SampleForm : public ::testing::TestWithParam<SampleFormCase> {};

TEST_P(SampleForm, CardMemoryHolds) {
  const SampleFormCase& c = GetParam();
  ModuleBuilder m;
  m.delta_coded = c.delta_coded;
  for (std::size_t i = 0; i < c.instruments.size(); ++i) m.instrument(static_cast<int>(i) + 1, c.instruments[i]);
  const std::vector<std::uint8_t> bytes = m.build();
  CardMachine machine;
  const auto player = std::make_unique<Player>(machine.machine);
  start_module(*player, bytes.data(), bytes.size());
  const std::vector<std::int8_t> held(machine.card.memory(), machine.card.memory() + c.card.size());
  EXPECT_EQ(held, c.card);
}

INSTANTIATE_TEST_SUITE_P(
    Modules, SampleForm,
    ::testing::Values(
        SampleFormCase{"ShowFormIsSummedFromDifferences", true, {{.length_words = 3, .stored = {5, 1, 1, 0xFE, 0, 0}}}, {5, 6, 7, 5, 5, 5}},
        SampleFormCase{"OrdinaryModuleGoesAsStored", false, {{.length_words = 3, .stored = {5, 1, 1, 0xFE, 0, 0}}}, {5, 1, 1, -2, 0, 0}},
        // Ordinary modules store the bytes of two-word instruments; the show's form has none to skip.
        SampleFormCase{"OrdinaryTinyInstrumentKeepsItsBytesInTheFile", false,
                       {{.length_words = 2, .stored = {1, 2, 3, 4}}, {.length_words = 3, .stored = {9, 8, 7, 6, 5, 4}}}, {9, 8, 7, 6, 5, 4}},
        SampleFormCase{"ShowFormTinyInstrumentHasNoBytes", true,
                       {{.length_words = 2}, {.length_words = 3, .stored = {9, 0xFF, 0xFF, 0, 0, 0}}}, {9, 8, 7, 7, 7, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The checks a module file must pass ---

struct ProblemCase {
  const char* name;
  std::function<void(ModuleBuilder&)> make;
  std::function<void(std::vector<std::uint8_t>&)> edit;
  std::string expected;  // a part of the message; empty: the module plays
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class ModuleCheck : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ModuleCheck, Says) {
  const ProblemCase& c = GetParam();
  ModuleBuilder m;
  m.delta_coded = false;
  if (c.make) c.make(m);
  std::vector<std::uint8_t> bytes = m.build();
  if (c.edit) c.edit(bytes);
  const std::string problem = module_problem(bytes.data(), bytes.size());
  if (c.expected.empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
  }
}

void sign(std::vector<std::uint8_t>& b, const char* s) { std::copy_n(s, 4, b.begin() + 1080); }

INSTANTIATE_TEST_SUITE_P(
    Files, ModuleCheck,
    ::testing::Values(
        ProblemCase{"PlainModulePlays", nullptr, nullptr, ""},
        ProblemCase{"OtherFourChannelSignaturePlays", nullptr, [](auto& b) { sign(b, "M!K!"); }, ""},
        ProblemCase{"ShorterThanItsHeader", nullptr, [](auto& b) { b.resize(1083); }, "shorter than the 1,084-byte header"},
        ProblemCase{"NoSignature", nullptr, [](auto& b) { sign(b, "ABCD"); }, "no \"M.K.\" signature"},
        ProblemCase{"EightChannels", nullptr, [](auto& b) { sign(b, "8CHN"); }, "has 8 channels (signature \"8CHN\")"},
        ProblemCase{"TwelveChannels", nullptr, [](auto& b) { sign(b, "12CH"); }, "has 12 channels"},
        ProblemCase{"EmptySong", nullptr, [](auto& b) { b[950] = 0; }, "song length of 0"},
        ProblemCase{"PatternsCutShort", [](ModuleBuilder& m) { m.orders({0, 1}); }, [](auto& b) { b.resize(1084 + 1500); },
                    "its header and 2 patterns take 3,132 bytes, the file has 2,584"},
        ProblemCase{"SamplesCutShort", [](ModuleBuilder& m) { m.instrument(1, {.length_words = 100}); },
                    [](auto& b) { b.pop_back(); }, "sample data ends at byte 2,308, the file has 2,307"},
        ProblemCase{"SamplesPastCardMemory",
                    [](ModuleBuilder& m) {
                      for (int i = 1; i <= 17; ++i) m.instrument(i, {.length_words = 0x7FFF});
                    },
                    nullptr, "its samples take 1,114,078 bytes, the card holds 1,048,576"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Where the song ends ---

constexpr int kC3 = 428;

struct SongCase {
  const char* name;
  std::function<void(ModuleBuilder&)> make;
  int repeats;
  std::uint32_t ticks;  // from the first row heard to the end
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class SongEnd : public ::testing::TestWithParam<SongCase> {};

TEST_P(SongEnd, After) {
  const SongCase& c = GetParam();
  ModuleBuilder m(4);
  m.delta_coded = false;
  m.instrument(1, {.length_words = 100});
  c.make(m);
  const std::vector<std::uint8_t> bytes = m.build();
  const SongLength length = measure_song(bytes.data(), bytes.size(), c.repeats, 100'000);
  EXPECT_TRUE(length.ended);
  EXPECT_EQ(length.ticks, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, SongEnd,
    ::testing::Values(
        SongCase{"OneOrderEndsWhenItComesRound", [](ModuleBuilder& m) { m.orders({0}); }, 0, 64 * 6},
        SongCase{"SpeedCommandsSetTheRowLength", [](ModuleBuilder& m) { m.orders({0}).cell(0, 0, 0, 1, kC3, 0xF, 3); }, 0, 64 * 3},
        SongCase{"WrapToTheRestartPosition", [](ModuleBuilder& m) { m.orders({0, 1, 2}, 1); }, 0, 3 * 64 * 6},
        // Order 0 jumps ahead to order 2, order 3 back to order 1, which has not played yet.
        SongCase{"BackwardJumpIntoOrdersNotYetPlayed",
                 [](ModuleBuilder& m) { m.orders({0, 1, 2, 3}).cell(0, 9, 0, 0, 0, 0xB, 2).cell(3, 0, 0, 0, 0, 0xB, 1); }, 0,
                 (10 + 64 + 1 + 64) * 6},
        SongCase{"JumpToItsOwnRowEndsAtOnce", [](ModuleBuilder& m) { m.orders({0, 1}).cell(0, 0, 0, 0, 0, 0xB, 0); }, 0, 6},
        // The same pattern at another order, entered at row 20 by a break: new rows.
        SongCase{"PatternRepeatedAtAnotherOrderIsNotTheEnd",
                 [](ModuleBuilder& m) { m.orders({0, 0}).cell(0, 15, 0, 0, 0, 0xD, 0x20); }, 0, (16 + 44) * 6},
        SongCase{"LoopPlaysItOnceMore", [](ModuleBuilder& m) { m.orders({0}); }, 1, 2 * 64 * 6},
        SongCase{"LoopRepeatsOnlyWhatTheSongComesBackTo", [](ModuleBuilder& m) { m.orders({0, 1}, 1); }, 2, (2 + 1 + 1) * 64 * 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SongEnd, SongThatNeverComesBackStopsAtTheLimit) {
  ModuleBuilder m;
  m.delta_coded = false;
  m.orders(std::vector<int>(128, 0)).cell(0, 0, 0, 0, 0, 0xF, 31);
  const std::vector<std::uint8_t> bytes = m.build();
  const SongLength length = measure_song(bytes.data(), bytes.size(), 0, 5000);
  EXPECT_FALSE(length.ended);
  EXPECT_EQ(length.ticks, 5000u);
}

// On the card, driven by its own timer, the watch ends the song on the same
// tick the engine-only run found, the tick is the card's timer period, and
// the first row is heard from the moment the watch says it starts.
TEST(SongEnd, PlayedOnTheCardEndsWhereTheEngineAloneEnds) {
  ModuleBuilder m(3);
  m.delta_coded = false;
  m.instrument(1, {.length_words = 100, .loop_length_words = 0, .stored = std::vector<std::uint8_t>(200, 50)})
      .orders({0, 1, 2})
      .cell(0, 0, 0, 1, kC3)
      .cell(1, 5, 0, 1, kC3, 0xF, 2)
      .cell(2, 7, 0, 0, 0, 0xB, 1);
  const std::vector<std::uint8_t> bytes = m.build();
  const SongLength alone = measure_song(bytes.data(), bytes.size(), 0, 100'000);

  CardMachine machine;
  CollectSink sound;
  machine.card.set_output(&sound);
  const auto player = std::make_unique<Player>(machine.machine);
  SongWatch watch;
  pc::Nanos start = -1, end = -1;
  player->tick_observer = [&] {
    watch.at_tick(*player);
    if (watch.started() && start < 0) start = machine.machine.now();
    if (watch.ended() && end < 0) end = machine.machine.now();
  };
  start_module(*player, bytes.data(), bytes.size());
  while (end < 0 && machine.machine.now() < 60 * pc::kNanosPerSecond) machine.wait(pc::kNanosPerSecond / 10);
  EXPECT_TRUE(alone.ended);
  EXPECT_EQ(watch.ticks(), alone.ticks);
  EXPECT_EQ(watch.order(), 2);  // the last row heard: the jump back
  EXPECT_EQ(watch.row(), 7);
  EXPECT_EQ(alone.ticks, 64 * 6u + 5 * 6 + 59 * 2 + 8 * 2);
  EXPECT_NEAR(static_cast<double>(end - start), static_cast<double>(alone.ticks) * kTickNanos, 50'000.0);
  // Sound within a millisecond of the start: the row's writes follow in the same tick.
  const auto first = static_cast<std::size_t>(pc::ticks_at(start, pc::SoundCard::kOutputHz));
  ASSERT_GT(sound.samples.size(), 2 * (first + 44));
  EXPECT_TRUE(std::any_of(sound.samples.begin() + 2 * first, sound.samples.begin() + 2 * (first + 44), [](auto s) { return s != 0; }));
  EXPECT_TRUE(std::all_of(sound.samples.begin(), sound.samples.begin() + 2 * first, [](auto s) { return s == 0; }));
}

}  // namespace
