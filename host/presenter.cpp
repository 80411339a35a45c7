#include "host/presenter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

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
  Stats s;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (pacer_ == nullptr) return;
    s = stats_;
  }
  machine_.trace.event(machine_.now(), "frames_presented",
                       {{"shown", s.shown}, {"skipped", s.skipped}, {"most_skipped_in_a_row", s.most_skipped_in_a_row},
                        {"late", s.late}, {"worst_lateness_ns", s.worst_lateness}, {"worst_gap_ns", s.worst_gap}});
}

void Presenter::submit(const pc::Frame& frame) {
  std::lock_guard lock(mutex_);
  if (pacer_ == nullptr || frame.time <= shown_time_) return;
  waiting_.push_back(frame);
  if (waiting_.size() > kMaxWaiting) {
    waiting_.pop_front();
    skip_locked();
  }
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

void Presenter::show_on(FrameView& view) {
  bool shown = false;
  bool synced = false;  // just past a refresh (with vertical sync)
  while (!finished()) {
    if (!started()) {
      view.poll_events(static_cast<int>(kStep / 1'000'000));
      continue;
    }
    if (!std::exchange(shown, true)) view.show();
    const pc::Nanos period = view.refresh_period();
    if (period > 0) {
      // At each refresh, the newest frame whose time has come when it is seen.
      std::optional<pc::Frame> frame;
      if (synced) frame = take_due(viewer_time() + period, period);
      if (frame) {
        view.present(std::move(*frame));
      } else {
        const pc::Nanos wait = time_to_next();
        if (wait > 3 * period) view.poll_events(static_cast<int>((wait - 2 * period) / 1'000'000));
        view.wait_refresh();
      }
      synced = true;
    } else if (auto frame = take_due()) {
      // No vertical sync: each frame at its own time.
      view.present(std::move(*frame));
    }
    while (auto title = take_title()) view.set_title(*title);
    // Events wake the view at once; otherwise, without vertical sync, it
    // sleeps until the next frame is due (rounded up to whole milliseconds).
    view.poll_events(period > 0 ? 0 : static_cast<int>((time_to_next() + 999'999) / 1'000'000));
  }
}

std::optional<pc::Frame> Presenter::take_due() { return take_due(viewer_time()); }

pc::Nanos Presenter::viewer_time() const {
  std::lock_guard lock(mutex_);
  return pacer_ != nullptr ? pacer_->viewer_time() : 0;
}

void Presenter::skip_locked() {
  ++stats_.skipped;
  ++skipped_since_shown_;
}

std::optional<pc::Frame> Presenter::take_due(pc::Nanos at, pc::Nanos slack) {
  std::lock_guard lock(mutex_);
  if (pacer_ == nullptr || waiting_.empty()) return std::nullopt;
  if (steps_ > 0) {
    --steps_;
  } else {
    // The newest due frame; older due ones are skipped, as a monitor would
    // never have shown them any longer.
    if (waiting_.front().time > at) return std::nullopt;
    while (waiting_.size() > 1 && waiting_[1].time <= at) {
      waiting_.pop_front();
      skip_locked();
    }
    const pc::Nanos lateness = at - waiting_.front().time;
    stats_.worst_lateness = std::max(stats_.worst_lateness, lateness);
    if (lateness > slack) ++stats_.late;
    // The sound heard when the frame is seen, by the device's own account.
    const pc::Nanos sound = pacer_->sound_time() + (at - pacer_->viewer_time());
    stats_.worst_gap = std::max(stats_.worst_gap, std::abs(sound - waiting_.front().time));
  }
  stats_.most_skipped_in_a_row = std::max(stats_.most_skipped_in_a_row, skipped_since_shown_);
  skipped_since_shown_ = 0;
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

std::string Presenter::describe(const Stats& s) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%lld frames shown, %lld skipped (at most %lld in a row), %lld shown late; at most %.1f ms after "
                "their time, picture and sound at most %.1f ms apart",
                static_cast<long long>(s.shown), static_cast<long long>(s.skipped),
                static_cast<long long>(s.most_skipped_in_a_row), static_cast<long long>(s.late), s.worst_lateness / 1e6,
                s.worst_gap / 1e6);
  return text;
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
