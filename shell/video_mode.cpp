/*
 * Sets BIOS video modes through the real-mode video interrupt and prepares the blanked planar
 * screen the text pages start from.
 */
#include "shell/video_mode.h"

#include "platform/dos.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

void set_video_mode(pc::Machine& m, std::uint16_t mode) {
  pc::RealRegisters regs;
  // Every mode here fits in a byte, so AH is 0 (set mode) and AL holds the mode.
  regs.ax = mode;
  m.dos.real_int(pc::Dos::kVideoInterrupt, regs);
}

void blank_screen(pc::Machine& m) {
  set_video_mode(m, kPlanarMode);
  reset_attribute_palette(m);
  m.out_byte(vga_port::kDacWriteIndex, 0);
  // 51 writes, three per entry, zero entries 0..16.
  for (int i = 0; i < 17 * 3; ++i) m.out_byte(vga_port::kDacData, 0);
  set_overscan(m, 16);
}
