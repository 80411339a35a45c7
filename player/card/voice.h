// One synthesizer voice of the card: a sample pointer that walks card memory
// at a fixed-point rate, a logarithmic level with its ramp, and a pan position.
#pragma once

#include <cstdint>

#include "player/card/registers.h"

namespace pc {

inline constexpr std::uint32_t kGuardBytes = 16;

// Voice control and ramp control share their bit layout.
inline constexpr std::uint8_t kControlStopped = 0x01;
inline constexpr std::uint8_t kControlStop = 0x02;
inline constexpr std::uint8_t kControlLoop = 0x08;
inline constexpr std::uint8_t kControlDown = 0x40;

struct Voice {
  // Addresses carry 9 fraction bits: (address << 9) | fraction, 29 bits in all,
  // exactly the high and low address registers side by side.
  std::uint32_t position = 0;
  std::uint32_t loop_start = 0;
  std::uint32_t end = 0;
  std::uint16_t frequency = 0;  // advance per frame in 1/1024 sample (bit 0 unused)
  std::uint8_t control = kControlStopped | kControlStop;

  std::uint16_t level = 0;  // 12-bit logarithmic level (register bits 15..4)
  std::uint8_t ramp_rate = 0;
  std::uint8_t ramp_start = 0;  // upper 8 bits of the level's lower bound
  std::uint8_t ramp_end = 0;    // upper 8 bits of the upper bound
  std::uint8_t ramp_control = kControlStopped | kControlStop;
  std::uint16_t ramp_wait = 0;  // frames until the next ramp step (slow rates)
  std::uint8_t pan = 7;

  bool playing() const { return (control & (kControlStopped | kControlStop)) == 0; }
  bool ramping() const { return (ramp_control & (kControlStopped | kControlStop)) == 0; }
};

// Linear gain (1.0 = 65,536) of a 12-bit level: mantissa (256 + m), exponent e.
std::int32_t level_gain(std::uint16_t level);

// Left and right gains (1.0 = 32,768) of pan positions 0..15.
std::int32_t pan_gain_left(std::uint8_t pan);
std::int32_t pan_gain_right(std::uint8_t pan);

// The mixer's code paths. `reference` is plain C++, the only path off x86-64,
// and every other path gives exactly its output; the vector paths only make
// it faster. The output sum has no SSE4.1 code of its own: there sse41 is sse2.
enum class MixPath { reference, sse2, sse41, avx2 };

// Whether this processor runs `path`, and the fastest path it runs.
bool can_run(MixPath path);
MixPath best_mix_path();

// One frame of the voice's volume ramp.
void step_ramp(Voice& v);

// Adds `frames` output frames of the voice to the left/right accumulators
// (sample x gain, 16-bit scale) and moves the voice on, through `path`.
// `memory` is card memory plus kGuardBytes, the first of them equal to card
// memory's first byte (interpolation reads one byte past an address, the
// mixer's block loads up to 15).
void mix_voice(Voice& v, const std::int8_t* memory, std::int32_t* left, std::int32_t* right, int frames, MixPath path);

}  // namespace pc
