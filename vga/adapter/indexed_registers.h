// A bank of registers behind an index port and a data port; indices past
// the bank read 0xFF and ignore writes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

template <std::size_t N>
struct IndexedRegisters {
  std::uint8_t index = 0;
  std::array<std::uint8_t, N> regs{};

  std::uint8_t read_data() const { return index < N ? regs[index] : 0xFF; }
  void write_data(std::uint8_t value) {
    if (index < N) regs[index] = value;
  }
};

}  // namespace pc
