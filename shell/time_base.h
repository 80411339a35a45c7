// The 70 Hz tick, the keyboard handler and the two shared tick counters.
#pragma once

#include <cstdint>

// Incremented by every IRQ0, whichever handler is installed. Scenes read,
// reset, or take-and-reset them (std::exchange: no interrupt can arrive
// between the read and the write, as none arrives without a port access).
extern std::uint32_t frame_count;
extern std::uint32_t scene_clock;

inline constexpr std::uint8_t kTimerControlSquareWave = 0x36;  // channel 0, low/high byte, mode 3
inline constexpr std::uint16_t kTickDivisor = 0x4268;          // 17,000: 70.19 Hz

void tick_handler();
void keyboard_handler();

// IRQ0 to tick_handler and channel 0 to 70.19 Hz.
void install_tick_handler();
// IRQ1 to keyboard_handler: from then on ESC ends the show.
void install_keyboard_handler();

// Channel 0 in mode 3 with `divisor` (0 = 65,536).
void program_timer_square_wave(std::uint16_t divisor);
