#include "host/sound.h"

#include <cstdio>

#include "host/pacer.h"

namespace host {

bool SoundSession::open(pc::Pc& pc, const Options& options, std::string& error) {
  pc::Machine& m = pc.machine;
  if (options.wav_path) {
    if (!wav_.open(*options.wav_path)) {
      error = "cannot write the sound to '" + *options.wav_path + "'";
      return false;
    }
    sinks_.push_back(&wav_);
  }
  if (!options.headless) {
    std::string why;
    if (pc.card != nullptr) {
      audio_ = std::make_unique<AudioOutput>();
      if (audio_->open(why)) {
        sinks_.push_back(audio_.get());
        pacer_ = std::make_unique<AudioPacer>(*audio_);
      } else {
        std::fprintf(stderr, "tessera: no audio device (%s); running without sound\n", why.c_str());
        audio_.reset();
      }
    }
    if (!pacer_) pacer_ = std::make_unique<WallClockPacer>();
    m.scheduler.add(pacer_.get());
  }
  if (pc.card != nullptr && !sinks_.empty()) pc.card->set_output(this);
  return true;
}

void SoundSession::finish(pc::Pc& pc) {
  pc::Machine& m = pc.machine;
  if (pc.card != nullptr) {
    pc.card->catch_up(m.now());
  } else {
    // Without a card the run was silent: the file still lasts as long as the run.
    const auto frames = pc::ticks_at(m.now(), pc::SoundCard::kOutputHz);
    if (frames > static_cast<std::int64_t>(wav_.frames())) wav_.write_silence(static_cast<std::size_t>(frames) - wav_.frames());
  }
  if (pacer_) m.scheduler.remove(pacer_.get());
  if (pc.card != nullptr) pc.card->set_output(nullptr);
  wav_.finish();
}

void SoundSession::write(const std::int16_t* frames, std::size_t count) {
  for (pc::AudioSink* sink : sinks_) sink->write(frames, count);
}

}  // namespace host
