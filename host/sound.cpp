/*
 * Gathers the places the card's sound goes during a run (a WAV file, an extra sink and, for a
 * window, the audio device) and picks the pacer the viewer's clock follows. Calls go open(),
 * start(), finish(). start() connects the card to this object, whose write() copies each block to
 * every destination; finish() delivers the rest, disconnects the card and completes the file.
 */
#include "host/sound.h"

#include <cstdio>

#include "host/pacer.h"

namespace host {

bool SoundSession::open(const Options& options, pc::AudioSink* extra, std::string& error) {
  if (options.wav_path) {
    // The WAV file is opened at the given path itself, and the error names no reason.
    if (!wav_.open(*options.wav_path)) {
      error = "cannot write the sound to '" + *options.wav_path + "'";
      return false;
    }
    sinks_.push_back(&wav_);
  }
  if (extra != nullptr) sinks_.push_back(extra);
  return true;
}

void SoundSession::start(pc::Pc& pc, const Options& options, bool window) {
  pc::Machine& m = pc.machine;
  origin_ = m.now();
  // What the card played before now is not part of this run's sound.
  if (pc.card != nullptr) pc.card->catch_up(origin_);
  if (window) {
    std::string why;
    // The audio device is tried only when there is a card; without one, or when the device fails
    // to open, the wall-clock pacer below keeps time.
    if (pc.card != nullptr) {
      audio_ = std::make_unique<AudioOutput>();
      if (audio_->open(origin_, why)) {
        sinks_.push_back(audio_.get());
        pacer_ = std::make_unique<AudioPacer>(*audio_);
        // Captures the machine by reference, so each dropout is traced at the machine's current
        // time and, with verbose set, printed in seconds.
        audio_->on_underrun = [&m, verbose = options.verbose](int count) {
          m.trace.event(m.now(), "audio_underrun", {{"count", std::int64_t{count}}});
          if (verbose) std::fprintf(stderr, "tessera: sound dropout %d at %.3f s\n", count, m.now() / 1e9);
        };
      } else {
        std::fprintf(stderr, "tessera: no sound device (%s); the show runs silently\n", why.c_str());
        audio_.reset();
      }
    }
    if (!pacer_) pacer_ = std::make_unique<WallClockPacer>(origin_);
  }
  // With no destination at all the card's output is never set.
  if (pc.card != nullptr && !sinks_.empty()) pc.card->set_output(this);
}

void SoundSession::finish(pc::Pc& pc) {
  pc::Machine& m = pc.machine;
  if (pc.card != nullptr) {
    pc.card->catch_up(m.now());
  } else {
    // Without a card the run was silent: the file still lasts as long as the run.
    const auto frames = pc::ticks_at(m.now() - origin_, pc::SoundCard::kOutputHz);
    // Pads the file with silence up to the run's length since origin_; nothing is added when it is
    // already that long.
    if (frames > static_cast<std::int64_t>(wav_.frames())) wav_.write_silence(static_cast<std::size_t>(frames) - wav_.frames());
  }
  if (pc.card != nullptr) pc.card->set_output(nullptr);
  // Drained after the card is detached, so the device plays out what it already holds.
  if (audio_) audio_->drain();
  wav_.finish();
}

void SoundSession::write(const std::int16_t* frames, std::size_t count) {
  for (pc::AudioSink* sink : sinks_) sink->write(frames, count);
}

}  // namespace host
