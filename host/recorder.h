// The show as a video file: every frame with its exact virtual time and the
// card's sound go straight to libavcodec's encoders (host/encoder.h, loaded
// from their module for the first recording): H.264
// and AAC in MP4 to share, or FFV1 and PCM in Matroska (a .mkv file) as an
// exact archival capture. The file appears under its name only when it is
// complete; until then it is `path`.partial (host/output_file.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/encoder.h"
#include "host/output_file.h"
#include "player/card/sound_card.h"
#include "vga/adapter/frame.h"

namespace host {

class VideoRecorder : public pc::AudioSink {
 public:
  VideoRecorder() = default;
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Starts recording to `path` (the form chosen by its ending) frames
  // `frame_width` wide. False with a one-line reason when the encoders or
  // their module are missing or the file cannot be made.
  bool open(const std::string& path, int frame_width, std::string& error);
  // The same with a given encoder.
  bool open(const std::string& path, std::unique_ptr<Encoder> encoder, std::string& error);
  // Frames and sound from virtual time `origin` on are recorded, timed from
  // there; `silent`: no card plays, the sound track is silence.
  void start(pc::Nanos origin, bool silent);
  // A displayed frame; throws std::runtime_error when the recording failed.
  void frame(const pc::Frame& frame);
  void write(const std::int16_t* frames, std::size_t count) override;
  // Completes the file and renames it into place; false with the reason
  // when it failed (the partial file is removed).
  bool finish(std::string& error);
  // Abandons the recording and removes the partial file.
  void abandon();

  std::int64_t frames_written() const { return frames_; }

 private:
  void fail(const std::string& why);

  std::string path_;
  StagedOutput file_;
  std::unique_ptr<Encoder> encoder_;
  pc::Nanos origin_ = 0;
  bool started_ = false;
  bool silent_ = false;
  std::string failure_;        // why the recording failed, once it has
  pc::Nanos last_frame_ = -1;  // the last two frames' times, from the origin
  pc::Nanos frame_before_ = -1;
  std::int64_t frames_ = 0;
  std::int64_t samples_ = 0;
};

}  // namespace host
