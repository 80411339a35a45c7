#include "host/pacer.h"

#include <thread>

namespace host {

WallClockPacer::WallClockPacer(pc::Nanos step) : step_(step), start_(std::chrono::steady_clock::now()) {}

void WallClockPacer::run_event(pc::Nanos now) {
  wait_until(now);
  next_ = now + step_;
}

void WallClockPacer::wait_until(pc::Nanos t) const {
  std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(t));
}

}  // namespace host
