#include "pc/pc.h"

namespace pc {

Pc::Pc(const PcConfig& config) : machine(config.machine) {
  if (config.display) {
    vga = std::make_unique<Vga>(machine);
    machine.video = vga.get();
  }
  if (config.sound_card) card = std::make_unique<SoundCard>(machine, config.card_port, config.card_irq);
}

Pc::~Pc() {
  // The cards come off the bus before the machine goes.
  machine.video = nullptr;
  card.reset();
  vga.reset();
}

}  // namespace pc
