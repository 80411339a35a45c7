// The sound's played position as a clock the picture can follow. An audio
// device takes its sound a chunk at a time (1,024 frames, 23 ms), so what it
// has taken moves in steps; this clock runs smoothly between them on a
// monotonic clock, anchored at each of the device's callbacks, and is pulled
// gently toward the device's position instead of jumping to it. It never
// runs backwards, and it stands still while the device is paused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

namespace host {

class PresentationClock {
 public:
  // The most the clock runs faster or slower than real time while it closes
  // a gap to the device: a fifth, which the eye does not see as judder.
  static constexpr double kMaxCorrection = 0.2;
  // A gap wider than this (after a pause, a stalled device) is closed at once
  // when the device is ahead, or waited out standing still when it is behind.
  static constexpr pc::Nanos kJumpBeyond = 100'000'000;
  // Callbacks whose anchors count: a late one is outweighed by an earlier,
  // punctual one for this many callbacks (about 0.19 s at 1,024 frames).
  static constexpr std::size_t kAnchors = 8;

  // `rate`: the device's frames a second; `latency`: frames between the end
  // of what the device has taken and what the speaker plays at that moment
  // (the chunk just taken and what the device still holds).
  PresentationClock(std::int64_t rate, std::int64_t latency);

  // At `now` (ns of a monotonic clock) the device took `frames` more frames,
  // the first `sound` of them the show's and the rest silence (a dropout).
  void took(pc::Nanos now, std::int64_t frames, std::int64_t sound);
  // The device stops at `now` (the clock stands) or plays on from `now` (the
  // clock runs on by itself until the device's next callback anchors it).
  void pause(pc::Nanos now);
  void resume(pc::Nanos now);

  // Frames of the show's sound the speaker has played at `now` by the
  // device's own account: its recent callbacks extrapolated, unsmoothed.
  double device_position(pc::Nanos now) const;
  // The clock at `now`: monotonic, smooth, close to device_position(). Calls
  // must come with `now` in order.
  double position(pc::Nanos now);

 private:
  // A callback: the device had taken `end` frames in all (silence included)
  // at time `at`.
  struct Anchor {
    pc::Nanos at;
    std::int64_t end;
  };
  // What one callback took: device frames from `start` on, of which the
  // first `sound` were the show's frames from `show_start` on.
  struct Chunk {
    std::int64_t start, show_start, sound;
  };
  static constexpr std::size_t kChunks = 32;

  // The device frame (silence included) playing at `now`.
  double device_frame(pc::Nanos now) const;
  // The show's frames heard when device frame `frame` plays.
  double show_frames_at(double frame) const;

  double rate_;         // frames per nanosecond
  double latency_;
  std::array<Anchor, kAnchors> anchors_{};
  std::size_t anchor_count_ = 0, anchor_next_ = 0;
  std::array<Chunk, kChunks> chunks_{};
  std::size_t chunk_count_ = 0, chunk_next_ = 0;
  std::int64_t taken_ = 0, sound_taken_ = 0;
  bool paused_ = false;
  bool resumed_ = false;  // playing on after a pause, no callback yet
  // The clock's last reading, in device frames, and when it was taken.
  bool read_ = false;
  pc::Nanos read_at_ = 0;
  double frame_ = 0;
};

}  // namespace host
