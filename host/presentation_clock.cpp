#include "host/presentation_clock.h"

#include <algorithm>

namespace host {

PresentationClock::PresentationClock(std::int64_t rate, std::int64_t latency)
    : rate_(static_cast<double>(rate) / pc::kNanosPerSecond), latency_(static_cast<double>(latency)) {}

void PresentationClock::took(pc::Nanos now, std::int64_t frames, std::int64_t sound) {
  chunks_[chunk_next_] = {taken_, sound_taken_, sound};
  chunk_next_ = (chunk_next_ + 1) % kChunks;
  chunk_count_ = std::min(chunk_count_ + 1, kChunks);
  taken_ += frames;
  sound_taken_ += sound;
  if (paused_) return;
  anchors_[anchor_next_] = {now, taken_};
  anchor_next_ = (anchor_next_ + 1) % kAnchors;
  anchor_count_ = std::min(anchor_count_ + 1, kAnchors);
}

void PresentationClock::pause(pc::Nanos now) {
  position(now);
  paused_ = true;
  // The device's old rhythm says nothing about when it plays again.
  anchor_count_ = 0;
  anchor_next_ = 0;
}

void PresentationClock::resume(pc::Nanos now) {
  position(now);
  paused_ = false;
  resumed_ = true;
}

double PresentationClock::device_frame(pc::Nanos now) const {
  if (anchor_count_ == 0) return frame_;
  // Each callback says where the device was when it ran; a late callback
  // says less than a punctual one, so the furthest of them counts.
  double best = -latency_;
  for (std::size_t i = 0; i < anchor_count_; ++i) {
    const Anchor& a = anchors_[i];
    best = std::max(best, static_cast<double>(a.end) - latency_ + static_cast<double>(now - a.at) * rate_);
  }
  return best;
}

double PresentationClock::show_frames_at(double frame) const {
  // The newest chunk that had begun by then; in its silence the show stands.
  for (std::size_t n = 1; n <= chunk_count_; ++n) {
    const Chunk& c = chunks_[(chunk_next_ + kChunks - n) % kChunks];
    if (static_cast<double>(c.start) <= frame || n == chunk_count_) {
      return static_cast<double>(c.show_start) + std::clamp(frame - static_cast<double>(c.start), 0.0, static_cast<double>(c.sound));
    }
  }
  return 0;
}

double PresentationClock::device_position(pc::Nanos now) const { return show_frames_at(device_frame(now)); }

double PresentationClock::position(pc::Nanos now) {
  const double elapsed = static_cast<double>(std::max<pc::Nanos>(now - read_at_, 0)) * rate_;
  read_at_ = now;
  if (!paused_ && anchor_count_ == 0 && resumed_) {
    // The device plays again but has not yet called: it plays what it holds.
    frame_ = std::min(frame_ + elapsed, static_cast<double>(taken_));
  } else if (!paused_ && anchor_count_ > 0) {
    const double target = device_frame(now);
    if (!read_) {
      frame_ = target;
    } else {
      // Run at real-time speed, at most a fifth faster or slower to close
      // the gap; a gap too wide for that is closed or waited out.
      const double natural = frame_ + elapsed;
      const double gap = target - natural;
      const double wide = static_cast<double>(kJumpBeyond) * rate_;
      if (gap > wide) {
        frame_ = target;
      } else if (gap >= -wide) {
        const double most = kMaxCorrection * elapsed;
        frame_ = natural + std::clamp(gap, -most, most);
      }
      // A stalled device plays what it was given, and no more.
      frame_ = std::min(frame_, static_cast<double>(taken_));
    }
    read_ = true;
  }
  return show_frames_at(frame_);
}

}  // namespace host
