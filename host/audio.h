// Sound in the window: the card's output queued for the SDL2 audio device,
// which takes it a chunk at a time from its own thread, and a pacer that
// holds virtual time to what the device has played, so the picture follows
// the sound without drift.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/card/sound_card.h"
#include "host/pacer.h"
#include "host/presentation_clock.h"

namespace host {

struct SdlAudio;

class AudioOutput : public pc::AudioSink {
 public:
  // How far the queued sound may run ahead of the device: enough to ride
  // out a busy machine (other programs on every core, a scene's set-up).
  static constexpr int kLatencyFrames = 8192;
  // Frames per SDL callback asked of the device.
  static constexpr int kDeviceFrames = 1024;

  AudioOutput() = default;
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the default device at 44,100 Hz stereo; false (with SDL's reason
  // in `error`) when there is none. Sound written from now on plays from
  // virtual time `origin`.
  bool open(pc::Nanos origin, std::string& error);
  void write(const std::int16_t* frames, std::size_t count) override;
  // Frames queued but not yet played.
  std::size_t queued_frames() const;
  // Whether the device has started playing.
  bool playing() const { return started_; }
  // Virtual time of the sound the speaker plays now, as a smooth clock
  // (PresentationClock) that the picture follows.
  pc::Nanos heard_time() const;
  // The same by the device's own account, unsmoothed.
  pc::Nanos device_time() const;
  void pause(bool paused);
  // Waits until the queued sound has been played (a second at most).
  void drain();
  bool paused() const { return paused_; }

  // Times the queue ran dry while playing: each one a gap in the sound.
  int underruns() const { return underruns_; }
  // Called at each underrun with the count so far.
  std::function<void(int)> on_underrun;

 private:
  // SDL's audio thread asks for `bytes` of sound.
  static void fill(void* self, std::uint8_t* stream, int bytes);
  pc::Nanos virtual_time(double frames) const;

  const SdlAudio* sdl_ = nullptr;  // SDL2's audio calls, once opened
  std::uint32_t device_ = 0;
  std::atomic<bool> started_ = false;
  std::atomic<bool> paused_ = false;
  std::atomic<bool> starved_ = false;  // the device found the queue short
  pc::Nanos origin_ = 0;
  int underruns_ = 0;
  // The machine's thread writes, the device's takes, the window's reads the clock.
  mutable std::mutex mutex_;
  std::vector<std::int16_t> queue_;  // stereo samples; those before `read_` are played
  std::size_t read_ = 0;
  mutable std::optional<PresentationClock> clock_;
};

// Holds the machine until the device's queue has drained below the
// latency (not while paused); the viewer's clock is the sound heard.
class AudioPacer : public Pacer {
 public:
  explicit AudioPacer(AudioOutput& output) : output_(output) {}
  void wait(pc::Nanos now) override;
  pc::Nanos viewer_time() const override;
  pc::Nanos sound_time() const override { return output_.device_time(); }
  void pause(bool paused) override { output_.pause(paused); }

 private:
  AudioOutput& output_;
};

}  // namespace host
