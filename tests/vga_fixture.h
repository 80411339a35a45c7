// A fresh machine with its VGA in a given BIOS mode, and helpers that reach
// the adapter the way the show does.
#pragma once

#include "machine_fixture.h"
#include "vga/adapter/adapter.h"

struct VgaMachine : FreshMachine {
  explicit VgaMachine(std::uint8_t mode = 0x13) : FreshMachine(no_card()) { machine.set_video_mode(mode); }
  static pc::PcConfig no_card() {
    pc::PcConfig c;
    c.sound_card = false;
    return c;
  }
  pc::Vga& vga() { return *pc.vga; }
  // Runs the machine to the start of the next retrace and returns the frame
  // finished there.
  const pc::Frame& next_frame() {
    const std::uint64_t before = machine.retraces();
    while (machine.retraces() == before) machine.idle_until_event();
    return vga().shown_frame();
  }
};

// The opening scene's 320 x 240 unchained register set, written from mode 0x13.
inline void set_unchained_320x240(pc::Machine& m) {
  m.out_word(0x3C4, 0x0100);
  m.out_byte(0x3C2, 0xE3);
  m.out_word(0x3C4, 0x0300);
  m.out_word(0x3C4, 0x0604);
  m.out_byte(0x3D4, 0x11);
  m.out_byte(0x3D5, m.in_byte(0x3D5) & 0x7F);
  const std::uint16_t regs[] = {0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11, 0xDF12, 0x0014, 0xE715, 0x0616, 0xE317};
  for (std::uint16_t r : regs) m.out_word(0x3D4, r);
}
