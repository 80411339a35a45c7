// Keeps virtual time in step with what the viewer sees and hears.
#pragma once

#include <chrono>

#include "platform/scheduler.h"

namespace host {

// A device that holds virtual time back to the viewer's clock, and tells
// where that clock is, so frames can be shown when they are due.
class Pacer : public pc::TimedDevice {
 public:
  // The virtual time the viewer sees and hears now.
  virtual pc::Nanos viewer_time() const = 0;
};

// The wall clock as the viewer's clock (no sound to follow).
class WallClockPacer : public Pacer {
 public:
  explicit WallClockPacer(pc::Nanos step = 5'000'000);
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;
  pc::Nanos viewer_time() const override;

 private:
  pc::Nanos step_;
  pc::Nanos next_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
