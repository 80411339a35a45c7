#include "host/pacer.h"

#include <thread>

namespace host {

WallClockPacer::WallClockPacer(pc::Nanos step) : step_(step), start_(std::chrono::steady_clock::now()) {}

void WallClockPacer::run_event(pc::Nanos now) {
  std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(now));
  next_ = now + step_;
}

}  // namespace host
