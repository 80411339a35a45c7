// The show as an MP4 file: every frame (as a 4:3 picture) and the card's
// sound, each with its exact virtual time, go through a pipe to the ffmpeg
// program, which encodes H.264 video and AAC sound. No temporary files: the
// stream is a small Matroska one that ffmpeg reads from its standard input.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/card/sound_card.h"
#include "vga/adapter/frame.h"

namespace host {

// Writes the Matroska stream: one raw video track (BGR0 pixels) and one
// 16-bit stereo PCM track, a cluster per block, timestamps in microseconds.
class MatroskaStream {
 public:
  MatroskaStream(int width, int height, int sample_rate);
  // The header; then each block as it comes.
  const std::vector<std::uint8_t>& header() const { return header_; }
  // A block of track 1 (video) or 2 (sound) at `micros`, ready to send.
  const std::vector<std::uint8_t>& block(int track, std::int64_t micros, const void* data, std::size_t bytes);

 private:
  std::vector<std::uint8_t> header_;
  std::vector<std::uint8_t> block_;
};

class VideoRecorder : public pc::AudioSink {
 public:
  VideoRecorder() = default;
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // Starts ffmpeg writing `path` (through `path`.partial until it succeeds)
  // for frames `frame_width` wide. False with a one-line reason when ffmpeg
  // cannot be started.
  bool open(const std::string& path, int frame_width, std::string& error);
  // Frames and sound from virtual time `origin` on are recorded, timed from
  // there; `silent`: no card plays, the sound track is silence.
  void start(pc::Nanos origin, bool silent);
  // A displayed frame; throws std::runtime_error when ffmpeg has stopped.
  void frame(const pc::Frame& frame);
  void write(const std::int16_t* frames, std::size_t count) override;
  // Ends the stream, waits for ffmpeg and renames the file into place; false
  // with ffmpeg's last words when it failed (the partial file is removed).
  bool finish(std::string& error);
  // Abandons the recording: stops ffmpeg, removes the partial file.
  void abandon();

  std::int64_t frames_written() const { return frames_; }

 private:
  void send(const std::vector<std::uint8_t>& bytes);
  std::string ffmpeg_said();

  std::string path_;
  std::string partial_;
  pc::Nanos origin_ = 0;
  bool started_ = false;
  bool silent_ = false;
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<MatroskaStream> stream_;
  pid_t pid_ = -1;
  int input_ = -1;          // ffmpeg's standard input
  std::thread messages_;    // collects ffmpeg's standard error
  std::string said_;
  bool broken_ = false;
  std::int64_t frames_ = 0;
  std::int64_t samples_ = 0;
};

}  // namespace host
