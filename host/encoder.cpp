#include "host/encoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include "host/mkv_writer.h"
#include "host/png.h"
#include "host/yuv.h"
#include "player/card/sound_card.h"

namespace host {

namespace {

constexpr int kSoundHz = static_cast<int>(pc::SoundCard::kOutputHz);
// The MP4's video clock: 4 ticks a line of 800 dots at 25.175 MHz, so every
// frame lasts a whole number of ticks (449 lines at 70 Hz: 1,796; 527 lines
// at 60 Hz: 2,108) and players see the real frame rates.
constexpr int kVideoHz = 125'875;
constexpr int kTicksPerFrame70 = 4 * 449;

// H.264 for flat pixel art, chosen by measurement on the whole show: the
// fastest motion search (the moving parts are rotations, zooms and scattered
// dots, where a finer search saved bits only at twice the time), with the
// arithmetic coder and the 8 x 8 transform, which keep the file small. CRF 21
// with qcomp 0.7 holds the quality more even than the default 0.6, so the
// rotating picture, the hardest part, keeps its share of the bits.
constexpr const char* kPreset = "ultrafast";
constexpr const char* kCrf = "21";
constexpr const char* kX264Params = "cabac=1:8x8dct=1:partitions=i8x8,i4x4:qcomp=0.7";
constexpr int kAacBitRate = 192'000;
constexpr int kAacFrame = 1024;

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

const AVCodec* find_encoder(const std::string& name, const char* what, std::string& error) {
  av_log_set_level(AV_LOG_QUIET);  // failures come back as codes and are reported in one line
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (codec == nullptr) error = "cannot record: libavcodec has no " + std::string(what) + " encoder '" + name + "'";
  return codec;
}

bool open_codec(AVCodecContext* context, const AVCodec* codec, AVDictionary** options, std::string& error) {
  const int code = avcodec_open2(context, codec, options);
  if (code >= 0) return true;
  error = std::string("cannot record: the ") + codec->name + " encoder did not start: " + av_text(code);
  return false;
}

// H.264 (4:2:0, BT.601, limited range, as YuvConverter makes it) and AAC in MP4.
class Mp4Encoder : public Encoder {
 public:
  Mp4Encoder(int width, int height, std::string video_codec);
  ~Mp4Encoder() override;
  bool open_codecs(std::string& error) override;
  bool create(const std::string& path, std::string& error) override;
  bool frame(const pc::Frame& frame, pc::Nanos t, std::string& error) override;
  bool sound(const std::int16_t* frames, std::size_t count, std::string& error) override;
  bool finish(pc::Nanos end, std::string& error) override;

 private:
  bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error);
  bool send_sound(std::size_t count, std::string& error);

  int width_;
  int height_;
  std::string video_codec_;
  YuvConverter yuv_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* samples_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool header_written_ = false;
  std::vector<std::int16_t> pending_;  // sound short of a whole AAC frame
  std::int64_t sound_sent_ = 0;        // frames handed to the AAC encoder
};

// FFV1 pictures `width` x `height` (every frame row repeated to fill the
// height, as the 4:3 picture's rows) and PCM sound in Matroska.
class MkvEncoder : public Encoder {
 public:
  MkvEncoder(int width, int height, std::string video_codec);
  ~MkvEncoder() override;
  bool open_codecs(std::string& error) override;
  bool create(const std::string& path, std::string& error) override;
  bool frame(const pc::Frame& frame, pc::Nanos t, std::string& error) override;
  bool sound(const std::int16_t* frames, std::size_t count, std::string& error) override;
  bool finish(pc::Nanos end, std::string& error) override;

 private:
  void flush_sound();
  bool drain(int code, std::string& error);

  int width_;
  int height_;
  std::string video_codec_;
  MatroskaWriter file_;
  AVCodecContext* video_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<std::int16_t> pending_;  // sound not yet written
  std::int64_t sound_written_ = 0;     // frames written
};

}  // namespace

std::unique_ptr<Encoder> make_encoder(const std::string& path, int frame_width, const std::string& video_codec) {
  const int picture_width = frame_width * kPictureScale;
  const int picture_height = picture_width * 3 / 4;
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".mkv") == 0) {
    return std::make_unique<MkvEncoder>(frame_width, picture_height, video_codec.empty() ? "ffv1" : video_codec);
  }
  return std::make_unique<Mp4Encoder>(picture_width, picture_height, video_codec.empty() ? "libx264" : video_codec);
}


// ---- MP4: H.264 and AAC ----

Mp4Encoder::Mp4Encoder(int width, int height, std::string video_codec)
    : width_(width), height_(height), video_codec_(std::move(video_codec)), yuv_(width, height) {}

Mp4Encoder::~Mp4Encoder() {
  if (format_ != nullptr) avio_closep(&format_->pb);
  avformat_free_context(format_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&samples_);
  av_packet_free(&packet_);
}

bool Mp4Encoder::open_codecs(std::string& error) {
  const AVCodec* h264 = find_encoder(video_codec_, "H.264", error);
  const AVCodec* aac = h264 != nullptr ? find_encoder("aac", "AAC", error) : nullptr;
  if (aac == nullptr) return false;
  if (avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr) < 0) {
    error = "cannot record: libavformat cannot write MP4";
    return false;
  }
  const bool global_header = (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  video_ = avcodec_alloc_context3(h264);
  video_->width = width_;
  video_->height = height_;
  video_->pix_fmt = AV_PIX_FMT_YUV420P;
  video_->sample_aspect_ratio = {1, 1};
  video_->time_base = {1, kVideoHz};
  video_->framerate = {kVideoHz, kTicksPerFrame70};
  // What YuvConverter makes: BT.601 matrix, limited range, from sRGB pixels.
  video_->color_range = AVCOL_RANGE_MPEG;
  video_->colorspace = AVCOL_SPC_SMPTE170M;
  video_->color_primaries = AVCOL_PRI_BT709;
  video_->color_trc = AVCOL_TRC_IEC61966_2_1;
  video_->thread_count = 0;  // every core
  if (global_header) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", kPreset, 0);
  av_dict_set(&options, "crf", kCrf, 0);
  av_dict_set(&options, "x264-params", kX264Params, 0);
  const bool video_open = open_codec(video_, h264, &options, error);
  av_dict_free(&options);
  if (!video_open) return false;

  audio_ = avcodec_alloc_context3(aac);
  audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  audio_->sample_rate = kSoundHz;
  av_channel_layout_default(&audio_->ch_layout, 2);
  audio_->bit_rate = kAacBitRate;
  audio_->time_base = {1, kSoundHz};
  if (global_header) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (!open_codec(audio_, aac, nullptr, error)) return false;

  video_stream_ = avformat_new_stream(format_, nullptr);
  audio_stream_ = avformat_new_stream(format_, nullptr);
  avcodec_parameters_from_context(video_stream_->codecpar, video_);
  avcodec_parameters_from_context(audio_stream_->codecpar, audio_);
  video_stream_->time_base = video_->time_base;
  audio_stream_->time_base = audio_->time_base;

  picture_ = av_frame_alloc();
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->width = width_;
  picture_->height = height_;
  samples_ = av_frame_alloc();
  samples_->format = AV_SAMPLE_FMT_FLTP;
  samples_->nb_samples = kAacFrame;
  av_channel_layout_default(&samples_->ch_layout, 2);
  packet_ = av_packet_alloc();
  if (av_frame_get_buffer(picture_, 0) < 0 || av_frame_get_buffer(samples_, 0) < 0) throw std::bad_alloc();
  return true;
}

bool Mp4Encoder::create(const std::string& path, std::string& error) {
  format_->url = av_strdup(path.c_str());  // read again to move the index to the front
  int code = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) {
    error = av_text(code);
    return false;
  }
  // The index at the front, so that a player can start before the whole file is there.
  AVDictionary* muxing = nullptr;
  av_dict_set(&muxing, "movflags", "+faststart+write_colr", 0);
  code = avformat_write_header(format_, &muxing);
  av_dict_free(&muxing);
  if (code < 0) {
    error = av_text(code);
    return false;
  }
  header_written_ = true;
  return true;
}

bool Mp4Encoder::send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
  int code = avcodec_send_frame(codec, frame);
  while (code >= 0) {
    code = avcodec_receive_packet(codec, packet_);
    if (code < 0) break;
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    code = av_interleaved_write_frame(format_, packet_);
  }
  if (code >= 0 || code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
  error = av_text(code);
  return false;
}

bool Mp4Encoder::frame(const pc::Frame& frame, pc::Nanos t, std::string& error) {
  if (av_frame_make_writable(picture_) < 0) throw std::bad_alloc();
  yuv_.convert(frame, {picture_->data[0], picture_->data[1], picture_->data[2], picture_->linesize[0],
                       picture_->linesize[1], picture_->linesize[2]});
  const std::int64_t pts = av_rescale_rnd(t, kVideoHz, pc::kNanosPerSecond, AV_ROUND_NEAR_INF);
  picture_->pts = std::max(pts, picture_->pts + 1);
  return send(video_, video_stream_, picture_, error);
}

bool Mp4Encoder::send_sound(std::size_t count, std::string& error) {
  if (av_frame_make_writable(samples_) < 0) throw std::bad_alloc();
  samples_->nb_samples = static_cast<int>(count);
  auto* left = reinterpret_cast<float*>(samples_->data[0]);
  auto* right = reinterpret_cast<float*>(samples_->data[1]);
  for (std::size_t i = 0; i < count; ++i) {
    left[i] = pending_[2 * i] / 32768.0f;
    right[i] = pending_[2 * i + 1] / 32768.0f;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * count));
  samples_->pts = sound_sent_;
  sound_sent_ += static_cast<std::int64_t>(count);
  return send(audio_, audio_stream_, samples_, error);
}

bool Mp4Encoder::sound(const std::int16_t* frames, std::size_t count, std::string& error) {
  pending_.insert(pending_.end(), frames, frames + 2 * count);
  while (pending_.size() >= 2 * kAacFrame) {
    if (!send_sound(kAacFrame, error)) return false;
  }
  return true;
}

bool Mp4Encoder::finish(pc::Nanos, std::string& error) {
  if (!header_written_) {
    error = "the recording was not started";
    return false;
  }
  // The last, shorter sound frame; then both encoders give what they hold.
  if (!pending_.empty() && !send_sound(pending_.size() / 2, error)) return false;
  if (!send(video_, video_stream_, nullptr, error) || !send(audio_, audio_stream_, nullptr, error)) return false;
  int code = av_write_trailer(format_);
  header_written_ = false;
  if (code >= 0) code = avio_closep(&format_->pb);
  if (code >= 0) return true;
  error = av_text(code);
  return false;
}

// ---- Matroska: FFV1 and PCM ----

MkvEncoder::MkvEncoder(int width, int height, std::string video_codec)
    : width_(width), height_(height), video_codec_(std::move(video_codec)) {}

MkvEncoder::~MkvEncoder() {
  avcodec_free_context(&video_);
  av_frame_free(&picture_);
  av_packet_free(&packet_);
}

bool MkvEncoder::open_codecs(std::string& error) {
  const AVCodec* ffv1 = find_encoder(video_codec_, "FFV1", error);
  if (ffv1 == nullptr) return false;
  video_ = avcodec_alloc_context3(ffv1);
  video_->width = width_;
  video_->height = height_;
  video_->pix_fmt = AV_PIX_FMT_0RGB32;  // the frame's 0x00RRGGBB words as they lie in memory
  video_->time_base = {1, static_cast<int>(pc::kNanosPerSecond)};
  video_->gop_size = 1;  // every frame stands alone
  video_->level = 3;
  video_->thread_count = 0;
  video_->thread_type = FF_THREAD_SLICE;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "slices", "4", 0);
  av_dict_set(&options, "slicecrc", "1", 0);
  const bool video_open = open_codec(video_, ffv1, &options, error);
  av_dict_free(&options);
  if (!video_open) return false;

  picture_ = av_frame_alloc();
  picture_->format = video_->pix_fmt;
  picture_->width = width_;
  picture_->height = height_;
  packet_ = av_packet_alloc();
  if (av_frame_get_buffer(picture_, 0) < 0) throw std::bad_alloc();
  return true;
}

bool MkvEncoder::create(const std::string& path, std::string& error) {
  MatroskaWriter::Video video;
  video.codec = "V_FFV1";
  video.codec_private.assign(video_->extradata, video_->extradata + video_->extradata_size);
  video.width = width_;
  video.height = height_;
  video.display_width = height_ * 4 / 3;
  video.display_height = height_;
  return file_.open(path, video, kSoundHz, error);
}

bool MkvEncoder::frame(const pc::Frame& frame, pc::Nanos t, std::string& error) {
  if (av_frame_make_writable(picture_) < 0) throw std::bad_alloc();
  // Each picture row is the frame row at its height (5 rows a row for 252
  // rows, 6 for 210); columns likewise, one to one for frames of the width.
  for (int y = 0; y < height_; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(picture_->data[0] + static_cast<std::ptrdiff_t>(y) * picture_->linesize[0]);
    if (frame.width <= 0 || frame.height <= 0) {
      std::fill(out, out + width_, 0u);
      continue;
    }
    const std::uint32_t* in =
        frame.pixels.data() + static_cast<std::size_t>(static_cast<std::int64_t>(y) * frame.height / height_) * frame.width;
    if (frame.width == width_) {
      std::copy(in, in + width_, out);
    } else {
      for (int x = 0; x < width_; ++x) out[x] = in[static_cast<std::int64_t>(x) * frame.width / width_];
    }
  }
  picture_->pts = t;
  flush_sound();
  if (!drain(avcodec_send_frame(video_, picture_), error)) return false;
  if (file_.failure() == 0) return true;
  error = std::strerror(file_.failure());
  return false;
}

// Writes the packets the encoder has ready after a call that returned `code`.
bool MkvEncoder::drain(int code, std::string& error) {
  while (code >= 0 && (code = avcodec_receive_packet(video_, packet_)) >= 0) {
    file_.video(packet_->pts, packet_->data, static_cast<std::size_t>(packet_->size), (packet_->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet_);
  }
  if (code >= 0 || code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
  error = av_text(code);
  return false;
}

void MkvEncoder::flush_sound() {
  if (pending_.empty()) return;
  const std::size_t count = pending_.size() / 2;
  file_.sound(av_rescale_rnd(sound_written_, pc::kNanosPerSecond, kSoundHz, AV_ROUND_NEAR_INF), pending_.data(), count);
  sound_written_ += static_cast<std::int64_t>(count);
  pending_.clear();
}

bool MkvEncoder::sound(const std::int16_t* frames, std::size_t count, std::string&) {
  pending_.insert(pending_.end(), frames, frames + 2 * count);
  if (pending_.size() >= 2 * 4096) flush_sound();
  return true;
}

bool MkvEncoder::finish(pc::Nanos end, std::string& error) {
  flush_sound();
  if (!drain(avcodec_send_frame(video_, nullptr), error)) {
    file_.close();
    return false;
  }
  return file_.finish(end, error);
}

}  // namespace host

// The module's entry (kEncoderEntry), the one symbol it shows.
extern "C" __attribute__((visibility("default"))) host::Encoder* tessera_make_encoder(const char* path, int frame_width) {
  return host::make_encoder(path, frame_width).release();
}
