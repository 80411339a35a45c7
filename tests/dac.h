// The DAC's 256 colours as the adapter holds them, read back through its
// ports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

inline std::array<std::uint8_t, 768> read_dac(pc::Machine& m) {
  std::array<std::uint8_t, 768> dac{};
  m.out_byte(0x3C7, 0);
  for (auto& b : dac) b = m.in_byte(0x3C9);
  return dac;
}
