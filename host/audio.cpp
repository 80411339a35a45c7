#include "host/audio.h"

#include <SDL.h>  // types and constants; the calls go through the table below
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>

namespace host {

// The SDL2 audio calls, looked up when a device is first opened, so that a
// program that only writes files never loads SDL2 and the forty-odd
// libraries behind it (some 4 ms of start-up).
struct SdlAudio {
  decltype(&SDL_InitSubSystem) init_subsystem;
  decltype(&SDL_QuitSubSystem) quit_subsystem;
  decltype(&SDL_GetError) get_error;
  decltype(&SDL_OpenAudioDevice) open_device;
  decltype(&SDL_CloseAudioDevice) close_device;
  decltype(&SDL_PauseAudioDevice) pause_device;
};

namespace {

// The table, or null (with the reason in `error`) when SDL2 cannot be loaded.
const SdlAudio* sdl_audio(std::string& error) {
  static std::string failure;
  static const SdlAudio* const loaded = []() -> const SdlAudio* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) {
      failure = dlerror();
      return nullptr;
    }
    const auto symbol = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      return function != nullptr;
    };
    static SdlAudio table{};
    if (symbol(table.init_subsystem, "SDL_InitSubSystem") && symbol(table.quit_subsystem, "SDL_QuitSubSystem") &&
        symbol(table.get_error, "SDL_GetError") && symbol(table.open_device, "SDL_OpenAudioDevice") &&
        symbol(table.close_device, "SDL_CloseAudioDevice") && symbol(table.pause_device, "SDL_PauseAudioDevice")) {
      return &table;
    }
    failure = "SDL2 lacks the audio device calls";
    return nullptr;
  }();
  if (loaded == nullptr) error = failure;
  return loaded;
}

// Now on the monotonic clock, in nanoseconds.
pc::Nanos monotonic_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Sends standard error to /dev/null while it lives.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(dup(2)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    sdl_->close_device(device_);
    sdl_->quit_subsystem(SDL_INIT_AUDIO);
  }
}

bool AudioOutput::open(pc::Nanos origin, std::string& error) {
  origin_ = origin;
  sdl_ = sdl_audio(error);
  if (sdl_ == nullptr) return false;
  // The sound libraries below SDL print their own complaints about missing
  // devices on standard error: the one line the caller prints is enough.
  QuietStandardError quiet;
  if (sdl_->init_subsystem(SDL_INIT_AUDIO) != 0) {
    error = sdl_->get_error();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(pc::SoundCard::kOutputHz);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &AudioOutput::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the device itself wants.
  device_ = sdl_->open_device(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error = sdl_->get_error();
    sdl_->quit_subsystem(SDL_INIT_AUDIO);
    return false;
  }
  // The device plays a callback's worth while SDL holds the next: about two
  // callbacks' worth lie between what left the queue and what is heard.
  std::lock_guard lock(mutex_);
  clock_.emplace(pc::SoundCard::kOutputHz, 2 * static_cast<std::int64_t>(have.samples));
  return true;
}

void AudioOutput::fill(void* self, std::uint8_t* stream, int bytes) {
  auto& out = *static_cast<AudioOutput*>(self);
  const std::size_t wanted = static_cast<std::size_t>(bytes) / 4;
  const pc::Nanos now = monotonic_now();
  std::lock_guard lock(out.mutex_);
  const std::size_t frames = std::min(wanted, (out.queue_.size() - out.read_) / 2);
  std::memcpy(stream, out.queue_.data() + out.read_, frames * 4);
  std::memset(stream + frames * 4, 0, (wanted - frames) * 4);
  out.read_ += 2 * frames;
  out.clock_->took(now, static_cast<std::int64_t>(wanted), static_cast<std::int64_t>(frames));
  if (frames < wanted) out.starved_ = true;
}

void AudioOutput::write(const std::int16_t* frames, std::size_t count) {
  if (device_ == 0) return;  // never opened
  // The device found the queue short, or finds it empty now, while
  // playing: it has played, or is about to play, silence.
  const bool starved = starved_.exchange(false);
  if (started_ && !paused_ && (starved || queued_frames() == 0)) {
    ++underruns_;
    if (on_underrun) on_underrun(underruns_);
  }
  std::size_t queued;
  {
    std::lock_guard lock(mutex_);
    // What was played goes once it is half the queue, so the queue's memory
    // stays as large as its lead.
    if (read_ >= queue_.size() / 2) {
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(read_));
      read_ = 0;
    }
    queue_.insert(queue_.end(), frames, frames + 2 * count);
    queued = (queue_.size() - read_) / 2;
  }
  // Start playing once a little sound is queued, so the device never starts dry.
  if (!started_ && queued >= kLatencyFrames / 2) {
    started_ = true;
    if (!paused_) sdl_->pause_device(device_, 0);
  }
}

void AudioOutput::drain() {
  if (device_ == 0) return;
  if (!started_) {
    started_ = true;
    sdl_->pause_device(device_, 0);
  }
  for (int ms = 0; ms < 1000 && queued_frames() > 0; ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void AudioOutput::pause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (device_ == 0) return;
  {
    std::lock_guard lock(mutex_);
    if (paused) {
      clock_->pause(monotonic_now());
    } else {
      clock_->resume(monotonic_now());
    }
  }
  // Outside the lock: SDL waits for a callback in progress, which takes it.
  if (started_) sdl_->pause_device(device_, paused ? 1 : 0);
}

std::size_t AudioOutput::queued_frames() const {
  std::lock_guard lock(mutex_);
  return (queue_.size() - read_) / 2;
}

pc::Nanos AudioOutput::virtual_time(double frames) const {
  const double ns = std::max(frames, 0.0) * pc::kNanosPerSecond / pc::SoundCard::kOutputHz;
  return origin_ + static_cast<pc::Nanos>(std::llround(ns));
}

pc::Nanos AudioOutput::heard_time() const {
  std::lock_guard lock(mutex_);
  return virtual_time(clock_ ? clock_->position(monotonic_now()) : 0);
}

pc::Nanos AudioOutput::device_time() const {
  std::lock_guard lock(mutex_);
  return virtual_time(clock_ ? clock_->device_position(monotonic_now()) : 0);
}

void AudioPacer::wait(pc::Nanos) {
  // Past the lead, sleeps until the device has played a quarter of it, so
  // the machine wakes a few dozen times a second rather than at every step.
  constexpr auto lead = static_cast<std::size_t>(AudioOutput::kLatencyFrames);
  if (output_.paused() || output_.queued_frames() <= lead) return;
  for (std::size_t queued; !output_.paused() && (queued = output_.queued_frames()) > lead * 3 / 4;) {
    const std::size_t beyond = queued - lead * 3 / 4;
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::max<std::size_t>(beyond * 1'000'000 / pc::SoundCard::kOutputHz, 1000)));
  }
}

pc::Nanos AudioPacer::viewer_time() const { return output_.heard_time(); }

}  // namespace host
