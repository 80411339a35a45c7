// The DAC's 256 colours as the adapter holds them, read back through its
// ports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"
#include "vga/adapter/ports.h"

inline std::array<std::uint8_t, 768> read_dac(pc::Machine& m) {
  std::array<std::uint8_t, 768> dac{};
  m.out_byte(vga_port::kDacReadIndex, 0);
  for (auto& b : dac) b = m.in_byte(vga_port::kDacData);
  return dac;
}
