// Keeps virtual time in step with the wall clock for a viewer.
#pragma once

#include <chrono>

#include "platform/scheduler.h"

namespace host {

class WallClockPacer : public pc::TimedDevice {
 public:
  explicit WallClockPacer(pc::Nanos step = 5'000'000);
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;
  // Sleeps until the wall clock reaches virtual time t.
  void sleep_until(pc::Nanos t) const;

 private:
  pc::Nanos step_;
  pc::Nanos next_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
