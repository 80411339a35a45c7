#include "host/recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "host/png.h"

extern char** environ;

namespace host {

namespace {

// EBML element IDs of the Matroska elements the stream uses.
enum : std::uint32_t {
  kEbml = 0x1A45DFA3, kEbmlVersion = 0x4286, kEbmlReadVersion = 0x42F7, kEbmlMaxIdLength = 0x42F2,
  kEbmlMaxSizeLength = 0x42F3, kDocType = 0x4282, kDocTypeVersion = 0x4287, kDocTypeReadVersion = 0x4285,
  kSegment = 0x18538067, kInfo = 0x1549A966, kTimestampScale = 0x2AD7B1, kMuxingApp = 0x4D80, kWritingApp = 0x5741,
  kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackUid = 0x73C5, kTrackType = 0x83,
  kCodecId = 0x86, kFlagLacing = 0x9C, kVideo = 0xE0, kPixelWidth = 0xB0, kPixelHeight = 0xBA,
  kColourSpace = 0x2EB524, kAudio = 0xE1, kSamplingFrequency = 0xB5, kChannels = 0x9F, kBitDepth = 0x6264,
  kCluster = 0x1F43B675, kTimestamp = 0xE7, kSimpleBlock = 0xA3,
};

using Bytes = std::vector<std::uint8_t>;

void put_id(Bytes& out, std::uint32_t id) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    if ((id >> shift) != 0) out.push_back(static_cast<std::uint8_t>(id >> shift));
  }
}

// An element size as an 8-byte EBML number.
void put_size(Bytes& out, std::uint64_t size) {
  out.push_back(0x01);
  for (int shift = 48; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(size >> shift));
}

void element(Bytes& out, std::uint32_t id, const Bytes& body) {
  put_id(out, id);
  put_size(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

void uint_element(Bytes& out, std::uint32_t id, std::uint64_t value) {
  Bytes body;
  for (int shift = 56; shift >= 0; shift -= 8) {
    if (!body.empty() || (value >> shift) != 0 || shift == 0) body.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  element(out, id, body);
}

void string_element(Bytes& out, std::uint32_t id, const std::string& text) { element(out, id, Bytes(text.begin(), text.end())); }

void float_element(Bytes& out, std::uint32_t id, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Bytes body;
  for (int shift = 56; shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(bits >> shift));
  element(out, id, body);
}

// A track: its number (also its UID), type (1 video, 2 sound), codec and
// the element with its settings.
Bytes track_entry(int number, int type, const std::string& codec, std::uint32_t settings_id, const Bytes& settings) {
  Bytes track;
  uint_element(track, kTrackNumber, static_cast<std::uint64_t>(number));
  uint_element(track, kTrackUid, static_cast<std::uint64_t>(number));
  uint_element(track, kTrackType, static_cast<std::uint64_t>(type));
  string_element(track, kCodecId, codec);
  uint_element(track, kFlagLacing, 0);
  element(track, settings_id, settings);
  return track;
}

}  // namespace

MatroskaStream::MatroskaStream(int width, int height, int sample_rate) {
  Bytes ebml;
  uint_element(ebml, kEbmlVersion, 1);
  uint_element(ebml, kEbmlReadVersion, 1);
  uint_element(ebml, kEbmlMaxIdLength, 4);
  uint_element(ebml, kEbmlMaxSizeLength, 8);
  string_element(ebml, kDocType, "matroska");
  uint_element(ebml, kDocTypeVersion, 4);
  uint_element(ebml, kDocTypeReadVersion, 2);
  element(header_, kEbml, ebml);
  // The segment's size is unknown while the stream is being written.
  put_id(header_, kSegment);
  header_.insert(header_.end(), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Bytes info;
  uint_element(info, kTimestampScale, 1000);  // timestamps count microseconds
  string_element(info, kMuxingApp, "tessera");
  string_element(info, kWritingApp, "tessera");
  element(header_, kInfo, info);

  Bytes video;
  uint_element(video, kPixelWidth, static_cast<std::uint64_t>(width));
  uint_element(video, kPixelHeight, static_cast<std::uint64_t>(height));
  element(video, kColourSpace, Bytes{'B', 'G', 'R', 0});  // 0x00RRGGBB words, little-endian
  Bytes audio;
  float_element(audio, kSamplingFrequency, sample_rate);
  uint_element(audio, kChannels, 2);
  uint_element(audio, kBitDepth, 16);
  Bytes tracks;
  element(tracks, kTrackEntry, track_entry(1, 1, "V_UNCOMPRESSED", kVideo, video));
  element(tracks, kTrackEntry, track_entry(2, 2, "A_PCM/INT/LIT", kAudio, audio));
  element(header_, kTracks, tracks);
}

const std::vector<std::uint8_t>& MatroskaStream::block(int track, std::int64_t micros, const void* data,
                                                       std::size_t bytes) {
  Bytes timestamp;
  uint_element(timestamp, kTimestamp, static_cast<std::uint64_t>(micros));
  // SimpleBlock: track number, 16-bit time relative to the cluster, key-frame flag.
  const std::uint8_t head[] = {static_cast<std::uint8_t>(0x80 | track), 0, 0, 0x80};
  const std::size_t block_size = sizeof head + bytes;
  block_.clear();
  put_id(block_, kCluster);
  put_size(block_, timestamp.size() + 1 + 8 + block_size);
  block_.insert(block_.end(), timestamp.begin(), timestamp.end());
  put_id(block_, kSimpleBlock);
  put_size(block_, block_size);
  block_.insert(block_.end(), head, head + sizeof head);
  const auto* p = static_cast<const std::uint8_t*>(data);
  block_.insert(block_.end(), p, p + bytes);
  return block_;
}

VideoRecorder::~VideoRecorder() { abandon(); }

bool VideoRecorder::open(const std::string& path, int frame_width, std::string& error) {
  path_ = path;
  partial_ = path + ".partial";
  width_ = frame_width * kPictureScale;
  height_ = width_ * 3 / 4;
  stream_ = std::make_unique<MatroskaStream>(width_, height_, static_cast<int>(pc::SoundCard::kOutputHz));

  int in[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // Variable frame rate: every frame keeps its own time (70 Hz and 60 Hz parts).
  std::vector<std::string> args = {
      "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "matroska", "-i", "pipe:0",
      "-map", "0:v", "-map", "0:a", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
      "-fps_mode", "passthrough", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4", "-y",
      partial_};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // In a process group of its own, so that Ctrl-C at the terminal reaches
  // only us: we then stop ffmpeg and leave no file behind.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(err[1]);
  if (spawned != 0) {
    close(in[1]);
    close(err[0]);
    pid_ = -1;
    error = spawned == ENOENT ? "cannot record: the ffmpeg program is not installed (apt-get install ffmpeg)"
                              : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
    return false;
  }
  input_ = in[1];
  messages_ = std::thread([this, fd = err[0]] {
    char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) said_.append(buffer, static_cast<std::size_t>(n));
    close(fd);
  });
  send(stream_->header());
  return !broken_ || (finish(error), false);
}

void VideoRecorder::send(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (!broken_ && done < bytes.size()) {
    const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      broken_ = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
}

void VideoRecorder::start(pc::Nanos origin, bool silent) {
  origin_ = origin;
  silent_ = silent;
  started_ = true;
}

void VideoRecorder::frame(const pc::Frame& frame) {
  if (input_ < 0 || !started_ || frame.time < origin_) return;
  if (silent_) {
    // Silence up to the frame, so both tracks run side by side.
    static const std::vector<std::int16_t> quiet(2 * 4096, 0);
    const std::int64_t due = pc::ticks_at(frame.time - origin_, pc::SoundCard::kOutputHz);
    while (samples_ < due) write(quiet.data(), static_cast<std::size_t>(std::min<std::int64_t>(due - samples_, 4096)));
  }
  // Frames of another size (the text mode at power-on) are scaled to the video's.
  const Picture p = scaled_picture(frame, width_, height_);
  const std::int64_t micros = (frame.time - origin_ + 500) / 1000;
  send(stream_->block(1, micros, p.pixels.data(), p.pixels.size() * 4));
  ++frames_;
  if (broken_) {
    std::string error;
    finish(error);
    throw std::runtime_error(error);
  }
}

void VideoRecorder::write(const std::int16_t* frames, std::size_t count) {
  if (input_ < 0 || !started_ || broken_) return;
  // Sample n plays at n / 44,100 s after the origin.
  const std::int64_t micros = (samples_ * 1'000'000 + pc::SoundCard::kOutputHz / 2) / pc::SoundCard::kOutputHz;
  send(stream_->block(2, micros, frames, count * 4));
  samples_ += static_cast<std::int64_t>(count);
}

std::string VideoRecorder::ffmpeg_said() {
  std::string text = said_;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto last = text.rfind('\n');
  if (last != std::string::npos) text = text.substr(last + 1);
  return text.empty() ? "no message" : text;
}

bool VideoRecorder::finish(std::string& error) {
  if (pid_ < 0) {
    error = "the recording of '" + path_ + "' was not started";
    return false;
  }
  close(input_);
  input_ = -1;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (messages_.joinable()) messages_.join();
  std::error_code ec;
  if (!broken_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    std::filesystem::rename(partial_, path_, ec);
    if (!ec) return true;
    error = "cannot write '" + path_ + "': " + ec.message();
  } else {
    error = "ffmpeg could not record '" + path_ + "': " + ffmpeg_said();
  }
  std::filesystem::remove(partial_, ec);
  return false;
}

void VideoRecorder::abandon() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  broken_ = true;
  std::string ignored;
  finish(ignored);
}

}  // namespace host
