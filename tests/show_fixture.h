// A fresh show on a fresh virtual PC, for tests of the show's routines.
#pragma once

#include <memory>
#include <utility>

#include "machine_fixture.h"
#include "shell/show.h"
#include "vga_fixture.h"

struct FreshShow : FreshMachine {
  explicit FreshShow(pc::PcConfig config = {})
      : FreshMachine(std::move(config)), state(std::make_unique<Show>(machine)), show(*state) {}
  std::unique_ptr<Show> state;
  Show& show;
};

// A fresh show on a machine with the display and no card, in mode 0x13.
struct VgaShow : FreshShow {
  VgaShow() : FreshShow(VgaMachine::no_card()) { machine.set_video_mode(0x13); }
  pc::Vga& vga() { return *pc.vga; }
};
