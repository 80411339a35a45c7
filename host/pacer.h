// Keeps virtual time in step with what the viewer sees and hears.
#pragma once

#include <chrono>

#include "platform/scheduler.h"

namespace host {

// A device that holds virtual time back to the viewer's clock, and lets the
// window wait until a moment of virtual time is due on screen.
class Pacer : public pc::TimedDevice {
 public:
  // Blocks until the viewer's clock reaches virtual time t.
  virtual void wait_until(pc::Nanos t) const = 0;
};

// The wall clock as the viewer's clock (no sound to follow).
class WallClockPacer : public Pacer {
 public:
  explicit WallClockPacer(pc::Nanos step = 5'000'000);
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;
  void wait_until(pc::Nanos t) const override;

 private:
  pc::Nanos step_;
  pc::Nanos next_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
