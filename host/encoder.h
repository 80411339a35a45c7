// The two forms of a recording, behind one interface, both made with the
// distribution's libavcodec from the frames as the machine hands them over:
// H.264 and AAC in MP4 to share and play anywhere, FFV1 and PCM in Matroska
// to keep every pixel and sample with its exact time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "vga/adapter/frame.h"

namespace host {

class Encoder {
 public:
  virtual ~Encoder() = default;
  // Finds and starts the codecs; false with a one-line message.
  virtual bool open_codecs(std::string& error) = 0;
  // Creates the file at `path` and writes its header; false with the reason.
  virtual bool create(const std::string& path, std::string& error) = 0;
  // A frame shown from `t` on (nanoseconds from the recording's start);
  // false with the reason when it could not be encoded or written.
  virtual bool frame(const pc::Frame& frame, pc::Nanos t, std::string& error) = 0;
  // Sound frames (16-bit stereo, 44,100 Hz) following the ones before.
  virtual bool sound(const std::int16_t* frames, std::size_t count, std::string& error) = 0;
  // Flushes both tracks and completes the file, which lasts until `end`.
  virtual bool finish(pc::Nanos end, std::string& error) = 0;
};

// The encoder for `path`: the archival form for a .mkv file, the shared one
// otherwise, for frames `frame_width` wide. `video_codec` names another
// libavcodec encoder than the form's own (for tests).
std::unique_ptr<Encoder> make_encoder(const std::string& path, int frame_width, const std::string& video_codec = {});

// The encoders, with libavcodec and the many libraries it brings, are a
// module of their own (kEncoderModule, beside the program), loaded only for
// a recording, so that every other run starts without them. Its one entry
// is make_encoder with the form's own codec; the caller owns the result.
inline constexpr const char* kEncoderModule = "libtessera_encoders.so";
inline constexpr const char* kEncoderEntry = "tessera_make_encoder";
using EncoderEntry = Encoder*(const char* path, int frame_width);

}  // namespace host

extern "C" host::Encoder* tessera_make_encoder(const char* path, int frame_width);
