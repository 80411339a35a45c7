// A one-line progress bar on a terminal for a headless run with an end in
// sight (a recording): the share done, the virtual time, the speed against
// real time and the time left.
#pragma once

#include <chrono>
#include <string>

#include "platform/clock.h"

namespace host {

class Progress {
 public:
  // A run from virtual time `from` to `to`, starting now.
  Progress(pc::Nanos from, pc::Nanos to);
  ~Progress();  // clears the line, if it was drawn
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Redraws the line for virtual time `t`, at most five times a second.
  void update(pc::Nanos t);

  // The line at virtual time `t`, `seconds` of real time after the start.
  std::string line(pc::Nanos t, double seconds) const;

 private:
  using Clock = std::chrono::steady_clock;
  pc::Nanos from_, to_;
  Clock::time_point start_, shown_;
  bool drawn_ = false;
};

}  // namespace host
