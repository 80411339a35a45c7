#include "player/card/sound_card.h"

#include "platform/machine.h"

namespace pc {

SoundCard::SoundCard(Machine& machine, std::uint16_t base_port, int irq_line)
    : machine_(machine), base_port_(base_port), irq_line_(irq_line) {}
SoundCard::~SoundCard() = default;

}  // namespace pc
