#include "player/control.h"

#include "platform/extender.h"
#include "platform/io.h"
#include "player/card/registers.h"
#include "player/card_detect.h"
#include "player/driver.h"
#include "player/engine.h"

std::uint8_t music_on = 0;
std::uint32_t song_position = 0;

bool song_reached(std::uint32_t tick) { return music_on == 0 || song_position >= tick; }

void start_music() {
  for (VoiceState& v : Voices) {
    v.frequency = 0;
    v.volume = 0;
  }
}

void stop_music() {
  const int line = card_line();
  if (line <= 15) {
    pc::set_real_mode_vector(line, saved_real_vector);
    pc::set_irq_masked(line, true);
  }
  using namespace pc::card_reg;
  write_register8(kReset, 0x00);
  pc::out_byte(base_port, 0x0B);  // mix control: line output and input off
  pc::out_byte(base_port, 0x03);
  for (int voice = 13; voice >= 0; --voice) {
    select_voice(voice);
    write_register8(kVoiceControl, kStop);
    write_register8(kRampControl, kStop);
  }
}

void reset_player_state() {
  music_on = 0;
  song_position = 0;
  base_port = 0x220;
  card_irq = 11;
  register_shadow = 0;
  saved_real_vector = 0;
  reset_engine_state();
}
