// Start-up of the music as the show does it: detection, upload, the card's
// interrupt routed to player_tick, and the exit path's stop_music.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include "platform/extender.h"
#include "platform/io.h"
#include "player/card/sound_card.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"

namespace {

struct RoutingCase {
  int line;               // the ULTRASND interrupt field
  std::uint8_t latch;     // code written to the card
  int vector_line;        // where player_tick is hooked
  bool eoi_secondary;
  bool ticks_arrive;
};

class Routing : public testing::TestWithParam<RoutingCase> {};

TEST_P(Routing, LatchVectorMaskAndEndOfInterrupt) {
  const RoutingCase& c = GetParam();
  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1," + std::to_string(c.line) + ",7"};
  FreshMachine f(config);
  reset_player_state();
  pc::enable_interrupts();
  ASSERT_TRUE(detect_card());
  load_module();
  init_card();
  start_music();
  EXPECT_EQ(latch_code(card_irq), c.latch);
  EXPECT_EQ(eoi_to_secondary, c.eoi_secondary);
  EXPECT_EQ(pc::get_irq_vector(c.vector_line), &player_tick);
  EXPECT_NE(f.machine.extender.real_mode_vector(c.vector_line), saved_real_vector);
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  // Every tick ends its interrupt on the right controllers, or the next one
  // would never be let through.
  if (c.ticks_arrive) {
    EXPECT_NEAR(song_position, 60u, 1u);
    EXPECT_EQ(f.machine.pic.in_service(0), 0);
    EXPECT_EQ(f.machine.pic.in_service(1), 0);
  } else {
    EXPECT_EQ(song_position, 0u);
  }
  const std::uint32_t before = song_position;
  stop_music();
  EXPECT_EQ(f.machine.extender.real_mode_vector(c.vector_line), saved_real_vector);
  const int bit = 1 << (c.vector_line & 7);
  EXPECT_TRUE(f.machine.pic.mask(c.vector_line >= 8 ? 1 : 0) & bit);
  EXPECT_FALSE(f.machine.card->running());
  f.machine.advance_to(f.machine.now() + pc::kNanosPerSecond);
  EXPECT_EQ(song_position, before);
}

INSTANTIATE_TEST_SUITE_P(Lines, Routing,
                         testing::Values(RoutingCase{11, 0x45, 11, true, true}, RoutingCase{5, 0x42, 5, false, true},
                                         RoutingCase{7, 0x44, 7, false, true}, RoutingCase{2, 0x41, 9, true, true},
                                         RoutingCase{15, 0x47, 15, true, true},
                                         // Line 9 given directly has no latch code: nothing arrives.
                                         RoutingCase{9, 0x00, 9, true, false}, RoutingCase{10, 0x00, 10, true, false}),
                         [](const auto& info) { return "line_" + std::to_string(info.param.line); });

TEST(Routing, LinesPastFifteenRouteNothing) {
  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,40,7"};
  FreshMachine f(config);
  reset_player_state();
  ASSERT_TRUE(detect_card());
  load_module();
  init_card();
  for (int line = 0; line < 16; ++line) EXPECT_NE(pc::get_irq_vector(line), &player_tick);
  stop_music();
}

TEST(PlayerTick, CalledDirectlyWithEveryLineMaskedItPlaysOneTick) {
  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,11,7"};
  FreshMachine f(config);
  reset_player_state();
  pc::enable_interrupts();
  ASSERT_TRUE(detect_card());
  load_module();
  init_card();
  start_music();
  pc::out_byte(0x21, 0xFF);
  pc::out_byte(0xA1, 0xFF);
  for (int i = 0; i < 10; ++i) player_tick();
  EXPECT_EQ(song_position, 10u);
  EXPECT_TRUE(f.machine.interrupts_enabled());
  pc::disable_interrupts();
  player_tick();  // the interrupt return restores the flag as it was
  EXPECT_FALSE(f.machine.interrupts_enabled());
  EXPECT_EQ(f.machine.pic.mask(0), 0xFF);
  EXPECT_EQ(f.machine.pic.mask(1), 0xFF);
}

}  // namespace

namespace {

TEST(SongReached, WithoutMusicEveryPositionIsReached) {
  FreshMachine f;
  reset_player_state();
  EXPECT_TRUE(song_reached(0));
  EXPECT_TRUE(song_reached(0x12FC));
  EXPECT_TRUE(song_reached(0xFFFFFFFFu));
  music_on = 1;
  EXPECT_TRUE(song_reached(0));
  EXPECT_FALSE(song_reached(1));
  song_position = 0x680;
  EXPECT_TRUE(song_reached(0x680));
  EXPECT_FALSE(song_reached(0x681));
  reset_player_state();
}

}  // namespace
