// The shell's own state: why the show ended, the shared off-screen buffer,
// the memory mark, the tick counters and the retrace-locked timer.
#pragma once

#include <cstdint>

#include "platform/extender.h"

struct Show;

// Why the show ended; the host reports it.
enum class ExitReason { end, esc, fatal };

struct ShellState {
  ExitReason exit_reason = ExitReason::end;

  // 320 x 200 bytes, 4-byte aligned, taken at start-up and kept.
  std::uint8_t* VirtualScreen = nullptr;

  // The memory mark: both pools' current pointers after start-up.
  std::uint8_t* marked_low = nullptr;
  std::uint8_t* marked_high = nullptr;

  // Incremented by every IRQ0, whichever handler is installed. Scenes read,
  // reset, or take-and-reset them (std::exchange: no interrupt can arrive
  // between the read and the write, as none arrives without a port access).
  std::uint32_t frame_count = 0;
  std::uint32_t scene_clock = 0;

  // The retrace-locked timer: its period in timer clocks, the IRQ0 handler
  // it replaced, and the step it runs once per frame at the retrace, inside
  // the interrupt (the second scene points it at its palette fade).
  std::uint16_t retrace_period = 0;
  pc::IrqHandler saved_timer_vector;
  void (*retrace_frame_step)(Show& show) = nullptr;

  // The highest song position a scene has been released at (song_released).
  std::uint32_t released_position = 0;
};
