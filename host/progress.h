// A one-line progress bar on a terminal: share done, virtual time, speed.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace host {

class Progress {
 public:
  // The bar runs from virtual time `from` to `to`.
  Progress(pc::Nanos from, pc::Nanos to);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Redraws the bar for virtual time t, at most five times a second.
  void update(pc::Nanos t);

 private:
  using Clock = std::chrono::steady_clock;
  pc::Nanos from_, to_;
  Clock::time_point start_, shown_;
  bool drawn_ = false;
};

}  // namespace host
