// The link between the machine, which runs on its own thread, and the
// window, which shows its frames on the program's main thread. The machine
// thread only ever waits for the sound (or the wall clock) and the pause
// key, never for the screen: when drawing the window is slow, frames are
// skipped, and the sound keeps flowing.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/pacer.h"
#include "platform/machine.h"
#include "vga/adapter/frame.h"

namespace host {

class Presenter : public pc::TimedDevice {
 public:
  // Frames waiting at most (more than the sound's lead); past that the
  // oldest is dropped.
  static constexpr std::size_t kMaxWaiting = 32;
  // How often, in virtual time, the machine thread serves the pacer and the keys.
  static constexpr pc::Nanos kStep = 5'000'000;

  explicit Presenter(pc::Machine& machine) : machine_(machine) {}

  // ---- machine thread ----
  // From now on frames are shown by `pacer`'s clock; puts the presenter on
  // the machine's scheduler.
  void start(Pacer& pacer);
  // Takes itself off the scheduler; the window's loop ends.
  void finish();
  // A finished frame of the viewer's show.
  void submit(const pc::Frame& frame);
  // The window's title names `scene` once the viewer reaches time t.
  void title_at(pc::Nanos t, std::string scene);
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;

  // ---- window thread ----
  bool started() const;
  bool finished() const;
  // The frame to show now, if a new one is due (or stepped to).
  std::optional<pc::Frame> take_due();
  // How long, by the viewer's clock, until the oldest waiting frame is due,
  // at most kLongestSleep (a new or stepped-to frame wakes no one), so the
  // window can sleep until then.
  static constexpr pc::Nanos kLongestSleep = 20'000'000;
  pc::Nanos time_to_next() const;
  // Frames handed to the window, frames skipped, and the most a frame was
  // handed over after its time by the viewer's clock.
  struct Stats {
    std::int64_t shown = 0;
    std::int64_t skipped = 0;
    pc::Nanos worst_lateness = 0;
  };
  Stats stats() const;
  // A title change that is due.
  std::optional<std::string> take_title();
  void press_esc();
  void set_paused(bool paused);
  // While paused: the next frame.
  void step();

 private:
  pc::Nanos viewer_time_locked() const;

  pc::Machine& machine_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the machine thread, while paused
  Pacer* pacer_ = nullptr;
  bool finished_ = false;
  pc::Nanos next_ = 0;
  std::deque<pc::Frame> waiting_;
  std::deque<std::pair<pc::Nanos, std::string>> titles_;
  pc::Nanos shown_time_ = -1;
  Stats stats_;
  bool paused_ = false;
  bool esc_ = false;        // ESC to press at the machine's next step
  int steps_ = 0;           // frames to step to
  bool stepping_ = false;   // the machine runs to its next frame while paused
};

}  // namespace host
