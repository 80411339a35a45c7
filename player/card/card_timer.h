// Timer 2 of the card and the interrupt latch that routes it to a bus line.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "player/card/registers.h"

namespace pc {

class CardTimer {
 public:
  // Timer 2 counts in 320 us units from its count up to 256.
  static constexpr Nanos kUnit = kCardTimerUnit;

  // Bus line of an interrupt latch value (bits 2..0), or -1 when unconnected.
  static int line_of_latch(std::uint8_t latch);

  void set_count(std::uint8_t count) { count_ = count; }
  std::uint8_t count() const { return count_; }
  // Timer control register 0x45: bit 3 enables timer 2's interrupt; clearing
  // it acknowledges a pending one.
  void set_control(std::uint8_t value);
  // Timer command (port +0x009 after selecting register 4): bit 1 starts timer 2.
  void command(std::uint8_t value, Nanos now);
  void stop();

  Nanos period() const { return (256 - count_) * kUnit; }
  Nanos next_expiry() const { return running_ ? next_ : kNever; }
  // Runs the expiry due at `now`; true when it raises the interrupt.
  bool expire(Nanos now);

  bool pending() const { return pending_; }
  std::uint8_t status() const { return pending_ ? 0x08 : 0x00; }

 private:
  std::uint8_t count_ = 0;
  std::uint8_t control_ = 0;
  bool running_ = false;
  bool pending_ = false;
  Nanos next_ = kNever;
};

}  // namespace pc
