// The 70 Hz tick, the keyboard handler, and programming the interval timer.
// The tick counters themselves are in ShellState.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct Show;

inline constexpr std::uint8_t kTimerControlSquareWave = 0x36;  // channel 0, low/high byte, mode 3
inline constexpr std::uint16_t kTickDivisor = 0x4268;          // 17,000: 70.19 Hz

void tick_handler(Show& show);
void keyboard_handler(Show& show);

// IRQ0 to tick_handler and channel 0 to 70.19 Hz.
void install_tick_handler(Show& show);
// IRQ1 to keyboard_handler: from then on ESC ends the show.
void install_keyboard_handler(Show& show);

// Channel 0 in mode 3 with `divisor` (0 = 65,536).
void program_timer_square_wave(pc::Machine& m, std::uint16_t divisor);
// Channel 0's count: low byte, then high byte.
void load_timer_count(pc::Machine& m, std::uint16_t count);
