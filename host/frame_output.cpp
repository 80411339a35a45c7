/*
 * Writes screen pictures to PNG through write_frame_png: SnapShooter sits on the machine's
 * scheduler and writes the shown frame as each snap time comes, while FrameRecorder is handed
 * displayed frames and keeps every Nth.
 */
#include "host/frame_output.h"

#include <algorithm>
#include <cstdio>

#include "host/png.h"

namespace host {

SnapShooter::SnapShooter(pc::Pc& pc, std::vector<Snap> snaps, bool raw)
    : pc_(pc), snaps_(std::move(snaps)), raw_(raw) {
  // Stable, so snaps at one time keep the order given; run_event walks them forward by next_ and
  // needs them sorted.
  std::stable_sort(snaps_.begin(), snaps_.end(), [](const Snap& a, const Snap& b) { return a.at < b.at; });
  pc_.machine.scheduler.add(this);
}

SnapShooter::~SnapShooter() { pc_.machine.scheduler.remove(this); }

pc::Nanos SnapShooter::next_event() const { return next_ < snaps_.size() ? snaps_[next_].at : pc::kNever; }

void SnapShooter::run_event(pc::Nanos now) {
  for (; next_ < snaps_.size() && snaps_[next_].at <= now; ++next_) {
    std::string error;
    if (!write_frame_png(snaps_[next_].path, pc_.vga->shown_frame(), raw_, error)) errors_.push_back(error);
  }
}

std::vector<std::string> SnapShooter::problems() const {
  std::vector<std::string> lines = errors_;
  // Snaps from next_ on were never reached; each is reported against the machine's time now.
  for (std::size_t i = next_; i < snaps_.size(); ++i) lines.push_back(missed_moment("snap", snaps_[i], pc_.machine.now()));
  return lines;
}

std::string missed_moment(const char* what, const Snap& moment, pc::Nanos end) {
  char text[160];
  std::snprintf(text, sizeof text, "no %s at %.3f s: the show ended at %.3f s", what, moment.at / 1e9, end / 1e9);
  return std::string(text) + " ('" + moment.path + "' not written)";
}

void FrameRecorder::operator()(const pc::Frame& frame) {
  // Nothing more is written after the first failure, so error_ keeps that one. With every_ 3, the
  // 1st, 4th and 7th frames handed over are written.
  if (!error_.empty() || seen_++ % static_cast<std::uint64_t>(every_) != 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06llu.png", static_cast<unsigned long long>(frame.number));
  write_frame_png(folder_ + name, frame, raw_, error_);
}

}  // namespace host
