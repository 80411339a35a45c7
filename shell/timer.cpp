/*
 * Programs PIT channel 0. The count goes low byte first, then high byte, as the control byte's
 * low/high access needs.
 */
#include "shell/timer.h"

#include "platform/pit.h"

void load_timer_count(pc::Machine& m, std::uint16_t count) {
  // The cast keeps the low byte.
  m.out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(count));
  m.out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(count >> 8));
}

void program_timer_square_wave(pc::Machine& m, std::uint16_t divisor) {
  m.out_byte(pc::Pit::kControl, kTimerControlSquareWave);
  load_timer_count(m, divisor);
}
