/*
 * Models the card behind its ports: byte writes pick a voice and a register, and a word register
 * takes the byte at +0x104 as its low half when +0x105 is written. Sound is rendered lazily:
 * catch_up mixes every whole frame up to the current virtual time into the sink, in chunks of at
 * most 1024, and the register paths call it before any access that changes or reads the sound. As
 * a scheduled device the card wakes at timer 2's next expiry and, with a sink set, at the next
 * block boundary.
 */
#include "player/card/sound_card.h"

#include <algorithm>
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/machine.h"
#include "player/card/registers.h"

namespace pc {

namespace {

using namespace card_port;
using namespace card_reg;

constexpr std::uint8_t kTimerControlRegister = 0x04;  // selected at +0x008
// Largest chunk catch_up renders at once, and the length of the mix and output buffers.
constexpr int kMaxChunk = 1024;

// 3/8 of the voices' sum: the player's four channels at their loudest
// (master volume 54, pan 6 or 8) just fit; anything louder saturates.
std::int16_t output_sample(std::int32_t sum) { return static_cast<std::int16_t>(std::clamp((sum * 3) >> 3, -32768, 32767)); }

// Interleaves the two sums into saturated output frames in plain C++: the
// reference the vector paths equal.
void convert_reference(const std::int32_t* left, const std::int32_t* right, std::int16_t* out, int frames) {
  for (int i = 0; i < frames; ++i) {
    // Example: a sum of 10000 gives 30000 >> 3 = 3750; sums from 87382 up clamp to 32767.
    out[2 * i] = output_sample(left[i]);
    out[2 * i + 1] = output_sample(right[i]);
  }
}

#if defined(__SSE2__) && defined(__x86_64__)
// The vector paths: (sum x 3) >> 3 in each lane, then a pack that saturates
// exactly as output_sample clamps. AVX2's pack keeps the frames in order
// within each 128-bit half.
__attribute__((target("avx2"), always_inline)) inline __m256i scale_eight(__m256i sum) {
  // (sum << 1) + sum is sum × 3; the arithmetic shift rounds down like >> in output_sample.
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(sum, 1), sum), 3);
}

__attribute__((target("avx2"))) int convert_eights(const std::int32_t* left, const std::int32_t* right, std::int16_t* out,
                                                   int frames) {
  int i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256i l = scale_eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + i)));
    const __m256i r = scale_eight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + i)));
    // Unpacking pairs left and right lanes as L R; the saturating pack works per 128-bit half,
    // giving frames 0-1 then 2-3 in the low half and 4-5 then 6-7 in the high one, so the 16
    // values come out in frame order.
    const __m256i packed = _mm256_packs_epi32(_mm256_unpacklo_epi32(l, r), _mm256_unpackhi_epi32(l, r));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
  }
  return i;
}

int convert_fours(const std::int32_t* left, const std::int32_t* right, std::int16_t* out, int frames) {
  const auto scale = [](__m128i sum) { return _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(sum, 1), sum), 3); };
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128i l = scale(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i)));
    const __m128i r = scale(_mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i)));
    const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(l, r), _mm_unpackhi_epi32(l, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
  }
  return i;
}
#endif

// The output frames through `path`: AVX2 eight frames at a time, then SSE2
// four at a time, then the reference for the rest.
void convert(const std::int32_t* left, const std::int32_t* right, std::int16_t* out, int frames, [[maybe_unused]] MixPath path) {
  int i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Example with 13 frames on the AVX2 path: 8 here, 4 by the SSE2 loop, and the last one by the
  // reference.
  if (path == MixPath::avx2) i = convert_eights(left, right, out, frames);
  if (path != MixPath::reference) i += convert_fours(left + i, right + i, out + 2 * i, frames - i);
#endif
  convert_reference(left + i, right + i, out + 2 * i, frames - i);
}

bool is_word_register(std::uint8_t reg) {
  // Reads (bit 7 set) share the writes' widths: 0x81 to 0x85 and 0x89 to 0x8B are words too.
  reg &= 0x7F;
  return (reg >= 0x01 && reg <= 0x05) || reg == 0x09 || reg == 0x0A || reg == 0x0B || reg == kMemoryLow;
}

std::uint32_t with_high(std::uint32_t address, std::uint16_t high) {
  // Only 13 bits of the high half are kept: high 0x0012 on address 0x00003456 gives 0x00123456.
  return (address & 0xFFFF) | (static_cast<std::uint32_t>(high & 0x1FFF) << 16);
}
std::uint32_t with_low(std::uint32_t address, std::uint16_t low) { return (address & ~0xFFFFu) | low; }

}  // namespace

SoundCard::SoundCard(Machine& machine, std::uint16_t base_port, int /*irq_line: the latch routes it*/)
    : machine_(machine),
      base_port_(base_port),
      memory_(kCardMemoryBytes + kGuardBytes),
      mix_left_(kMaxChunk),
      mix_right_(kMaxChunk),
      out_(2 * kMaxChunk) {
  // Two port ranges, base + 0x000..0x00F and base + 0x100..0x107; offset() measures both from the
  // base port.
  machine_.bus.map(base_port_, base_port_ + 0x00F, this);
  machine_.bus.map(base_port_ + 0x100, base_port_ + 0x107, this);
  machine_.scheduler.add(this);
}

SoundCard::~SoundCard() {
  machine_.scheduler.remove(this);
  machine_.bus.unmap(this);
}

void SoundCard::set_output(AudioSink* sink, int block_frames) {
  sink_ = sink;
  // Block sizes below 1 become 1 and above 1024 become 1024.
  block_frames_ = std::clamp(block_frames, 1, kMaxChunk);
  flush_time_ = time_of_tick(frames_done_ + block_frames_, kOutputHz);
  machine_.scheduler.reschedule();
}

bool SoundCard::set_mix_path(MixPath path) {
  if (!can_run(path)) return false;
  mix_path_ = path;
  return true;
}

bool SoundCard::audible() const {
  // Sound is heard only with both the run and output bits of the reset register set and the
  // line-out-off bit clear; mix control starts at 0x0B, which has that bit set, and the reset
  // register at 0, so the card starts silent.
  return (reset_ & (kResetRun | kResetOutput)) == (kResetRun | kResetOutput) && !(mix_control_ & kMixLineOutOff);
}

void SoundCard::catch_up(Nanos now) {
  if (now < next_frame_time_) return;  // most accesses fall between two frames
  const std::int64_t target = ticks_at(now, kOutputHz);
  // A gap of 2500 frames is rendered as chunks of 1024, 1024 and 452, each sent to the sink
  // separately.
  while (frames_done_ < target) {
    const int frames = static_cast<int>(std::min<std::int64_t>(target - frames_done_, kMaxChunk));
    render(frames);
    frames_done_ += frames;
  }
  // The flush time moves one block past the frames now rendered, so a program whose port accesses
  // keep rendering pushes the flush event back.
  next_frame_time_ = time_of_tick(frames_done_ + 1, kOutputHz);
  flush_time_ = time_of_tick(frames_done_ + block_frames_, kOutputHz);
}

void SoundCard::render(int frames) {
  std::fill_n(mix_left_.begin(), frames, 0);
  std::fill_n(mix_right_.begin(), frames, 0);
  if (running()) {
    for (int n = 0; n < active_voices_; ++n) {
      Voice& v = voices_[n];
      // A voice that neither plays nor ramps and sits at zero gain adds nothing and keeps its
      // position, so it is skipped.
      if (!v.playing() && !v.ramping() && level_gain(v.level) == 0) continue;
      mix_voice(v, memory_.data(), mix_left_.data(), mix_right_.data(), frames, mix_path_);
    }
  }
  // Without a sink the voices still advance, so positions and ramps stay in step with virtual
  // time.
  if (sink_ == nullptr) return;
  if (audible()) {
    convert(mix_left_.data(), mix_right_.data(), out_.data(), frames, mix_path_);
  } else {
    std::fill_n(out_.begin(), frames * 2, 0);
  }
  sink_->write(out_.data(), static_cast<std::size_t>(frames));
}

Nanos SoundCard::next_event() const {
  // The flush time counts only with a sink; with no sink and a stopped timer this is kNever.
  return std::min(sink_ ? flush_time_ : kNever, timer_.next_expiry());
}

void SoundCard::run_event(Nanos now) {
  catch_up(now);
  // run_event also runs for a flush, so the timer expires only when its own time has come; a latch
  // of code 0 routes to no line and raises nothing.
  if (timer_.next_expiry() <= now && timer_.expire(now)) {
    const int line = CardTimer::line_of_latch(irq_latch_);
    if (line >= 0) machine_.pic.raise(line);
  }
}

void SoundCard::reset() {
  for (Voice& v : voices_) {
    // Sets both stop bits in each voice and its ramp, leaving positions, levels and other
    // registers as they were.
    v.control |= kControlStopped | kControlStop;
    v.ramp_control |= kControlStopped | kControlStop;
  }
  timer_.stop();
}

std::uint8_t SoundCard::read(std::uint16_t port) {
  // Only the register reads observe the voices: the output is rendered up to now first.
  const int at = offset(port);
  machine_.scheduler.reschedule();  // any access may start, stop or acknowledge the timer
  if (at == kDataLow || at == kDataHigh) catch_up(machine_.now());
  switch (at) {
    case kIrqStatus: return timer_.status();
    case kTimerSelect: return timer_.pending() ? 0xC0 : 0x00;
    case kVoiceSelect: return voice_select_;
    case kRegisterSelect: return register_select_;
    case kDataLow: return static_cast<std::uint8_t>(read_register(register_select_));
    case kDataHigh: {
      const std::uint16_t value = read_register(register_select_);
      // A word register gives its high byte here; an 8-bit register gives its one byte, the same
      // as at +0x104.
      return static_cast<std::uint8_t>(is_word_register(register_select_) ? value >> 8 : value);
    }
    case kMemoryData: return static_cast<std::uint8_t>(memory_[memory_address_ & (kCardMemoryBytes - 1)]);
    default: return 0xFF;
  }
}

std::uint16_t SoundCard::read16(std::uint16_t port) {
  // Only a 16-bit read of the low data port returns a whole register at once; other ports go to
  // PortDevice.
  if (offset(port) != kDataLow) return PortDevice::read16(port);
  machine_.scheduler.reschedule();
  catch_up(machine_.now());
  return read_register(register_select_);
}

void SoundCard::write(std::uint16_t port, std::uint8_t value) {
  // Only writes that change the sound need the output rendered up to now
  // first; selects, the low data byte, the timer and the latches do not.
  const int at = offset(port);
  machine_.scheduler.reschedule();
  if (at == kMixControl || at == kDataHigh || at == kMemoryData) catch_up(machine_.now());
  switch (at) {
    case kMixControl: mix_control_ = value; break;
    case kTimerSelect: adlib_select_ = value; break;
    case kTimerData:
      if (adlib_select_ == kTimerControlRegister) timer_.command(value, machine_.now());
      break;
    // Bit 6 of the mix control picks the latch a write reaches: set, the interrupt latch that
    // line_of_latch decodes; clear, the DMA latch.
    case kLatch: (mix_control_ & kMixLatchIrq ? irq_latch_ : dma_latch_) = value; break;
    case kVoiceSelect: voice_select_ = value & 31; break;
    case kRegisterSelect: register_select_ = value; break;
    // Used only by the next +0x105 write to a word register; an 8-bit register write ignores it.
    case kDataLow: data_low_ = value; break;
    case kDataHigh:
      // A 16-bit register takes the byte at +0x104 as its low half.
      if (is_word_register(register_select_)) {
        write_register(register_select_, static_cast<std::uint16_t>(data_low_ | (value << 8)), true);
      } else {
        write_register(register_select_, value, false);
      }
      break;
    case kMemoryData: {
      const std::uint32_t address = memory_address_ & (kCardMemoryBytes - 1);
      memory_[address] = static_cast<std::int8_t>(value);
      // Keeps the guard byte equal to byte 0, so interpolation at the last address blends toward
      // byte 0 as if memory wrapped.
      if (address == 0) memory_[kCardMemoryBytes] = memory_[0];  // the guard byte interpolation reads
      break;
    }
    default: break;  // unused ports ignore writes
  }
}

void SoundCard::write16(std::uint16_t port, std::uint16_t value) {
  if (offset(port) != kDataLow) {
    PortDevice::write16(port, value);
    return;
  }
  machine_.scheduler.reschedule();
  catch_up(machine_.now());
  write_register(register_select_, value, true);
}

void SoundCard::write_register(std::uint8_t reg, std::uint16_t value, bool word) {
  // An 8-bit register written as a word takes the high byte.
  const auto byte = static_cast<std::uint8_t>(word && !is_word_register(reg) ? value >> 8 : value);
  if (reg <= 0x0D) {
    write_voice_register(voices_[voice_select_], reg, value, word);
    return;
  }
  switch (reg) {
    // The count is (byte & 31) + 1 but at least 14: byte 0x1F gives 32 voices, byte 0 gives 14.
    case kActiveVoices: active_voices_ = std::max(14, (byte & 31) + 1); break;
    case kDmaControl: dma_control_ = byte; break;
    case kMemoryLow: memory_address_ = (memory_address_ & 0xFF0000) | value; break;
    case kMemoryHigh: memory_address_ = (memory_address_ & 0xFFFF) | (static_cast<std::uint32_t>(byte) << 16); break;
    case kTimerControl: timer_.set_control(byte); break;
    case kTimer2Count: timer_.set_count(byte); break;
    case kSamplingControl: sampling_control_ = byte; break;
    case kReset:
      // Clearing the run bit stops every voice and the timer before the new value is stored.
      if (!(byte & kResetRun)) reset();
      reset_ = byte;
      break;
    default: break;  // registers the player never uses
  }
}

void SoundCard::write_voice_register(Voice& v, std::uint8_t reg, std::uint16_t value, bool word) {
  const auto byte = static_cast<std::uint8_t>(word && !is_word_register(reg) ? value >> 8 : value);
  switch (reg) {
    case 0x00: v.control = byte; break;
    case 0x01: v.frequency = value; break;
    case 0x02: v.loop_start = with_high(v.loop_start, value); break;
    case 0x03: v.loop_start = with_low(v.loop_start, value); break;
    case 0x04: v.end = with_high(v.end, value); break;
    case 0x05: v.end = with_low(v.end, value); break;
    case 0x06: v.ramp_rate = byte; break;
    case 0x07: v.ramp_start = byte; break;
    case 0x08: v.ramp_end = byte; break;
    // Level keeps the top 12 bits, the gain table's range: 0xFFF0 stores 0xFFF, and reads shift it
    // back.
    case 0x09: v.level = static_cast<std::uint16_t>(value >> 4); break;
    case 0x0A: v.position = with_high(v.position, value); break;
    case 0x0B: v.position = with_low(v.position, value); break;
    case 0x0C: v.pan = byte & 15; break;
    case 0x0D:
      v.ramp_control = byte;
      // Any ramp control write restarts the rate counter, so the next ramp step moves the level at
      // once.
      v.ramp_wait = 0;
      break;
    default: break;
  }
}

std::uint16_t SoundCard::read_register(std::uint8_t reg) {
  const Voice& v = voices_[voice_select_];
  switch (reg) {
    case 0x80: return v.control;
    case 0x81: return v.frequency;
    case 0x82: return static_cast<std::uint16_t>(v.loop_start >> 16);
    case 0x83: return static_cast<std::uint16_t>(v.loop_start);
    case 0x84: return static_cast<std::uint16_t>(v.end >> 16);
    case 0x85: return static_cast<std::uint16_t>(v.end);
    case 0x86: return v.ramp_rate;
    case 0x87: return v.ramp_start;
    case 0x88: return v.ramp_end;
    case 0x89: return static_cast<std::uint16_t>(v.level << 4);
    case 0x8A: return static_cast<std::uint16_t>(v.position >> 16);
    case 0x8B: return static_cast<std::uint16_t>(v.position);
    case 0x8C: return v.pan;
    case 0x8D: return v.ramp_control;
    // Active voice count minus one with the top two bits set: 14 voices read 0xCD.
    case 0x8E: return static_cast<std::uint16_t>(0xC0 | (active_voices_ - 1));
    case kIrqSource: return 0xE0;  // no voice interrupt pending
    case kDmaControl: return dma_control_;
    case kSamplingControl: return sampling_control_;
    default: return 0xFF;
  }
}

}  // namespace pc
