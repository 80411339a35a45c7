// The link between the machine, which runs on its own thread, and the
// window, which shows its frames on the program's main thread. The machine
// thread only ever waits for the sound (or the wall clock) and the pause
// key, never for the screen: when drawing the window is slow, frames are
// skipped, and the sound keeps flowing. Frames are shown in the display's
// rhythm: at each refresh where it has a vertical sync, otherwise each at
// its own time.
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

// What the presenter needs of the view it shows frames on (the window).
class FrameView {
 public:
  virtual ~FrameView() = default;
  // The time between two refreshes where showing waits for the display's
  // vertical sync; 0 where it does not.
  virtual pc::Nanos refresh_period() const = 0;
  // The first frame is on its way.
  virtual void show() = 0;
  // Shows the frame; with vertical sync it returns at the refresh that shows it.
  virtual void present(pc::Frame frame) = 0;
  // With vertical sync: returns at the next refresh, the picture unchanged.
  virtual void wait_refresh() = 0;
  virtual void set_title(const std::string& scene) = 0;
  // Handles the view's events, waiting up to `wait_ms` for the first one.
  virtual void poll_events(int wait_ms) = 0;
};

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
  // Shows the frames in `view` until finish().
  void show_on(FrameView& view);
  bool started() const;
  bool finished() const;
  // A frame shown more than this after its time counts as late (half a frame
  // of the 70 Hz modes); with vertical sync, more than a refresh.
  static constexpr pc::Nanos kLate = 7'000'000;
  // The frame to show at viewer time `at` (when it will be on screen), if a
  // new one is due (or stepped to): the newest whose time has come. Shown
  // more than `slack` after its time, it counts as late.
  std::optional<pc::Frame> take_due(pc::Nanos at, pc::Nanos slack = kLate);
  // The same at the viewer's time now.
  std::optional<pc::Frame> take_due();
  // The viewer's clock (0 before start()).
  pc::Nanos viewer_time() const;
  // How long, by the viewer's clock, until the oldest waiting frame is due,
  // at most kLongestSleep (a new or stepped-to frame wakes no one), so the
  // window can sleep until then.
  static constexpr pc::Nanos kLongestSleep = 20'000'000;
  pc::Nanos time_to_next() const;
  // Frames handed to the window, frames never shown (overtaken by a newer
  // one, or dropped while the window could not keep up) and the most of them
  // in a row, frames shown late, the most a frame was shown after its time
  // by the viewer's clock, and the widest gap between a frame's time and the
  // sound heard as it was shown.
  struct Stats {
    std::int64_t shown = 0;
    std::int64_t skipped = 0;
    std::int64_t most_skipped_in_a_row = 0;
    std::int64_t late = 0;
    pc::Nanos worst_lateness = 0;
    pc::Nanos worst_gap = 0;
  };
  Stats stats() const;
  // The stats as --verbose prints them.
  static std::string describe(const Stats& stats);
  // A title change that is due.
  std::optional<std::string> take_title();
  void press_esc();
  void set_paused(bool paused);
  // While paused: the next frame.
  void step();

 private:
  // A frame that will never be shown.
  void skip_locked();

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
  std::int64_t skipped_since_shown_ = 0;
  bool paused_ = false;
  bool esc_ = false;        // ESC to press at the machine's next step
  int steps_ = 0;           // frames to step to
  bool stepping_ = false;   // the machine runs to its next frame while paused
};

}  // namespace host
