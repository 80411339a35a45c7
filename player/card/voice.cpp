#include "player/card/voice.h"

#include <array>
#include <cmath>

namespace pc {

namespace {

constexpr std::uint32_t kFractionBits = 9;
constexpr std::uint32_t kPositionMask = (kCardMemoryBytes << kFractionBits) - 1;

const std::array<std::int32_t, 4096>& gain_table() {
  static const auto table = [] {
    std::array<std::int32_t, 4096> t{};
    // Exponent 0 is some 90 dB down: silence, so idle voices cost nothing.
    for (std::uint32_t level = 0x100; level < 4096; ++level) {
      const double e = level >> 8, m = level & 0xFF;
      // Full scale (e 15, m 255) is just under 1.0; every step of e halves.
      t[level] = static_cast<std::int32_t>(std::lround((256.0 + m) / 512.0 * std::ldexp(65536.0, static_cast<int>(e) - 15)));
    }
    return t;
  }();
  return table;
}

// Constant-power pan law over 0 (left) .. 15 (right).
std::int32_t pan_gain(std::uint8_t pan, bool right) {
  const double angle = (pan & 15) / 15.0 * (M_PI / 2);
  return static_cast<std::int32_t>(std::lround(32768.0 * (right ? std::sin(angle) : std::cos(angle))));
}

// Interpolated sample at a fixed-point position, 16-bit scale.
inline std::int32_t sample_at(const std::int8_t* memory, std::uint32_t position) {
  const std::uint32_t address = position >> kFractionBits;
  const std::int32_t a = memory[address];
  const std::int32_t b = memory[(address + 1) & (kCardMemoryBytes - 1)];
  const std::int32_t frac = static_cast<std::int32_t>(position & ((1u << kFractionBits) - 1));
  return (a << 8) + (((b - a) * frac) >> 1);
}

// The voice reached its end address: wrap to the loop start, or stop there.
void reach_end(Voice& v) {
  if ((v.control & kControlLoop) && v.end > v.loop_start) {
    v.position = v.loop_start + (v.position - v.end) % (v.end - v.loop_start);
  } else {
    v.position = v.end;
    v.control |= kControlStopped;
  }
}

}  // namespace

std::int32_t level_gain(std::uint16_t level) { return gain_table()[level & 0xFFF]; }
std::int32_t pan_gain_left(std::uint8_t pan) { return pan_gain(pan, false); }
std::int32_t pan_gain_right(std::uint8_t pan) { return pan_gain(pan, true); }

void step_ramp(Voice& v) {
  if (!v.ramping()) return;
  // Rate bits 7..6 choose how often the level moves: every 1, 8, 64 or 512 frames.
  if (v.ramp_wait > 0) {
    --v.ramp_wait;
    return;
  }
  v.ramp_wait = static_cast<std::uint16_t>((1u << (3 * (v.ramp_rate >> 6))) - 1);
  const int step = v.ramp_rate & 0x3F;
  int level = v.level;
  if (v.ramp_control & kControlDown) {
    const int bound = v.ramp_start << 4;
    level -= step;
    if (level <= bound) {
      level = bound;
      v.ramp_control |= kControlStopped;
    }
  } else {
    const int bound = v.ramp_end << 4;
    level += step;
    if (level >= bound) {
      level = bound;
      v.ramp_control |= kControlStopped;
    }
  }
  v.level = static_cast<std::uint16_t>(level & 0xFFF);
}

void mix_voice(Voice& v, const std::int8_t* memory, std::int32_t* left, std::int32_t* right, int frames) {
  const std::int32_t pan_l = pan_gain_left(v.pan), pan_r = pan_gain_right(v.pan);
  const std::uint32_t advance = v.frequency >> 1;  // 1/512 sample per frame
  int done = 0;
  while (done < frames) {
    // A ramping voice changes gain every frame; otherwise whole runs share one.
    const int run = v.ramping() ? 1 : frames - done;
    step_ramp(v);
    const std::int64_t gain = level_gain(v.level);
    if (gain == 0 && !v.playing()) {
      done += run;
      continue;
    }
    const std::int32_t gl = static_cast<std::int32_t>((gain * pan_l) >> 15);
    const std::int32_t gr = static_cast<std::int32_t>((gain * pan_r) >> 15);
    int i = done;
    const int stop = done + run;
    while (i < stop) {
      int span = stop - i;
      if (v.playing() && advance > 0) {
        // Frames until the position reaches the end address.
        const std::uint32_t left_over = v.end > v.position ? v.end - v.position : 0;
        const std::uint32_t until_end = (left_over + advance - 1) / advance;
        if (until_end < static_cast<std::uint32_t>(span)) span = static_cast<int>(until_end);
      }
      const std::uint32_t step = v.playing() ? advance : 0;
      std::uint32_t position = v.position;
      for (int k = 0; k < span; ++k) {
        const std::int32_t s = sample_at(memory, position & kPositionMask);
        left[i + k] += static_cast<std::int32_t>((static_cast<std::int64_t>(s) * gl) >> 16);
        right[i + k] += static_cast<std::int32_t>((static_cast<std::int64_t>(s) * gr) >> 16);
        position += step;
      }
      v.position = position;
      i += span;
      if (v.playing() && v.position >= v.end) reach_end(v);
    }
    done = stop;
  }
}

}  // namespace pc
