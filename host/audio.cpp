#include "host/audio.h"

#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>

namespace host {

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool AudioOutput::open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::SoundCard::kOutputHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void AudioOutput::write(const std::int16_t* frames, std::size_t count) {
  SDL_QueueAudio(device_, frames, static_cast<std::uint32_t>(count * 4));
  frames_written_ += static_cast<std::int64_t>(count);
  // Start playing once a little sound is queued, so the device never starts dry.
  if (!started_ && queued_frames() >= kLatencyFrames / 2) {
    SDL_PauseAudioDevice(device_, 0);
    started_ = true;
  }
}

std::size_t AudioOutput::queued_frames() const { return SDL_GetQueuedAudioSize(device_) / 4; }

pc::Nanos AudioOutput::heard_time() const {
  return pc::time_of_tick(frames_written_ - static_cast<std::int64_t>(queued_frames()), pc::SoundCard::kOutputHz);
}

void AudioPacer::run_event(pc::Nanos now) {
  while (output_.queued_frames() > static_cast<std::size_t>(AudioOutput::kLatencyFrames)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  next_ = now + step_;
}

void AudioPacer::wait_until(pc::Nanos t) const {
  // An empty queue means the sound has nothing more to play: don't wait on it.
  while (output_.playing() && output_.queued_frames() > 0 && output_.heard_time() < t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace host
