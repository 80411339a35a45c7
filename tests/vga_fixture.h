// A fresh machine with its VGA in a given BIOS mode, and helpers that reach
// the adapter the way the show does.
#pragma once

#include "machine_fixture.h"
#include "vga/adapter/adapter.h"
#include "vga/registers.h"

// Attribute register `index` set through port 0x3C0, the display left on.
inline void set_attribute_register(pc::Machine& m, std::uint8_t index, std::uint8_t value) {
  m.in_byte(0x3DA);  // the index/data flip-flop to index
  m.out_byte(0x3C0, static_cast<std::uint8_t>(0x20 | index));
  m.out_byte(0x3C0, value);
}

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
