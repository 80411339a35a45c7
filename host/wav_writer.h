// Writes the card's output to a 44,100 Hz 16-bit stereo WAV file. The header
// is kept valid: it is rewritten when the writer finishes or is destroyed,
// however the run ended.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "player/card/sound_card.h"

namespace host {

class WavWriter : public pc::AudioSink {
 public:
  static constexpr int kRate = 44'100;

  WavWriter() = default;
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False when the file cannot be created.
  bool open(const std::string& path);
  void write(const std::int16_t* frames, std::size_t count) override;
  // Appends `count` frames of silence.
  void write_silence(std::size_t count);
  // Completes the header and closes the file; false when any write, the
  // flush or the close failed.
  bool finish();

  std::size_t frames() const { return frames_; }
  // errno of the first failed write, flush or close; 0 when none failed.
  // After a failure nothing more is written.
  int error() const { return error_; }

 private:
  void write_header();
  void check(bool ok);

  std::FILE* file_ = nullptr;
  bool seekable_ = false;
  std::size_t frames_ = 0;
  int error_ = 0;
  std::vector<char> buffer_;  // the file's stdio buffer: few, large writes

};

}  // namespace host
