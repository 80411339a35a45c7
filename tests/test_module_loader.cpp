// The module loader: structures built from the module bytes, and the upload.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "card_fixture.h"
#include "module_builder.h"
#include "player/module.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"

namespace {

// A fresh player on a machine with the card.
struct CardPlayer : CardMachine {
  std::unique_ptr<Player> owned = std::make_unique<Player>(machine);
  Player& player = *owned;
  const ModuleState& module() const { return player.module; }
  const auto& instruments() const { return player.module.InstrumentTable; }
};

// The module loaded and started, the card's own interrupt masked.
struct Loaded : CardPlayer {
  explicit Loaded(const ModuleBuilder& m) : bytes(m.build()) {
    start_module(player, bytes.data(), bytes.size());
    machine.extender.set_irq_masked(11, true);
  }
  std::vector<std::uint8_t> bytes;
};

TEST(ModuleLoader, InstrumentsLieBackToBackFromAddressZero) {
  ModuleBuilder m;
  m.instrument(2, {.length_words = 50, .volume = 64, .finetune = 3, .stored = {5, 1, 1, 0xFE}})
      .instrument(3, {.length_words = 2})  // 4 bytes: empty
      .instrument(5, {.length_words = 10, .volume = 20});
  Loaded f(m);
  EXPECT_EQ(f.instruments()[0].length, 0);
  EXPECT_EQ(f.instruments()[1].start_address, 0u);
  EXPECT_EQ(f.instruments()[1].length, 100);
  EXPECT_EQ(f.instruments()[1].volume, 64);  // stored as given; the engine limits it
  EXPECT_EQ(f.instruments()[1].finetune, 3);
  EXPECT_EQ(f.instruments()[2].length, 0);
  EXPECT_EQ(f.instruments()[2].start_address, 0u);
  EXPECT_EQ(f.instruments()[4].start_address, 100u);
  EXPECT_EQ(f.module().card_memory_top, 120u);
  // The differences are summed: 5, 6, 7, 5.
  const std::int8_t* memory = f.card.memory();
  EXPECT_EQ(memory[0], 5);
  EXPECT_EQ(memory[1], 6);
  EXPECT_EQ(memory[2], 7);
  EXPECT_EQ(memory[3], 5);
  EXPECT_EQ(memory[4], 5);
  // The module itself is left as it was, so it can be loaded again.
  EXPECT_EQ(f.bytes[1084 + 1024 + 1], 1);
}

TEST(ModuleLoader, UnplayedOrdersStillSizeThePatternBlock) {
  ModuleBuilder m(1);
  m.order_entry(100, 3).instrument(1, {.length_words = 4, .stored = {42}});
  Loaded f(m);
  EXPECT_EQ(f.module().pattern_count, 4u);
  EXPECT_EQ(f.card.memory()[0], 42);  // the sample data starts behind four patterns
}

TEST(ModuleLoader, LoopsEndingPastTheDataAreShortened) {
  ModuleBuilder m;
  m.instrument(1, {.length_words = 100, .loop_start_words = 80, .loop_length_words = 50})
      .instrument(2, {.length_words = 100, .loop_start_words = 120, .loop_length_words = 10});
  Loaded f(m);
  EXPECT_EQ(f.instruments()[0].loop_start, 160);
  EXPECT_EQ(f.instruments()[0].loop_length, 40);  // ends at the last byte
  EXPECT_EQ(f.instruments()[1].loop_length, 0);   // starts past the data: plays once
}

TEST(ModuleLoader, InstrumentsLongerThan16BitsKeepTheirFirst65534Bytes) {
  ModuleBuilder m;
  m.instrument(1, {.length_words = 0xFFFF}).instrument(2, {.length_words = 8, .stored = {9}});
  Loaded f(m);
  EXPECT_EQ(f.instruments()[0].length, 0xFFFE);
  EXPECT_EQ(f.instruments()[1].start_address, 0xFFFEu);
  EXPECT_EQ(f.card.memory()[0xFFFE], 9);  // the cursor moved past all 131,070 stored bytes
}

TEST(ModuleLoader, InstrumentsPastCardMemoryStayEmpty) {
  ModuleBuilder m;
  for (int i = 1; i <= 17; ++i) m.instrument(i, {.length_words = 0x8000});  // 64 KB each
  Loaded f(m);
  EXPECT_EQ(f.instruments()[15].start_address, 15u * 0xFFFE);  // each keeps 65,534 bytes
  EXPECT_EQ(f.instruments()[15].length, 0xFFFE);
  EXPECT_EQ(f.instruments()[16].length, 0);
  EXPECT_LE(f.module().card_memory_top, 1u << 20);
}

TEST(ModuleLoader, ShortFilesReadAsZerosAndPansAreSet) {
  ModuleBuilder m;
  m.instrument(1, {.length_words = 1000});
  auto bytes = m.build();
  bytes.resize(1084 + 1024 + 10);  // the sample data stops early
  CardPlayer f;
  start_module(f.player, bytes.data(), bytes.size());
  EXPECT_EQ(f.instruments()[0].length, 2000);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(f.card.voice(v).pan, PanTable[v]);
}

}  // namespace
