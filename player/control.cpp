#include "player/control.h"

#include "player/card/registers.h"
#include "player/card_detect.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/player.h"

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
  using namespace pc::card_reg;
  write_register8(p, kReset, 0x00);
  p.machine.out_byte(p.base_port, 0x0B);  // mix control: line output and input off
  p.machine.out_byte(p.base_port, 0x03);
  for (int voice = 13; voice >= 0; --voice) {
    select_voice(p, voice);
    write_register8(p, kVoiceControl, kStop);
    write_register8(p, kRampControl, kStop);
  }
}
