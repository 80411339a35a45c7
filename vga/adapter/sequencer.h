// The sequencer: map mask (which planes a CPU write reaches), memory mode
// (chain-4) and the clocking mode that sets the character width.
#pragma once

#include <cstdint>

#include "vga/adapter/indexed_registers.h"

namespace pc {

struct Sequencer : IndexedRegisters<5> {
  static constexpr std::uint8_t kReset = 0x00;
  static constexpr std::uint8_t kClockingMode = 0x01;
  static constexpr std::uint8_t kMapMask = 0x02;
  static constexpr std::uint8_t kMemoryMode = 0x04;

  std::uint8_t map_mask() const { return regs[kMapMask] & 0x0F; }
  // Memory mode bit 3: CPU address bits 0-1 pick the plane.
  bool chain4() const { return (regs[kMemoryMode] & 0x08) != 0; }
  // Clocking mode bit 0: 8-dot characters (else 9); bit 3: dot clock / 2;
  // bit 5: screen off.
  int char_dots() const { return (regs[kClockingMode] & 0x01) ? 8 : 9; }
  bool half_dot_clock() const { return (regs[kClockingMode] & 0x08) != 0; }
  bool screen_off() const { return (regs[kClockingMode] & 0x20) != 0; }
};

}  // namespace pc
