// The wavetable sound card model: 32 voices mixed from on-board sample
// memory, volume ramps, panning, and timer 2 with its interrupt.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class SoundCard {
 public:
  SoundCard(Machine& machine, std::uint16_t base_port, int irq_line);
  ~SoundCard();
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;

  // Whether the synthesizer runs (not held in reset).
  bool running() const { return false; }

 private:
  Machine& machine_;
  std::uint16_t base_port_;
  int irq_line_;
};

}  // namespace pc
