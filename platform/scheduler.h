// The event scheduler: devices say when they next need to act, and the
// scheduler runs them in virtual-time order as the clock moves on.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace pc {

// A device with timed behaviour (timer, beam, sound output, scripted keys).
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

  // Earliest pending event of all devices, or kNever.
  Nanos next_event() const;

  // Runs every event due up to `t` in time order and leaves the clock at t.
  void run_until(Nanos t);
  // Moves the clock on to t when the caller has seen that no event is due by then.
  void skip_to(Nanos t) { now_ = now_ > t ? now_ : t; }

 private:
  Nanos now_ = 0;
  std::vector<TimedDevice*> devices_;
};

}  // namespace pc
