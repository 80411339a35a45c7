// A Matroska file written as it goes, its times in nanoseconds: one video
// track and one 16-bit stereo PCM track, a cluster per block. At the end it
// adds the cues (an entry per video key frame), the duration, the seek head
// and the segment's size, so players can seek in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace host {

class MatroskaWriter {
 public:
  struct Video {
    std::string codec;                       // a Matroska codec ID, e.g. V_FFV1
    std::vector<std::uint8_t> codec_private;  // the decoder's set-up, if any
    int width = 0;                           // stored pixels
    int height = 0;
    int display_width = 0;                   // as shown
    int display_height = 0;
  };

  MatroskaWriter() = default;
  ~MatroskaWriter();
  MatroskaWriter(const MatroskaWriter&) = delete;
  MatroskaWriter& operator=(const MatroskaWriter&) = delete;

  // Creates `path` and writes the header; false with the reason.
  bool open(const std::string& path, const Video& video, int sample_rate, std::string& error);
  // A video frame at `t` (from the start of the file).
  void video(pc::Nanos t, const std::uint8_t* data, std::size_t bytes, bool key);
  // Sound frames (16-bit stereo, little-endian) starting at `t`.
  void sound(pc::Nanos t, const std::int16_t* frames, std::size_t count);
  // Writes the cues and fills in the duration, seek head and sizes; closes
  // the file. False with the reason when any write failed.
  bool finish(pc::Nanos duration, std::string& error);
  // Closes the file as it is.
  void close();
  // Why a write failed (errno), or 0.
  int failure() const { return error_; }

 private:
  void put(const std::vector<std::uint8_t>& bytes);
  void block(int track, pc::Nanos t, const std::uint8_t* data, std::size_t bytes, bool key);

  std::FILE* file_ = nullptr;
  int error_ = 0;                 // errno of the first failed write
  std::int64_t offset_ = 0;       // bytes written so far
  std::int64_t segment_size_at_ = 0;
  std::int64_t segment_start_ = 0;  // where the segment's contents begin
  std::int64_t seek_head_at_ = 0;   // the space kept for the seek head
  std::int64_t info_at_ = 0;
  std::int64_t tracks_at_ = 0;
  std::int64_t duration_at_ = 0;   // the duration's 8 bytes
  std::vector<std::uint8_t> buffer_;
  std::vector<std::pair<pc::Nanos, std::int64_t>> cues_;  // video key frames: time, cluster position
};

}  // namespace host
