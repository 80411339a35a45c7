// Sound in the window: the card's output queued to the SDL2 audio device,
// and a pacer that holds virtual time to what the device has played, so the
// picture follows the sound without drift.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "player/card/sound_card.h"
#include "host/pacer.h"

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
  // Virtual time of the sound the speaker plays now.
  pc::Nanos heard_time() const;
  void pause(bool paused);
  // Waits until the queued sound has been played (a second at most).
  void drain();
  bool paused() const { return paused_; }

  // Times the queue ran dry while playing: each one a gap in the sound.
  int underruns() const { return underruns_; }
  // Called at each underrun with the count so far.
  std::function<void(int)> on_underrun;

 private:
  const SdlAudio* sdl_ = nullptr;  // SDL2's audio calls, once opened
  std::uint32_t device_ = 0;
  int device_frames_ = kDeviceFrames;
  std::atomic<bool> started_ = false;
  std::atomic<bool> paused_ = false;
  pc::Nanos origin_ = 0;
  std::atomic<std::int64_t> frames_written_ = 0;  // read by the window's thread
  int underruns_ = 0;
};

// Holds the machine until the device's queue has drained below the
// latency (not while paused); the viewer's clock is the sound heard.
class AudioPacer : public Pacer {
 public:
  explicit AudioPacer(AudioOutput& output) : output_(output) {}
  void wait(pc::Nanos now) override;
  pc::Nanos viewer_time() const override;
  void pause(bool paused) override { output_.pause(paused); }

 private:
  AudioOutput& output_;
};

}  // namespace host
