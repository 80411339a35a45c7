// The graphics controller: how CPU reads and writes combine with the four
// planes (set/reset, rotate and function, read map, write mode, bit mask).
#pragma once

#include <cstdint>

#include "vga/adapter/indexed_registers.h"

namespace pc {

struct GraphicsController : IndexedRegisters<9> {
  static constexpr std::uint8_t kSetReset = 0x00;
  static constexpr std::uint8_t kEnableSetReset = 0x01;
  static constexpr std::uint8_t kColorCompare = 0x02;
  static constexpr std::uint8_t kDataRotate = 0x03;
  static constexpr std::uint8_t kReadMapSelect = 0x04;
  static constexpr std::uint8_t kMode = 0x05;
  static constexpr std::uint8_t kMiscellaneous = 0x06;
  static constexpr std::uint8_t kColorDontCare = 0x07;
  static constexpr std::uint8_t kBitMask = 0x08;

  std::uint8_t set_reset() const { return regs[kSetReset] & 0x0F; }
  std::uint8_t enable_set_reset() const { return regs[kEnableSetReset] & 0x0F; }
  int rotate_count() const { return regs[kDataRotate] & 0x07; }
  // Data rotate bits 3-4: 0 replace, 1 AND, 2 OR, 3 XOR with the latches.
  int logical_function() const { return (regs[kDataRotate] >> 3) & 0x03; }
  int read_map() const { return regs[kReadMapSelect] & 0x03; }
  int write_mode() const { return regs[kMode] & 0x03; }
  bool read_mode_compare() const { return (regs[kMode] & 0x08) != 0; }
  // Miscellaneous bit 0: graphics (else text); bits 2-3: the memory map
  // (0 = A0000 128 KB, 1 = A0000 64 KB, 2 = B0000, 3 = B8000).
  bool graphics() const { return (regs[kMiscellaneous] & 0x01) != 0; }
  int memory_map() const { return (regs[kMiscellaneous] >> 2) & 0x03; }
  std::uint8_t bit_mask() const { return regs[kBitMask]; }
  // Write mode 0 without rotation, logical function or bit mask: each plane
  // gets the CPU byte or, where set/reset is enabled, all ones or zeros.
  bool writes_whole_bytes() const {
    return write_mode() == 0 && rotate_count() == 0 && logical_function() == 0 && bit_mask() == 0xFF;
  }
};

}  // namespace pc
