/*
 * Paces the machine against the steady clock: wait() sleeps the machine's thread while virtual
 * time runs over kLead ahead of wall time since start_, and pause() shifts start_ so viewer_time()
 * carries on where it stopped.
 */
#include "host/pacer.h"

#include <thread>

namespace host {

WallClockPacer::WallClockPacer(pc::Nanos origin) : origin_(origin), start_(Clock::now()) {}

void WallClockPacer::wait(pc::Nanos now) {
  Clock::time_point until;
  {
    std::lock_guard lock(mutex_);
    if (paused_) return;
    // At 150 ms ahead it sleeps until 50 ms ahead.
    if (Clock::now() >= start_ + std::chrono::nanoseconds(now - origin_ - kLead)) return;
    until = start_ + std::chrono::nanoseconds(now - origin_ - kLead / 2);
  }
  // Sleeping outside the lock lets the window read the time meanwhile.
  std::this_thread::sleep_until(until);
}

pc::Nanos WallClockPacer::viewer_time() const {
  std::lock_guard lock(mutex_);
  const Clock::time_point at = paused_ ? paused_at_ : Clock::now();
  return origin_ + std::chrono::duration_cast<std::chrono::nanoseconds>(at - start_).count();
}

void WallClockPacer::pause(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused == paused_) return;
  if (paused) {
    paused_at_ = Clock::now();
  } else {
    start_ += Clock::now() - paused_at_;  // the paused span never happened for the show
  }
  paused_ = paused;
}

}  // namespace host
