// Sound in the window: the card's output queued to the SDL2 audio device,
// and a pacer that holds virtual time to what the device has played, so the
// picture follows the sound without drift.
#pragma once

#include <cstdint>
#include <memory>

#include "player/card/sound_card.h"
#include "host/pacer.h"

namespace host {

struct SdlAudio;

class AudioOutput : public pc::AudioSink {
 public:
  // How far the queued sound may run ahead of the speaker.
  static constexpr int kLatencyFrames = 2048;

  AudioOutput() = default;
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device at 44,100 Hz stereo; false (with SDL's reason
  // in `error`) when there is none.
  bool open(std::string& error);
  void write(const std::int16_t* frames, std::size_t count) override;
  // Frames queued but not yet played.
  std::size_t queued_frames() const;
  // Whether the device has started playing.
  bool playing() const { return started_; }
  // Virtual time of the sound the speaker plays now.
  pc::Nanos heard_time() const;

 private:
  const SdlAudio* sdl_ = nullptr;  // SDL2's audio calls, once opened
  std::uint32_t device_ = 0;
  bool started_ = false;
  std::int64_t frames_written_ = 0;
};

// Waits, every few milliseconds of virtual time, until the device's queue
// has drained below the latency; the viewer's clock is the sound heard.
class AudioPacer : public Pacer {
 public:
  explicit AudioPacer(const AudioOutput& output, pc::Nanos step = 5'000'000) : output_(output), step_(step) {}
  pc::Nanos next_event() const override { return next_; }
  void run_event(pc::Nanos now) override;
  pc::Nanos viewer_time() const override;

 private:
  const AudioOutput& output_;
  pc::Nanos step_;
  pc::Nanos next_ = 0;
};

}  // namespace host
