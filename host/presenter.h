// Shows each finished frame in the window when the viewer's clock (the
// sound heard, or the wall clock) reaches it, without holding up the
// machine: frames wait in a short queue while the machine runs ahead.
#pragma once

#include <deque>

#include "host/pacer.h"
#include "host/window.h"
#include "vga/adapter/frame.h"

namespace host {

class Presenter {
 public:
  // Frames waiting at most; past that the oldest is shown at once.
  static constexpr std::size_t kMaxWaiting = 8;

  Presenter(Window& window, const Pacer& pacer) : window_(window), pacer_(pacer) {}

  void submit(const pc::Frame& frame);

 private:
  Window& window_;
  const Pacer& pacer_;
  std::deque<pc::Frame> waiting_;
};

}  // namespace host
