// Keeps virtual time in step with what the viewer sees and hears.
#pragma once

#include <chrono>
#include <mutex>

#include "platform/clock.h"

namespace host {

// The viewer's clock: it holds the machine back so that virtual time runs
// only a little ahead of it, and tells where it is, so frames can be shown
// when they are due. Paused, it stands still.
class Pacer {
 public:
  virtual ~Pacer() = default;
  // Returns when the machine may run on at virtual time `now`.
  virtual void wait(pc::Nanos now) = 0;
  // The virtual time the viewer sees and hears now, a clock that moves smoothly.
  virtual pc::Nanos viewer_time() const = 0;
  // The virtual time of the sound heard now by the sound device's own
  // account, against which the picture's distance from the sound is told.
  virtual pc::Nanos sound_time() const { return viewer_time(); }
  virtual void pause(bool paused) = 0;
};

// The wall clock as the viewer's clock (no sound to follow); virtual time
// `origin` is the moment the pacer was made. Paused, it holds no one back.
class WallClockPacer : public Pacer {
 public:
  // How far the machine may run ahead, so each frame is ready when due
  // (ESC and pause reach the show at most this late, as with the sound's
  // lead); once past it, the machine sleeps until it is half as far ahead,
  // so it wakes some twenty times a second rather than at every step.
  static constexpr pc::Nanos kLead = 100'000'000;

  explicit WallClockPacer(pc::Nanos origin);
  void wait(pc::Nanos now) override;
  pc::Nanos viewer_time() const override;
  void pause(bool paused) override;

 private:
  using Clock = std::chrono::steady_clock;
  mutable std::mutex mutex_;  // the machine's thread pauses, the window's reads
  pc::Nanos origin_;
  Clock::time_point start_;
  bool paused_ = false;
  Clock::time_point paused_at_;
};

}  // namespace host
