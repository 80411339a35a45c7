// Playing modules outside the show: the two sample forms, the checks a file
// must pass, and where a song ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "card_fixture.h"
#include "module_builder.h"
#include "tools/modplay/module_player.h"
#include "tools/modplay/terminal.h"
#include "player/player.h"

namespace {

constexpr int kC3 = 428;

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
        // Cut inside the sample data, or with bytes past it: the module plays (with a warning).
        ProblemCase{"SampleDataCutShortPlays", [](ModuleBuilder& m) { m.instrument(1, {.length_words = 100}); },
                    [](auto& b) { b.pop_back(); }, ""},
        ProblemCase{"TrailingBytesPlay", nullptr, [](auto& b) { b.resize(b.size() + 300); }, ""},
        // Signed as four channels, but exactly as long as the same patterns at eight or six channels.
        ProblemCase{"EightChannelLayoutUnderAFourChannelSignature",
                    [](ModuleBuilder& m) { m.orders({0, 1}).instrument(1, {.length_words = 100}); },
                    [](auto& b) { b.insert(b.begin() + 1084 + 2048, 2048, 0); },
                    "is signed \"M.K.\" (four channels), but its 5,380 bytes are exactly an eight-channel module's header, 2 patterns "
                    "and samples (four channels would take 3,332)"},
        ProblemCase{"SixChannelLayoutUnderAFourChannelSignature",
                    [](ModuleBuilder& m) { m.orders({0, 1}).instrument(1, {.length_words = 100}); },
                    [](auto& b) {
                      sign(b, "FLT4");
                      b.insert(b.begin() + 1084 + 2048, 1024, 0);
                    },
                    "exactly a six-channel module's"},
        // One pattern's worth more at four channels is not an eight-channel layout.
        ProblemCase{"ExtraBytesOfAnotherSizePlay", [](ModuleBuilder& m) { m.orders({0, 1}); },
                    [](auto& b) { b.insert(b.end(), 2047, 0); }, ""},
        ProblemCase{"SamplesPastCardMemory",
                    [](ModuleBuilder& m) {
                      for (int i = 1; i <= 17; ++i) m.instrument(i, {.length_words = 0x7FFF});
                    },
                    nullptr, "its samples take 1,114,078 bytes, the card holds 1,048,576"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What a module that plays lacks or carries past its data ---

struct WarningCase {
  const char* name;
  int cut;                // bytes taken off the end; negative: bytes added
  std::string expected;   // the whole warning; empty: none
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ModuleWarning : public ::testing::TestWithParam<WarningCase> {};

// Samples of 200, 0, 100, 100 and 300 bytes after one pattern (2,108 bytes).
TEST_P(ModuleWarning, Says) {
  const WarningCase& c = GetParam();
  ModuleBuilder m;
  m.delta_coded = false;
  m.instrument(1, {.length_words = 100}).instrument(3, {.length_words = 50}).instrument(4, {.length_words = 50});
  m.instrument(5, {.length_words = 150});
  std::vector<std::uint8_t> bytes = m.build();
  bytes.resize(static_cast<std::size_t>(static_cast<int>(bytes.size()) - c.cut));
  const std::vector<std::string> warnings = module_warnings(bytes.data(), bytes.size());
  if (c.expected.empty()) {
    EXPECT_TRUE(warnings.empty());
  } else {
    EXPECT_EQ(warnings, std::vector<std::string>{c.expected});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModuleWarning,
    ::testing::Values(
        WarningCase{"WholeModule", 0, ""},
        WarningCase{"OneByteShort", 1, "ends inside its sample data: 1 byte is missing (the last byte of sample 5's 300); they play as silence"},
        WarningCase{"LastSamplesMissingAltogether", 450,
                    "ends inside its sample data: 450 bytes are missing (the last 50 of sample 3's 100 bytes, all 400 bytes of samples 4 "
                    "and 5); they play as silence"},
        WarningCase{"OnlyTheLastSampleMissing", 300,
                    "ends inside its sample data: 300 bytes are missing (all 300 bytes of sample 5); they play as silence"},
        WarningCase{"TrailingBytes", -7, "has 7 bytes after its sample data, which are not played"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes a file lacks reach card memory as silence, in either sample form;
// what the file has arrives as before.
TEST(MissingSampleData, PlaysAsSilence) {
  for (const bool delta : {false, true}) {
    ModuleBuilder m;
    m.delta_coded = delta;
    m.instrument(1, {.length_words = 4, .stored = {10, 5, 5, 5, 5, 5, 5, 5}}).instrument(2, {.length_words = 3, .stored = {9, 9, 9, 9, 9, 9}});
    std::vector<std::uint8_t> bytes = m.build();
    bytes.resize(bytes.size() - 6 - 3);  // sample 2 and the last 3 bytes of sample 1
    complete_sample_data(bytes);
    CardMachine machine;
    const auto player = std::make_unique<Player>(machine.machine);
    start_module(*player, bytes.data(), bytes.size());
    const std::vector<std::int8_t> held(machine.card.memory(), machine.card.memory() + 14);
    const std::vector<std::int8_t> expected =
        delta ? std::vector<std::int8_t>{10, 15, 20, 25, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0} : std::vector<std::int8_t>{10, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(held, expected) << (delta ? "differences" : "plain bytes");
  }
}

// --- The song as written, against the engine ---

constexpr double kWrittenRow = 6 * 0.02;  // a row at speed 6 and 125 BPM

struct WrittenCase {
  const char* name;
  std::function<void(ModuleBuilder&)> make;
  double seconds;
  bool ended;
  std::map<IgnoredCommand, int> ignored;
};

void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

class AsWritten : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(AsWritten, Reads) {
  const WrittenCase& c = GetParam();
  ModuleBuilder m(2);
  m.delta_coded = false;
  m.instrument(1, {.length_words = 100}).orders({0});
  c.make(m);
  const std::vector<std::uint8_t> bytes = m.build();
  const WrittenSong song = read_as_written(bytes.data(), bytes.size(), 600);
  EXPECT_NEAR(song.seconds, c.seconds, 1e-9);
  EXPECT_EQ(song.ended, c.ended);
  for (int k = 0; k < kIgnoredKinds; ++k) {
    const auto it = c.ignored.find(static_cast<IgnoredCommand>(k));
    EXPECT_EQ(song.ignored[k], it == c.ignored.end() ? 0 : it->second) << "kind " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Songs, AsWritten,
    ::testing::Values(
        WrittenCase{"FiftyTicksASecond", [](ModuleBuilder&) {}, 64 * kWrittenRow, true, {}},
        WrittenCase{"SpeedIsFollowedByBoth", [](ModuleBuilder& m) { m.cell(0, 0, 0, 1, kC3, 0xF, 3); }, 64 * 3 * 0.02, true, {}},
        // F40: 64 BPM, a tick of 2.5 s / 64, from its own row on.
        WrittenCase{"TempoCommand", [](ModuleBuilder& m) { m.cell(0, 32, 2, 0, 0, 0xF, 0x40); }, 32 * kWrittenRow + 32 * 6 * 2.5 / 64,
                    true, {{kTempoCommand, 1}}},
        // Rows 10 and 11 three times; the repeats are not the song's end.
        WrittenCase{"PatternLoop", [](ModuleBuilder& m) { m.cell(0, 10, 1, 0, 0, 0xE, 0x60).cell(0, 11, 1, 0, 0, 0xE, 0x62); },
                    68 * kWrittenRow, true, {{kPatternLoop, 1}}},
        // The first channel's delay holds: row 5 lasts 1 + 2 rows.
        WrittenCase{"PatternDelay", [](ModuleBuilder& m) { m.cell(0, 5, 1, 0, 0, 0xE, 0xE2).cell(0, 5, 3, 0, 0, 0xE, 0xE9); },
                    66 * kWrittenRow, true, {{kPatternDelay, 2}}},
        WrittenCase{"StopEndsTheSong", [](ModuleBuilder& m) { m.cell(0, 40, 0, 0, 0, 0xF, 0x00); }, 40 * kWrittenRow, true,
                    {{kStopCommand, 1}}},
        // The loop's rows counted once, the pattern at two orders counted twice.
        WrittenCase{"IgnoredCommandsCountedOncePerRowHeard",
                    [](ModuleBuilder& m) {
                      m.orders({0, 0}).cell(0, 3, 0, 0, 0, 0x7, 0x44).cell(0, 3, 1, 0, 0, 0x8, 0x80).cell(0, 3, 2, 0, 0, 0xE, 0x01);
                      m.cell(0, 4, 0, 0, 0, 0xE, 0x31).cell(0, 4, 1, 0, 0, 0xE, 0x42).cell(0, 4, 2, 0, 0, 0xE, 0x72);
                      m.cell(0, 4, 3, 0, 0, 0xE, 0x53).cell(0, 5, 0, 0, 0, 0xE, 0x81).cell(0, 5, 1, 0, 0, 0xE, 0xF1);
                      m.cell(0, 5, 2, 0, 0, 0xE, 0x61);
                    },
                    2 * 70 * kWrittenRow, true,
                    {{kTremolo, 2}, {kPanning, 2}, {kFilter, 2}, {kGlissando, 2}, {kWaveform, 4}, {kFinetuneCommand, 2},
                     {kE8Command, 2}, {kEFCommand, 2}, {kPatternLoop, 2}}},
        WrittenCase{"LongSongStopsAtTheLimit", [](ModuleBuilder& m) { m.orders(std::vector<int>(128, 0)).cell(0, 0, 0, 0, 0, 0xF, 31); },
                    600, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// In the show's own form the song is written for the engine's tick: without
// ignored commands the two lengths agree and nothing is said.
TEST(AsWritten, ShowFormIsWrittenForTheEnginesTick) {
  ModuleBuilder m(1);
  m.instrument(1, {.length_words = 100}).orders({0}).cell(0, 0, 0, 1, kC3, 0xF, 4);
  const std::vector<std::uint8_t> bytes = m.build();
  const SongLength here = measure_song(bytes.data(), bytes.size(), 0, 100'000);
  const WrittenSong written = read_as_written(bytes.data(), bytes.size(), 600);
  EXPECT_NEAR(written.seconds, static_cast<double>(here.ticks) * kTickNanos / 1e9, 1e-9);
  EXPECT_EQ(length_text(static_cast<double>(here.ticks) * kTickNanos / 1e9, true, written, true, 600), "");
}

struct LengthCase {
  const char* name;
  double here;
  bool here_ended;
  double written;
  bool written_ended;
  bool delta;
  std::string expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class LengthText : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthText, Says) {
  const LengthCase& c = GetParam();
  WrittenSong written;
  written.seconds = c.written;
  written.ended = c.written_ended;
  EXPECT_EQ(length_text(c.here, c.here_ended, written, c.delta, 1800), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, LengthText,
    ::testing::Values(
        LengthCase{"TheTickAlone", 100, true, 120, true, false,
                   "1:40.0 here, 2:00.0 as written: 17% shorter (60 ticks a second here, 50 at first as written)"},
        LengthCase{"ManyTimesShorter", 60, true, 133, true, true, "1:00.0 here, 2:13.0 as written: 2.2 times shorter"},
        LengthCase{"Longer", 90, true, 60, true, true, "1:30.0 here, 1:00.0 as written: 50% longer"},
        LengthCase{"SlightlyShorter", 600, true, 601, true, true, "10:00.0 here, 10:01.0 as written: under 1% shorter"},
        LengthCase{"TheSame", 60, true, 60.02, true, true, ""},
        LengthCase{"WrittenNeverEnds", 60, true, 1800, false, true, "1:00.0 here, over 30:00.0 as written"},
        LengthCase{"NeitherEnds", 1800, false, 1800, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Where the song ends ---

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
  // With only commands the engine plays, the written song takes the same
  // rows, at 50 ticks a second.
  if (c.repeats == 0) {
    EXPECT_NEAR(read_as_written(bytes.data(), bytes.size(), 600).seconds, c.ticks * 0.02, 1e-9);
  }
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

// --- The status line ---

// Redrawn in place at any width: never as wide as the terminal; the fields
// shorten before any goes, and the time stays longest.
TEST(StatusLine, FitsEveryWidth) {
  const SongPosition at{3, 12, 5, 12};
  EXPECT_EQ(status_line("twenty letters title", at, "0:12.3", "1:40.0", false, 200),
            "twenty letters title  order 3 (of 12)  pattern 5  row 12  0:12.3 / 1:40.0  [space pause, q quit]");
  EXPECT_EQ(status_line("twenty letters title", at, "0:12.3", "1:40.0", false, 80),
            "twenty lett~  order 3/12  pattern 5  row 12  0:12.3 / 1:40.0  [space, q]");
  EXPECT_EQ(status_line("twenty letters title", at, "0:12.3", "1:40.0", true, 40), "3/12 p5 r12  0:12.3/1:40.0  [paused]");
  EXPECT_EQ(status_line("twenty letters title", at, "0:12.3", "1:40.0", false, 12), "0:12.3");
  for (const bool paused : {false, true}) {
    for (int columns = 1; columns <= 120; ++columns) {
      const std::string line = status_line("twenty letters title", at, "0:12.3", "1:40.0+", paused, columns);
      EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(columns, 1))) << columns << " columns";
      if (columns > 10) {
        EXPECT_NE(line.find("0:12.3"), std::string::npos) << columns << " columns: " << line;
      }
    }
  }
}

TEST(StatusLine, ShortensInTheOrderOfItsSteps) {
  const std::vector<StatusField> fields = {{"aaaa", "a"}, {"bbbb", "b", ""}};
  EXPECT_EQ(fit_status(fields, {1, 0, 1}, 11), "aaaa  bbbb");
  EXPECT_EQ(fit_status(fields, {1, 0, 1}, 8), "aaaa  b");
  EXPECT_EQ(fit_status(fields, {1, 0, 1}, 5), "a  b");
  EXPECT_EQ(fit_status(fields, {1, 0, 1}, 4), "a");
  EXPECT_EQ(fit_status(fields, {1, 0, 1}, 1), "");
}

}  // namespace
