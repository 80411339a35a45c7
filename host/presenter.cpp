#include "host/presenter.h"

#include <chrono>
#include <thread>

namespace host {

void Presenter::submit(const pc::Frame& frame) {
  if (frame.time <= shown_time_) return;  // already passed by single steps
  if (stepping_) {
    stepping_ = false;
    show(frame);
    return;
  }
  waiting_.push_back(frame);
  if (waiting_.size() > kMaxWaiting) {
    show(std::move(waiting_.front()));
    waiting_.pop_front();
  }
}

void Presenter::title_at(pc::Nanos t, std::string scene) { titles_.emplace_back(t, std::move(scene)); }

void Presenter::run_event(pc::Nanos now) {
  if (!stepping_) pacer_.wait(now);
  window_.poll_events();
  show_due();
  hold_while_paused();
  next_ = now + kStep;
}

void Presenter::show(pc::Frame frame) {
  shown_time_ = frame.time;
  while (!titles_.empty() && titles_.front().first <= frame.time) {
    window_.set_title(titles_.front().second);
    titles_.pop_front();
  }
  window_.present(frame);
}

// The newest due frame goes to the screen; older due ones are skipped, as a
// monitor would never have shown them any longer.
void Presenter::show_due() {
  const pc::Nanos due = pacer_.viewer_time();
  if (waiting_.empty() || waiting_.front().time > due) return;
  while (waiting_.size() > 1 && waiting_[1].time <= due) waiting_.pop_front();
  show(std::move(waiting_.front()));
  waiting_.pop_front();
}

void Presenter::hold_while_paused() {
  if (!window_.paused() || stepping_) return;
  pacer_.pause(true);
  while (window_.paused()) {
    if (window_.take_step()) {
      if (waiting_.empty()) {
        stepping_ = true;  // the machine runs until the next frame is submitted
        return;
      }
      show(std::move(waiting_.front()));
      waiting_.pop_front();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    window_.poll_events();
  }
  pacer_.pause(false);
}

}  // namespace host
