/*
 * Runs the timed devices' events in time order up to a target time. Each pass asks every device
 * for its next event and runs the earliest, because running one can move any device's next event.
 */
#include "platform/scheduler.h"

#include <algorithm>

namespace pc {

void Scheduler::add(TimedDevice* device) {
  devices_.push_back(device);
  reschedule();
}

void Scheduler::remove(TimedDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
  reschedule();
}

Nanos Scheduler::earliest() const {
  Nanos next = kNever;
  for (const TimedDevice* d : devices_) next = std::min(next, d->next_event());
  return next;
}

void Scheduler::run_until(Nanos t) {
  for (;;) {
    TimedDevice* due = nullptr;
    Nanos due_at = kNever;
    for (TimedDevice* d : devices_) {
      const Nanos at = d->next_event();
      // Strict less-than: on a tie, the device added first runs.
      if (at < due_at) {
        due_at = at;
        due = d;
      }
    }
    if (due == nullptr || due_at > t) break;
    // An event scheduled in the past (a device reprogrammed late) runs now.
    now_ = std::max(now_, due_at);
    due->run_event(now_);
    reschedule();
  }
  // The clock reaches t even when no event falls due.
  now_ = std::max(now_, t);
}

}  // namespace pc
