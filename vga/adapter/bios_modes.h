// The register values and palettes the video BIOS loads for the modes the
// show uses.
#pragma once

#include <array>
#include <cstdint>

#include "vga/adapter/crtc.h"
#include "vga/adapter/dac.h"

namespace pc {

struct ModeRegisters {
  std::uint8_t misc_output;
  std::array<std::uint8_t, 5> sequencer;
  std::array<std::uint8_t, Crtc::kCount> crtc;
  std::array<std::uint8_t, 9> graphics;
  std::array<std::uint8_t, 21> attribute;
};

// The standard set of mode 0x13, 0x0D or 3, or nullptr for other modes.
const ModeRegisters* standard_mode(std::uint8_t mode);

// The BIOS default colours of a mode: the 256-colour set for 0x13, 64
// colours (the rest black) for 0x0D and 3.
void load_default_palette(Dac& dac, std::uint8_t mode);

}  // namespace pc
