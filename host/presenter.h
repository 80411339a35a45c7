// Shows each finished frame in the window when the viewer's clock (the
// sound heard, or the wall clock) reaches it. A device on the machine's
// scheduler: every few milliseconds of virtual time it lets the pacer hold
// the machine back, shows the frames that are due, handles the window's
// keys, and while paused keeps the machine standing (a step lets it run to
// the next frame).
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "host/pacer.h"
#include "host/window.h"
#include "platform/scheduler.h"
#include "vga/adapter/frame.h"

namespace host {

class Presenter : public pc::TimedDevice {
 public:
  // Frames waiting at most (more than the sound's lead holds); past that the
  // oldest is shown at once.
  static constexpr std::size_t kMaxWaiting = 32;
  // How often, in virtual time, the pacer and the window are served.
  static constexpr pc::Nanos kStep = 5'000'000;

  Presenter(Window& window, Pacer& pacer, pc::Nanos origin) : window_(window), pacer_(pacer), next_(origin) {}

  // A finished frame of the viewer's show.
  void submit(const pc::Frame& frame);
  // The window's title names `scene` once the viewer reaches time t.
  void title_at(pc::Nanos t, std::string scene);

  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;

 private:
  void show_due();
  void hold_while_paused();
  void show(pc::Frame frame);

  Window& window_;
  Pacer& pacer_;
  pc::Nanos next_;
  std::deque<pc::Frame> waiting_;
  std::deque<std::pair<pc::Nanos, std::string>> titles_;
  pc::Nanos shown_time_ = -1;
  bool stepping_ = false;  // running to the next frame while paused
};

}  // namespace host
