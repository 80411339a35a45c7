// The sound side of a run: the card's output to a WAV file and/or the audio
// device, and the pacer that keeps virtual time in step with what is heard.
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
  // Opens the WAV file (--wav) and, in a window, the audio device, and puts
  // a pacer on the machine: the audio device's when there is sound to hear,
  // the wall clock's otherwise. False with `error` when the file cannot be
  // written.
  bool open(pc::Pc& pc, const Options& options, std::string& error);
  // Writes the output up to the machine's current time and completes the file.
  void finish(pc::Pc& pc);

  void write(const std::int16_t* frames, std::size_t count) override;

  // The pacer on the machine, or null when headless.
  const Pacer* pacer() const { return pacer_.get(); }

 private:
  std::vector<pc::AudioSink*> sinks_;
  WavWriter wav_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<Pacer> pacer_;
};

}  // namespace host
