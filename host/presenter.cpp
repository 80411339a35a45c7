#include "host/presenter.h"

namespace host {

void Presenter::submit(const pc::Frame& frame) {
  waiting_.push_back(frame);
  // The newest frame that is due goes to the screen; older due ones are
  // skipped, as a monitor would never have shown them any longer.
  const pc::Nanos due = pacer_.viewer_time();
  bool show = false;
  while (waiting_.size() > 1 && (waiting_[1].time <= due || waiting_.size() > kMaxWaiting)) {
    waiting_.pop_front();
    show = true;
  }
  if (waiting_.front().time <= due) show = true;
  if (!show) return;
  window_.present(waiting_.front());
  waiting_.pop_front();
}

}  // namespace host
