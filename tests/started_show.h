// A fresh show without a card as start-up leaves it for a scene: mode 0x13,
// VirtualScreen taken, interrupts on, the 70 Hz tick and the memory mark.
#pragma once

#include <cstdint>

#include "shell/memory.h"
#include "shell/time_base.h"
#include "show_fixture.h"

struct StartedShow : VgaShow {
  StartedShow() {
    show.shell.VirtualScreen = alloc_aligned_or_fatal(show, 64003);
    machine.enable_interrupts();
    install_tick_handler(show);
    mark_memory(show);
  }
  std::uint8_t screen(int x, int y) { return machine.video_read(static_cast<std::uint32_t>(y * 320 + x)); }
};
