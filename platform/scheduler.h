// The event scheduler: devices say when they next need to act, and the
// scheduler runs them in virtual-time order as the clock moves on.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace pc {

// A device with timed behaviour (timer, beam, sound output, scripted keys).
// A device whose next event can move earlier other than by running one (a
// port write, a key scheduled) tells the scheduler with reschedule().
class TimedDevice {
 public:
  virtual ~TimedDevice() = default;
  // Virtual time of the device's next event, or kNever.
  virtual Nanos next_event() const = 0;
  // Runs the event due at `now` (never called before next_event()).
  virtual void run_event(Nanos now) = 0;
};

class Scheduler {
 public:
  Nanos now() const { return now_; }

  void add(TimedDevice* device);
  void remove(TimedDevice* device);

  // Earliest pending event of all devices, or kNever. Kept between calls,
  // since every port access asks for it: asked again only after an event
  // ran, a device came or went, or a device said its next event moved.
  Nanos next_event() const {
    if (!next_known_) {
      next_ = earliest();
      next_known_ = true;
    }
    return next_;
  }
  // A device's next event may have moved earlier.
  void reschedule() { next_known_ = false; }

  // Runs every event due up to `t` in time order and leaves the clock at t.
  void run_until(Nanos t);
  // Moves the clock on to t when the caller has seen that no event is due by then.
  void skip_to(Nanos t) { now_ = now_ > t ? now_ : t; }

 private:
  Nanos earliest() const;

  Nanos now_ = 0;
  std::vector<TimedDevice*> devices_;
  mutable Nanos next_ = kNever;
  mutable bool next_known_ = false;
};

}  // namespace pc
