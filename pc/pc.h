// The whole virtual PC put together: the core machine with the display
// adapter and the sound card plugged in. The one place that knows every part.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "player/card/sound_card.h"
#include "vga/adapter/adapter.h"

namespace pc {

struct PcConfig {
  MachineConfig machine;
  // The display adapter; a machine that only plays music can go without.
  bool display = true;
  // The sound card, at port 0x220 on line 11 as the default ULTRASND says.
  bool sound_card = true;
  std::uint16_t card_port = 0x220;
  int card_irq = 11;
};

class Pc {
 public:
  explicit Pc(const PcConfig& config = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;
  ~Pc();

  Machine machine;
  std::unique_ptr<Vga> vga;         // null when the machine has none
  std::unique_ptr<SoundCard> card;  // null when the machine has none
};

}  // namespace pc
