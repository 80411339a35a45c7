#include "host/pacer.h"

#include <thread>

namespace host {

WallClockPacer::WallClockPacer(pc::Nanos step) : step_(step), start_(std::chrono::steady_clock::now()) {}

void WallClockPacer::run_event(pc::Nanos now) {
  std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(now));
  next_ = now + step_;
}

pc::Nanos WallClockPacer::viewer_time() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace host
