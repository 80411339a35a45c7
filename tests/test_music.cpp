// The show's own module: its layout, and the song positions the scenes wait
// for, found by running the engine over the module bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "assets/music/module_image.h"
#include "card_fixture.h"
#include "player/engine.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"

namespace {

struct RowAt {
  int order;
  int row;
  int speed;
};

// The row each tick plays, for two passes through the song.
std::map<std::uint32_t, RowAt> rows_by_tick() {
  CardMachine f;
  const auto player = std::make_unique<Player>(f.machine);
  start_module(*player, ModuleImage, ModuleImageSize);
  f.machine.extender.set_irq_masked(11, true);
  const EngineState& engine = player->engine;
  std::map<std::uint32_t, RowAt> rows;
  RowAt playing{};
  for (std::uint32_t tick = 1; tick <= 2 * 7168 + 1; ++tick) {
    const std::uint16_t countdown = engine.tick_countdown;
    process_tick(*player);  // the song logic alone: the card plays no part in where the song is
    if (countdown == 1) playing = {engine.order_position - 1, engine.current_row - 1, engine.ticks_per_row};
    rows[tick] = playing;
  }
  return rows;
}

TEST(ShowModule, HasTheLayoutOfTheShow) {
  ASSERT_GT(ModuleImageSize, 1084u);
  EXPECT_EQ(ModuleImage[950], 21);  // song length
  EXPECT_EQ(ModuleImage[951], 0);   // restart
  int highest = 0;
  for (int i = 0; i < 128; ++i) highest = std::max<int>(highest, ModuleImage[952 + i]);
  EXPECT_EQ(highest + 1, 14);
  int with_data = 0;
  std::size_t sample_bytes = 0;
  for (int i = 0; i < 31; ++i) {
    const std::uint8_t* h = ModuleImage + 20 + 30 * i;
    const int words = h[22] << 8 | h[23];
    if (words > 2) ++with_data, sample_bytes += 2u * words;
    EXPECT_LE(h[25], 64);
  }
  EXPECT_EQ(with_data, 15);
  EXPECT_EQ(ModuleImageSize, 1084 + 14 * 1024 + sample_bytes);
  EXPECT_NEAR(static_cast<double>(sample_bytes), 20000, 2500);
}

TEST(ShowModule, SongPositionsFallWhereTheScenesWaitForThem) {
  const auto rows = rows_by_tick();
  const auto at = [&](std::uint32_t tick) { return rows.at(tick); };
  // 0x680: somewhere in order 3, row 47, at speed 8.
  EXPECT_EQ(at(0x680).order, 3);
  EXPECT_EQ(at(0x680).row, 47);
  EXPECT_EQ(at(0x680).speed, 8);
  // 0xA0D: order 5, row 33, speed 8.
  EXPECT_EQ(at(0xA0D).order, 5);
  EXPECT_EQ(at(0xA0D).row, 33);
  EXPECT_EQ(at(0xA0D).speed, 8);
  // 0x1061: order 11, row 56 at speed 4, read at exactly this tick.
  EXPECT_EQ(at(0x1061).order, 11);
  EXPECT_EQ(at(0x1061).row, 56);
  EXPECT_EQ(at(0x1061).speed, 4);
  EXPECT_EQ(at(0x1060).row, 55);
  // 0x12FC: order 13, row 63 at speed 5, the last row before order 14.
  EXPECT_EQ(at(0x12FC).order, 13);
  EXPECT_EQ(at(0x12FC).row, 63);
  EXPECT_EQ(at(0x12FC).speed, 5);
  EXPECT_EQ(at(0x12FB).row, 62);
  EXPECT_EQ(at(0x12FC + 5).order, 14);
}

TEST(ShowModule, Plays7168TicksThenLoopsToOrder0) {
  const auto rows = rows_by_tick();
  EXPECT_EQ(rows.at(7168).order, 20);
  EXPECT_EQ(rows.at(7169).order, 0);
  EXPECT_EQ(rows.at(7169).row, 0);
  EXPECT_EQ(rows.at(7168 + 1664).order, 3);  // the second pass keeps the same places
  EXPECT_EQ(rows.at(7168 + 1664).row, 47);
}

}  // namespace

namespace {

// Four seconds of the show's music as the card plays it.
std::vector<std::int16_t> render_music() {
  CardMachine f;
  CollectSink sink;
  f.card.set_output(&sink, 512);
  const auto player = std::make_unique<Player>(f.machine);
  start_module(*player, ModuleImage, ModuleImageSize);
  f.wait(4 * pc::kNanosPerSecond);
  f.card.catch_up(f.machine.now());
  f.card.set_output(nullptr);
  return sink.samples;
}

TEST(ShowModule, PlaysIdenticallyEveryTimeAndIsNeitherSilentNorClipped) {
  const auto first = render_music();
  EXPECT_EQ(first, render_music());
  ASSERT_GE(first.size(), 2u * 4 * 44100);
  int peak = 0;
  for (std::int16_t s : first) peak = std::max(peak, std::abs(int{s}));
  EXPECT_GT(peak, 8000);
  EXPECT_LT(peak, 32767);
}

}  // namespace
