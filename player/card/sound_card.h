// The wavetable sound card model: 32 voices mixed from on-board sample
// memory, volume ramps, panning, and timer 2 with its interrupt latch. It
// mixes lazily: before any access that could change or observe the sound it
// renders the output frames up to the current virtual time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/port_bus.h"
#include "platform/scheduler.h"
#include "player/card/card_timer.h"
#include "player/card/voice.h"

namespace pc {

class Machine;

// Receives the card's output: interleaved left/right 16-bit frames.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const std::int16_t* frames, std::size_t count) = 0;
};

class SoundCard : public PortDevice, public TimedDevice {
 public:
  static constexpr std::int64_t kOutputHz = 44'100;
  static constexpr int kVoices = 32;

  SoundCard(Machine& machine, std::uint16_t base_port, int irq_line);
  ~SoundCard() override;
  SoundCard(const SoundCard&) = delete;
  SoundCard& operator=(const SoundCard&) = delete;

  // Whether the synthesizer runs (not held in reset).
  bool running() const { return (reset_ & kResetRun) != 0; }

  // Output goes to `sink` (may be null) and is flushed at least every
  // `block_frames` frames of virtual time.
  void set_output(AudioSink* sink, int block_frames = 512);
  // Renders every frame up to `now` into the sink.
  void catch_up(Nanos now);

  // The mixer's code path: the fastest this processor runs, unless a test
  // picks another. A path the processor lacks is refused (false).
  bool set_mix_path(MixPath path);
  MixPath mix_path() const { return mix_path_; }

  const Voice& voice(int n) const { return voices_[n & 31]; }
  const std::int8_t* memory() const { return memory_.data(); }
  int active_voices() const { return active_voices_; }
  std::int64_t frames_rendered() const { return frames_done_; }

  std::uint8_t read(std::uint16_t port) override;
  void write(std::uint16_t port, std::uint8_t value) override;
  std::uint16_t read16(std::uint16_t port) override;
  void write16(std::uint16_t port, std::uint16_t value) override;

  Nanos next_event() const override;
  void run_event(Nanos now) override;

 private:
  static constexpr std::uint8_t kResetRun = 0x01;
  static constexpr std::uint8_t kResetOutput = 0x02;
  static constexpr std::uint8_t kMixLineOutOff = 0x02;
  static constexpr std::uint8_t kMixLatchIrq = 0x40;

  int offset(std::uint16_t port) const { return port - base_port_; }
  bool audible() const;
  void write_register(std::uint8_t reg, std::uint16_t value, bool word);
  void write_voice_register(Voice& v, std::uint8_t reg, std::uint16_t value, bool word);
  std::uint16_t read_register(std::uint8_t reg);
  void reset();
  void render(int frames);

  Machine& machine_;
  std::uint16_t base_port_;
  std::vector<std::int8_t> memory_;
  std::array<Voice, kVoices> voices_{};
  CardTimer timer_;

  std::uint8_t voice_select_ = 0;
  std::uint8_t register_select_ = 0;
  std::uint8_t data_low_ = 0;  // byte written to +0x104 ahead of a +0x105 write
  std::uint32_t memory_address_ = 0;
  std::uint8_t reset_ = 0;
  std::uint8_t mix_control_ = 0x0B;
  std::uint8_t irq_latch_ = 0;
  std::uint8_t dma_latch_ = 0;
  std::uint8_t adlib_select_ = 0;
  std::uint8_t dma_control_ = 0;
  std::uint8_t sampling_control_ = 0;
  int active_voices_ = 14;
  MixPath mix_path_ = best_mix_path();

  AudioSink* sink_ = nullptr;
  int block_frames_ = 512;
  std::int64_t frames_done_ = 0;
  Nanos next_frame_time_ = 0;  // before this time there is no new frame to render
  Nanos flush_time_ = kNever;  // when the sink gets its next block
  std::vector<std::int32_t> mix_left_, mix_right_;
  std::vector<std::int16_t> out_;
};

}  // namespace pc
