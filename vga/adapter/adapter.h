// The VGA adapter model: plane memory, sequencer, graphics controller, DAC,
// attribute controller, CRTC, and the beam that scans it all out.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class Vga {
 public:
  explicit Vga(Machine& machine);
  ~Vga();
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // BIOS mode set (0x13, 0x0D, 3): standard registers, default palette,
  // cleared memory.
  void bios_set_mode(std::uint8_t mode);

 private:
  Machine& machine_;
};

}  // namespace pc
