// Start-up of the music as the show does it: detection, upload, the card's
// interrupt routed to player_tick, and the exit path's stop_music.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine_fixture.h"
#include "platform/extender.h"
#include "player/card/sound_card.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"
#include "player/player.h"

namespace {

// A fresh machine whose DOS environment holds `ultrasnd`, and a fresh player on it.
struct PlayerMachine : FreshMachine {
  explicit PlayerMachine(const std::string& ultrasnd) : FreshMachine(config(ultrasnd)) {}

  static pc::PcConfig config(const std::string& ultrasnd) {
    pc::PcConfig c;
    c.machine.environment = {"ULTRASND=" + ultrasnd};
    return c;
  }

  // The show's start-up steps for the music: found, loaded, started.
  bool start_up() {
    machine.enable_interrupts();
    if (!detect_card(player)) return false;
    load_module(player);
    init_card(player);
    start_music(player);
    return true;
  }

  std::unique_ptr<Player> owned = std::make_unique<Player>(machine);
  Player& player = *owned;
};

struct RoutingCase {
  int line;               // the ULTRASND interrupt field
  std::uint8_t latch;     // code written to the card
  int vector_line;        // where player_tick is hooked
  bool eoi_secondary;
  bool ticks_arrive;
};

void PrintTo(const RoutingCase& c, std::ostream* os) { *os << "line " << c.line; }

class Routing : public testing::TestWithParam<RoutingCase> {};

TEST_P(Routing, LatchVectorMaskAndEndOfInterrupt) {
  const RoutingCase& c = GetParam();
  PlayerMachine f("220,1,1," + std::to_string(c.line) + ",7");
  Player& p = f.player;
  ASSERT_TRUE(f.start_up());
  EXPECT_EQ(latch_code(p.card_irq), c.latch);
  EXPECT_EQ(p.driver.eoi_to_secondary, c.eoi_secondary);
  EXPECT_EQ(f.machine.extender.get_irq_vector(c.vector_line), pc::irq_handler<player_tick>(p));
  EXPECT_NE(f.machine.extender.real_mode_vector(c.vector_line), p.driver.saved_real_vector);
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  // Every tick ends its interrupt on the right controllers, or the next one
  // would never be let through.
  if (c.ticks_arrive) {
    EXPECT_NEAR(p.song_position, 60u, 1u);
    EXPECT_EQ(f.machine.pic.in_service(0), 0);
    EXPECT_EQ(f.machine.pic.in_service(1), 0);
  } else {
    EXPECT_EQ(p.song_position, 0u);
  }
  const std::uint32_t before = p.song_position;
  stop_music(p);
  EXPECT_EQ(f.machine.extender.real_mode_vector(c.vector_line), p.driver.saved_real_vector);
  const int bit = 1 << (c.vector_line & 7);
  EXPECT_TRUE(f.machine.pic.mask(c.vector_line >= 8 ? 1 : 0) & bit);
  EXPECT_FALSE(f.pc.card->running());
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  EXPECT_EQ(p.song_position, before);
}

INSTANTIATE_TEST_SUITE_P(Lines, Routing,
                         testing::Values(RoutingCase{11, 0x45, 11, true, true}, RoutingCase{5, 0x42, 5, false, true},
                                         RoutingCase{7, 0x44, 7, false, true}, RoutingCase{2, 0x41, 9, true, true},
                                         RoutingCase{15, 0x47, 15, true, true},
                                         // Line 9 given directly has no latch code: nothing arrives.
                                         RoutingCase{9, 0x00, 9, true, false}, RoutingCase{10, 0x00, 10, true, false}),
                         [](const auto& info) { return "line_" + std::to_string(info.param.line); });

TEST(Routing, LinesPastFifteenRouteNothing) {
  PlayerMachine f("220,1,1,40,7");
  Player& p = f.player;
  ASSERT_TRUE(detect_card(p));
  load_module(p);
  init_card(p);
  // No vector runs player_tick, whatever player it would be given.
  const auto tick_entry = pc::irq_handler<player_tick>(p).entry;
  for (int line = 0; line < 16; ++line) EXPECT_NE(f.machine.extender.get_irq_vector(line).entry, tick_entry);
  stop_music(p);
}

TEST(PlayerTick, CalledDirectlyWithEveryLineMaskedItPlaysOneTick) {
  PlayerMachine f("220,1,1,11,7");
  Player& p = f.player;
  ASSERT_TRUE(f.start_up());
  f.machine.out_byte(0x21, 0xFF);
  f.machine.out_byte(0xA1, 0xFF);
  for (int i = 0; i < 10; ++i) player_tick(p);
  EXPECT_EQ(p.song_position, 10u);
  EXPECT_TRUE(f.machine.interrupts_enabled());
  f.machine.disable_interrupts();
  player_tick(p);  // the interrupt return restores the flag as it was
  EXPECT_FALSE(f.machine.interrupts_enabled());
  EXPECT_EQ(f.machine.pic.mask(0), 0xFF);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
}

}  // namespace

namespace {

TEST(SongReached, WithoutMusicEveryPositionIsReached) {
  FreshMachine f;
  const auto owned = std::make_unique<Player>(f.machine);
  Player& p = *owned;
  EXPECT_TRUE(song_reached(p, 0));
  EXPECT_TRUE(song_reached(p, 0x12FC));
  EXPECT_TRUE(song_reached(p, 0xFFFFFFFFu));
  p.music_on = 1;
  EXPECT_TRUE(song_reached(p, 0));
  EXPECT_FALSE(song_reached(p, 1));
  p.song_position = 0x680;
  EXPECT_TRUE(song_reached(p, 0x680));
  EXPECT_FALSE(song_reached(p, 0x681));
}

}  // namespace
