// Programming the interval timer's channel 0, which the shell's handlers and
// the scenes that take the timer over share.
#pragma once

#include <cstdint>

#include "platform/machine.h"

inline constexpr std::uint8_t kTimerControlSquareWave = 0x36;  // channel 0, low/high byte, mode 3
inline constexpr std::uint16_t kTickDivisor = 0x4268;          // 17,000: 70.19 Hz

// Channel 0 in mode 3 with `divisor` (0 = 65,536).
void program_timer_square_wave(pc::Machine& m, std::uint16_t divisor);
// Channel 0's count: low byte, then high byte.
void load_timer_count(pc::Machine& m, std::uint16_t count);
