// The sound side of a run: the card's output to a WAV file, a recording
// and/or the audio device, and the pacer that keeps virtual time in step
// with what is heard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio.h"
#include "host/options.h"
#include "host/wav_writer.h"
#include "pc/pc.h"

namespace host {

class SoundSession : public pc::AudioSink {
 public:
  // Opens the WAV file (--wav) and notes `extra` (a recording) as a
  // destination. False with `error` when the file cannot be written.
  bool open(const Options& options, pc::AudioSink* extra, std::string& error);
  // From the machine's present time on, the card plays to the destinations
  // and, for a window, to the audio device, with a pacer: the audio
  // device's when there is sound to hear, the wall clock's otherwise.
  void start(pc::Pc& pc, const Options& options, bool window);
  // Writes the output up to the machine's current time and completes the file.
  void finish(pc::Pc& pc);

  void write(const std::int16_t* frames, std::size_t count) override;

  // The viewer's clock, or null without a window.
  Pacer* pacer() const { return pacer_.get(); }
  // Gaps in the sound the device played (0 without one).
  int underruns() const { return audio_ ? audio_->underruns() : 0; }

 private:
  std::vector<pc::AudioSink*> sinks_;
  pc::Nanos origin_ = 0;
  WavWriter wav_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<Pacer> pacer_;
};

}  // namespace host
