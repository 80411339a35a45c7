#include "host/presenter.h"

#include <algorithm>
#include <chrono>

#include "host/run.h"

namespace host {

void Presenter::start(Pacer& pacer) {
  std::lock_guard lock(mutex_);
  pacer_ = &pacer;
  next_ = machine_.now();
  machine_.scheduler.add(this);
}

void Presenter::finish() {
  machine_.scheduler.remove(this);
  std::lock_guard lock(mutex_);
  finished_ = true;
}

void Presenter::submit(const pc::Frame& frame) {
  std::lock_guard lock(mutex_);
  if (pacer_ == nullptr || frame.time <= shown_time_) return;
  waiting_.push_back(frame);
  if (waiting_.size() > kMaxWaiting) waiting_.pop_front();
  if (stepping_) {
    stepping_ = false;
    ++steps_;  // the window shows it at once
  }
}

void Presenter::title_at(pc::Nanos t, std::string scene) {
  std::lock_guard lock(mutex_);
  titles_.emplace_back(t, std::move(scene));
}

void Presenter::run_event(pc::Nanos now) {
  next_ = now + kStep;
  std::unique_lock lock(mutex_);
  if (!stepping_) {
    lock.unlock();
    pacer_->wait(now);
    lock.lock();
  }
  // Paused, the machine stands until the pause ends, ESC comes, or a step
  // needs a frame that has not been made yet.
  if (paused_ && !esc_ && !stepping_) {
    pacer_->pause(true);
    wake_.wait(lock, [&] { return !paused_ || esc_ || stepping_; });
    if (!paused_ || esc_) pacer_->pause(false);
  }
  if (esc_) {
    esc_ = false;
    host::press_esc(machine_, now);
  }
}

bool Presenter::started() const {
  std::lock_guard lock(mutex_);
  return pacer_ != nullptr;
}

bool Presenter::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::optional<pc::Frame> Presenter::take_due() {
  std::lock_guard lock(mutex_);
  if (pacer_ == nullptr || waiting_.empty()) return std::nullopt;
  if (steps_ > 0) {
    --steps_;
  } else {
    // The newest due frame; older due ones are skipped, as a monitor would
    // never have shown them any longer.
    const pc::Nanos due = pacer_->viewer_time();
    if (waiting_.front().time > due) return std::nullopt;
    while (waiting_.size() > 1 && waiting_[1].time <= due) {
      waiting_.pop_front();
      ++stats_.skipped;
    }
    stats_.worst_lateness = std::max(stats_.worst_lateness, due - waiting_.front().time);
  }
  ++stats_.shown;
  pc::Frame frame = std::move(waiting_.front());
  waiting_.pop_front();
  shown_time_ = frame.time;
  return frame;
}

pc::Nanos Presenter::time_to_next() const {
  std::lock_guard lock(mutex_);
  if (pacer_ == nullptr || waiting_.empty()) return kStep;
  if (steps_ > 0) return 0;
  return std::clamp<pc::Nanos>(waiting_.front().time - pacer_->viewer_time(), 0, kLongestSleep);
}

Presenter::Stats Presenter::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::optional<std::string> Presenter::take_title() {
  std::lock_guard lock(mutex_);
  if (titles_.empty() || titles_.front().first > shown_time_) return std::nullopt;
  std::string title = std::move(titles_.front().second);
  titles_.pop_front();
  return title;
}

void Presenter::press_esc() {
  std::lock_guard lock(mutex_);
  esc_ = true;
  paused_ = false;
  wake_.notify_all();
}

void Presenter::set_paused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  wake_.notify_all();
}

void Presenter::step() {
  std::lock_guard lock(mutex_);
  if (!paused_) return;
  if (!waiting_.empty()) {
    ++steps_;
  } else {
    stepping_ = true;
    wake_.notify_all();
  }
}

}  // namespace host
