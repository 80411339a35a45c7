#include "player/card/voice.h"

#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {

namespace {

constexpr std::uint32_t kFractionBits = 9;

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

// Constant-power pan law over 0 (left) .. 15 (right): entry p is the right
// gain of pan p, and entry 15 - p its left gain.
const std::array<std::int32_t, 16>& pan_table() {
  static const auto table = [] {
    std::array<std::int32_t, 16> t{};
    for (int p = 0; p < 16; ++p) t[p] = static_cast<std::int32_t>(std::lround(32768.0 * std::sin(p / 15.0 * (M_PI / 2))));
    return t;
  }();
  return table;
}

// Interpolated sample at a fixed-point position, as sample x 512. `memory`
// holds one guard byte past the end (a copy of byte 0), so address + 1 is
// always readable.
inline std::int32_t sample_at(const std::int8_t* memory, std::uint32_t position) {
  const std::uint32_t address = position >> kFractionBits;
  const std::int32_t a = memory[address];
  const std::int32_t b = memory[address + 1];
  const std::int32_t frac = static_cast<std::int32_t>(position & ((1u << kFractionBits) - 1));
  return (a << kFractionBits) + (b - a) * frac;
}

// One run of frames at a constant gain, one frame at a time in plain C++:
// the reference every vector path equals. The accumulators never alias the
// sample bytes, which the compiler cannot know for 8-bit data on its own.
std::uint32_t mix_reference(const std::int8_t* __restrict memory, std::uint32_t position, std::uint32_t step, std::int32_t gl,
                            std::int32_t gr, std::int32_t* __restrict left, std::int32_t* __restrict right, int frames) {
  for (int k = 0; k < frames; ++k) {
    // sample x 512 x gain / 2^15 = sample x 256 x gain: the 16-bit scale.
    const std::int32_t s = sample_at(memory, position);
    left[k] += (s * gl) >> 15;
    right[k] += (s * gr) >> 15;
    position += step;
  }
  return position;
}

#if defined(__SSE2__) && defined(__x86_64__)
// Four frames of one run: the interpolation as one multiply-add over
// (a, b) x (512 - frac, frac), which is exactly (a << 9) + (b - a) x frac,
// then the two gains. Only the sample fetches go one by one. Compiled into
// an SSE4.1 function, the gain multiply is one instruction per four lanes.
__attribute__((always_inline)) inline std::uint32_t mix_fours(const std::int8_t* __restrict memory, std::uint32_t position,
                                                              std::uint32_t step, std::int32_t gl, std::int32_t gr,
                                                              std::int32_t* __restrict left, std::int32_t* __restrict right,
                                                              int quads) {
  using Lanes = std::int32_t __attribute__((vector_size(16)));  // the compiler's multiply for 4 x 32 bits
  const auto pair_at = [memory](std::uint32_t p) {
    std::uint16_t ab;  // byte a, then byte b: a little-endian 16-bit load
    std::memcpy(&ab, memory + (p >> kFractionBits), 2);
    return static_cast<std::uint64_t>(ab);
  };
  const __m128i fraction_mask = _mm_set1_epi32((1 << kFractionBits) - 1);
  const __m128i one = _mm_set1_epi32(1 << kFractionBits);
  __m128i positions = _mm_setr_epi32(static_cast<int>(position), static_cast<int>(position + step),
                                     static_cast<int>(position + 2 * step), static_cast<int>(position + 3 * step));
  const __m128i advance = _mm_set1_epi32(static_cast<int>(4 * step));
  for (int q = 0; q < quads; ++q) {
    const std::uint64_t bytes = pair_at(position) | pair_at(position + step) << 16 |
                                pair_at(position + 2 * step) << 32 | pair_at(position + 3 * step) << 48;
    // Each byte widened to a signed 16-bit lane: a0 b0 a1 b1 a2 b2 a3 b3.
    const __m128i raw = _mm_cvtsi64_si128(static_cast<long long>(bytes));
    const __m128i pairs = _mm_srai_epi16(_mm_unpacklo_epi8(raw, raw), 8);
    const __m128i frac = _mm_and_si128(positions, fraction_mask);
    const __m128i weights = _mm_or_si128(_mm_sub_epi32(one, frac), _mm_slli_epi32(frac, 16));
    const Lanes s = reinterpret_cast<Lanes>(_mm_madd_epi16(pairs, weights));
    auto* l = reinterpret_cast<__m128i*>(left + 4 * q);
    auto* r = reinterpret_cast<__m128i*>(right + 4 * q);
    _mm_storeu_si128(l, _mm_add_epi32(_mm_loadu_si128(l), reinterpret_cast<__m128i>((s * gl) >> 15)));
    _mm_storeu_si128(r, _mm_add_epi32(_mm_loadu_si128(r), reinterpret_cast<__m128i>((s * gr) >> 15)));
    positions = _mm_add_epi32(positions, advance);
    position += 4 * step;
  }
  return position;
}

std::uint32_t mix_fours_sse2(const std::int8_t* __restrict memory, std::uint32_t position, std::uint32_t step, std::int32_t gl,
                             std::int32_t gr, std::int32_t* __restrict left, std::int32_t* __restrict right, int quads) {
  return mix_fours(memory, position, step, gl, gr, left, right, quads);
}

__attribute__((target("sse4.1"))) std::uint32_t mix_fours_sse41(const std::int8_t* __restrict memory, std::uint32_t position,
                                                                std::uint32_t step, std::int32_t gl, std::int32_t gr,
                                                                std::int32_t* __restrict left, std::int32_t* __restrict right,
                                                                int quads) {
  return mix_fours(memory, position, step, gl, gr, left, right, quads);
}

// Eight frames of one run on processors with AVX2: the same interpolation and
// gains as above, eight lanes wide, so the two gain multiplies and the
// accumulator updates cost half as much per frame. Two ways to fetch the
// sample pairs share the rest.
struct EightLanes {
  __m256i positions, advance, gain_left, gain_right;
};

__attribute__((target("avx2"), always_inline)) inline EightLanes eight_lanes(std::uint32_t position, std::uint32_t step,
                                                                             std::int32_t gl, std::int32_t gr) {
  const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<int>(step)));
  return {_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(position)), steps), _mm256_set1_epi32(static_cast<int>(8 * step)),
          _mm256_set1_epi32(gl), _mm256_set1_epi32(gr)};
}

// Interpolates eight frames from their (a, b) pairs, widened to 16-bit lanes
// a0 b0 ... a7 b7, adds them to the accumulators and moves the lanes on.
// Masked, only the lanes set in `mask` touch the accumulators: the last,
// short octet of a run.
template <bool kMasked>
__attribute__((target("avx2"), always_inline)) inline void mix_eight(EightLanes& lanes, __m128i pair_bytes, std::int32_t* left,
                                                                     std::int32_t* right, __m256i mask) {
  const __m256i pairs = _mm256_cvtepi8_epi16(pair_bytes);
  const __m256i frac = _mm256_and_si256(lanes.positions, _mm256_set1_epi32((1 << kFractionBits) - 1));
  const __m256i weights = _mm256_or_si256(_mm256_sub_epi32(_mm256_set1_epi32(1 << kFractionBits), frac), _mm256_slli_epi32(frac, 16));
  const __m256i s = _mm256_madd_epi16(pairs, weights);
  const __m256i add_left = _mm256_srai_epi32(_mm256_mullo_epi32(s, lanes.gain_left), 15);
  const __m256i add_right = _mm256_srai_epi32(_mm256_mullo_epi32(s, lanes.gain_right), 15);
  if constexpr (kMasked) {
    _mm256_maskstore_epi32(left, mask, _mm256_add_epi32(_mm256_maskload_epi32(left, mask), add_left));
    _mm256_maskstore_epi32(right, mask, _mm256_add_epi32(_mm256_maskload_epi32(right, mask), add_right));
  } else {
    auto* l = reinterpret_cast<__m256i*>(left);
    auto* r = reinterpret_cast<__m256i*>(right);
    _mm256_storeu_si256(l, _mm256_add_epi32(_mm256_loadu_si256(l), add_left));
    _mm256_storeu_si256(r, _mm256_add_epi32(_mm256_loadu_si256(r), add_right));
  }
  lanes.positions = _mm256_add_epi32(lanes.positions, lanes.advance);
}

// The lanes below `count` (1..7).
__attribute__((target("avx2"), always_inline)) inline __m256i first_lanes(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Any pitch: the pairs fetched one by one (past the run's last frame, none).
__attribute__((target("avx2"))) std::uint32_t mix_eight_at_a_time(const std::int8_t* __restrict memory, std::uint32_t position,
                                                                  std::uint32_t step, std::int32_t gl, std::int32_t gr,
                                                                  std::int32_t* __restrict left, std::int32_t* __restrict right,
                                                                  int frames) {
  const auto pair_at = [memory](std::uint32_t p) {
    std::uint16_t ab;  // byte a, then byte b
    std::memcpy(&ab, memory + (p >> kFractionBits), 2);
    return static_cast<std::uint64_t>(ab);
  };
  EightLanes lanes = eight_lanes(position, step, gl, gr);
  int k = 0;
  for (; k + 8 <= frames; k += 8) {
    const std::uint32_t p = position;
    const std::uint64_t low = pair_at(p) | pair_at(p + step) << 16 | pair_at(p + 2 * step) << 32 | pair_at(p + 3 * step) << 48;
    const std::uint64_t high =
        pair_at(p + 4 * step) | pair_at(p + 5 * step) << 16 | pair_at(p + 6 * step) << 32 | pair_at(p + 7 * step) << 48;
    mix_eight<false>(lanes, _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low)), left + k, right + k,
                     __m256i{});
    position += 8 * step;
  }
  if (const int tail = frames - k; tail > 0) {
    std::uint64_t halves[2] = {0, 0};
    for (int n = 0; n < tail; ++n) halves[n / 4] |= pair_at(position + n * step) << (16 * (n % 4));
    mix_eight<true>(lanes, _mm_set_epi64x(static_cast<long long>(halves[1]), static_cast<long long>(halves[0])), left + k,
                    right + k, first_lanes(tail));
    position += tail * step;
  }
  return position;
}

// The sample pairs of eight lanes that lie within 16 bytes from `position`:
// lane k selects bytes (offset, offset + 1) of one 16-byte load.
__attribute__((target("avx2"), always_inline)) inline __m128i near_pairs(const std::int8_t* memory, const EightLanes& lanes,
                                                                         std::uint32_t position) {
  const std::uint32_t base = position >> kFractionBits;
  const __m256i offsets =
      _mm256_sub_epi32(_mm256_srli_epi32(lanes.positions, kFractionBits), _mm256_set1_epi32(static_cast<int>(base)));
  const __m256i selectors = _mm256_add_epi32(_mm256_or_si256(offsets, _mm256_slli_epi32(offsets, 8)), _mm256_set1_epi32(0x100));
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(selectors, selectors), 0x08);
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(memory + base));
  return _mm_shuffle_epi8(block, _mm256_castsi256_si128(packed));
}

// A pitch of at most two samples a frame: the eight frames' pairs lie within
// 16 bytes, so one load and one byte shuffle fetch them all (card memory's
// guard bytes cover the load at its last address).
__attribute__((target("avx2"))) std::uint32_t mix_eight_near(const std::int8_t* __restrict memory, std::uint32_t position,
                                                             std::uint32_t step, std::int32_t gl, std::int32_t gr,
                                                             std::int32_t* __restrict left, std::int32_t* __restrict right,
                                                             int frames) {
  EightLanes lanes = eight_lanes(position, step, gl, gr);
  int k = 0;
  for (; k + 8 <= frames; k += 8) {
    mix_eight<false>(lanes, near_pairs(memory, lanes, position), left + k, right + k, __m256i{});
    position += 8 * step;
  }
  if (const int tail = frames - k; tail > 0) {
    mix_eight<true>(lanes, near_pairs(memory, lanes, position), left + k, right + k, first_lanes(tail));
    position += tail * step;
  }
  return position;
}

#endif

// One run of frames at a constant gain through `path`. The four-lane paths
// leave the run's last frames to the reference; AVX2 masks its last octet.
std::uint32_t mix_run(const std::int8_t* memory, std::uint32_t position, std::uint32_t step, std::int32_t gl, std::int32_t gr,
                      std::int32_t* left, std::int32_t* right, int frames, [[maybe_unused]] MixPath path) {
  int k = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  switch (path) {
    case MixPath::avx2:
      return step <= 2 << kFractionBits ? mix_eight_near(memory, position, step, gl, gr, left, right, frames)
                                        : mix_eight_at_a_time(memory, position, step, gl, gr, left, right, frames);
    case MixPath::sse41:
    case MixPath::sse2: {
      const int quads = frames / 4;
      const auto fours = path == MixPath::sse41 ? mix_fours_sse41 : mix_fours_sse2;
      position = fours(memory, position, step, gl, gr, left, right, quads);
      k = 4 * quads;
      break;
    }
    case MixPath::reference: break;
  }
#endif
  return mix_reference(memory, position, step, gl, gr, left + k, right + k, frames - k);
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

void step_ramp(Voice& v);

namespace {

// One frame of a ramping voice: the ramp moves, then the frame is mixed at
// the new gain, the voice reaching its end address before or after it as a
// longer run would.
inline void ramp_frame(Voice& v, const std::int8_t* memory, std::int32_t& left, std::int32_t& right, std::int32_t pan_l,
                       std::int32_t pan_r, std::uint32_t advance) {
  step_ramp(v);
  const std::int64_t gain = gain_table()[v.level & 0xFFF];
  if (gain == 0 && !v.playing()) return;
  // Already at the end: wrap or stop first, without a frame.
  while (v.playing() && advance > 0 && v.position >= v.end) reach_end(v);
  const bool playing = v.playing();
  if (gain != 0) {
    const std::int32_t s = sample_at(memory, v.position);
    left += (s * static_cast<std::int32_t>((gain * pan_l) >> 17)) >> 15;
    right += (s * static_cast<std::int32_t>((gain * pan_r) >> 17)) >> 15;
  }
  if (playing) v.position += advance;
  if (playing && v.position >= v.end) reach_end(v);
}

}  // namespace

std::int32_t level_gain(std::uint16_t level) { return gain_table()[level & 0xFFF]; }
std::int32_t pan_gain_left(std::uint8_t pan) { return pan_table()[15 - (pan & 15)]; }
std::int32_t pan_gain_right(std::uint8_t pan) { return pan_table()[pan & 15]; }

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

bool can_run(MixPath path) {
#if defined(__SSE2__) && defined(__x86_64__)
  switch (path) {
    case MixPath::reference:
    case MixPath::sse2: return true;
    case MixPath::sse41: return __builtin_cpu_supports("sse4.1");
    case MixPath::avx2: return __builtin_cpu_supports("avx2");
  }
#endif
  return path == MixPath::reference;
}

MixPath best_mix_path() {
  static const MixPath best = [] {
    for (const MixPath path : {MixPath::avx2, MixPath::sse41, MixPath::sse2}) {
      if (can_run(path)) return path;
    }
    return MixPath::reference;
  }();
  return best;
}

void mix_voice(Voice& v, const std::int8_t* memory, std::int32_t* left, std::int32_t* right, int frames, MixPath path) {
  const std::int32_t pan_l = pan_gain_left(v.pan), pan_r = pan_gain_right(v.pan);
  const std::uint32_t advance = v.frequency >> 1;  // 1/512 sample per frame
  int done = 0;
  while (done < frames) {
    // A ramping voice changes gain every frame; otherwise whole runs share one.
    if (v.ramping()) {
      ramp_frame(v, memory, left[done], right[done], pan_l, pan_r, advance);
      ++done;
      continue;
    }
    const int run = frames - done;
    const std::int64_t gain = level_gain(v.level);
    if (gain == 0 && !v.playing()) {
      done += run;
      continue;
    }
    // Gains in 1/16384: sample x 512 times gain stays within 31 bits.
    const std::int32_t gl = static_cast<std::int32_t>((gain * pan_l) >> 17);
    const std::int32_t gr = static_cast<std::int32_t>((gain * pan_r) >> 17);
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
      if (gain == 0) {
        v.position += step * static_cast<std::uint32_t>(span);  // silent: only the position moves
      } else {
        v.position = mix_run(memory, v.position, step, gl, gr, left + i, right + i, span, path);
      }
      i += span;
      if (v.playing() && v.position >= v.end) reach_end(v);
    }
    done = stop;
  }
}

}  // namespace pc
