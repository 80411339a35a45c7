/*
 * Brings the card up, routes its interrupt line to the engine's tick and takes it down again, on
 * top of the driver's register helpers. init_card sets the engine's counters, resets and programs
 * the card, starts timer 2 and then hooks the line; stop_music restores the saved real-mode
 * vector, masks the line and stops the voices.
 */
#include "player/control.h"

#include "player/card/registers.h"
#include "player/card_detect.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/player.h"

using namespace pc::card_port;
using namespace pc::card_reg;

// With music_on 0 every tick counts as reached, so a wait on it ends at once.
bool song_reached(const Player& p, std::uint32_t tick) { return p.music_on == 0 || p.song_position >= tick; }

void start_music(Player& p) {
  for (VoiceState& v : p.engine.Voices) {
    v.frequency = 0;
    v.volume = 0;
  }
}

void stop_music(Player& p) {
  const int line = card_line(p);
  if (line <= 15) {
    p.machine.extender.set_real_mode_vector(line, p.driver.saved_real_vector);
    p.machine.extender.set_irq_masked(line, true);
  }
  write_register8(p, kReset, 0x00);
  p.machine.out_byte(p.base_port, 0x0B);  // mix control: line output and input off
  p.machine.out_byte(p.base_port, 0x03);
  // Stops voices 13 down to 0, the 14 voices init_card silences.
  for (int voice = 13; voice >= 0; --voice) {
    select_voice(p, voice);
    write_register8(p, kVoiceControl, kStop);
    write_register8(p, kRampControl, kStop);
  }
}

void init_card(Player& p) {
  p.engine.current_row = 64;
  p.engine.order_position = 0;
  p.engine.ticks_per_row = 6;
  p.engine.tick_countdown = 1;
  out_card(p, kMixControl, 0x0B);
  write_register8(p, kReset, 0x00);
  card_delay(p, 16);
  write_register8(p, kReset, 0x01);
  card_delay(p, 16);
  write_register8(p, kDmaControl, 0);
  write_register8(p, kTimerControl, 0);
  write_register8(p, kSamplingControl, 0);
  write_register8(p, kActiveVoices, 0x0D);
  silence_voices(p, 14);
  out_card(p, kRegisterControl, 5);
  out_card(p, kMixControl, 0x08);
  out_card(p, kLatch, 0x00);
  out_card(p, kRegisterControl, 0);
  out_card(p, kMixControl, 0x4B);
  out_card(p, kLatch, latch_code(p.card_irq));
  out_card(p, kMixControl, 0x09);
  write_register8(p, kReset, 0x03);
  write_register8(p, kTimer2Count, 0xCC);
  write_register8(p, kTimerControl, 0x08);
  out_card(p, kTimerSelect, 0x04);
  out_card(p, kTimerData, 0x02);

  const int line = card_line(p);
  p.driver.eoi_to_secondary = line > 7;
  // Lines past 15 do not exist: nothing is routed (their latch code is 0 anyway).
  if (line <= 15) {
    pc::Extender& extender = p.machine.extender;
    const pc::IrqHandler handler = pc::irq_handler<player_tick>(p);
    extender.set_irq_vector(line, handler);
    // The returned real-mode vector is what stop_music puts back.
    p.driver.saved_real_vector = extender.install_real_mode_stub(line, handler, extender.pools.low_current);
    extender.set_irq_masked(line, false);
  }
  set_tick_rate(p, kTickRate);
}
