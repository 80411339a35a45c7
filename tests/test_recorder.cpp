// Recordings as a player reads them back (the distribution's libavformat
// and libavcodec): the archival Matroska file gives back every frame row and
// sound sample with its exact time, the MP4 carries its clock, tags and the
// picture as converted, and a recording that fails leaves no file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/recorder.h"
#include "host/yuv.h"

namespace {

namespace fs = std::filesystem;

// Each test file is prefixed and placed in the system temp directory, so tests running side by
// side use distinct names.
std::string temp_path(const std::string& name) {
  return (fs::temp_directory_path() / ("tessera_test_" + name)).string();
}

// A frame whose pixels differ from their neighbours in every channel.
pc::Frame patterned_frame(int width, int height, pc::Nanos time, std::uint32_t seed) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.time = time;
  // The unsigned product wraps modulo 2^32 and the shift by 8 keeps 24 bits, so each pixel is an
  // RGB value unlike the pixel beside it in every channel; the seed shifts the whole pattern, so
  // frames made with different seeds differ.
  for (int i = 0; i < width * height; ++i) f.pixels.push_back(((i + seed) * 2654435761u) >> 8);
  return f;
}

pc::Frame flat_frame(int width, int height, pc::Nanos time, std::uint32_t rgb) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.time = time;
  // The width is widened to size_t before the multiply, so the pixel count is computed in size_t
  // rather than int.
  f.pixels.assign(static_cast<std::size_t>(width) * height, rgb);
  return f;
}

// What a player gets from a file: each video frame's planes and time, and
// the sound's bytes as stored.
struct Played {
  AVCodecParameters video{};
  AVRational time_base{};
  AVRational aspect{};  // of a stored pixel
  // These are taken from each decoded frame's best_effort_timestamp, in the order the decoder
  // gives the frames back.
  std::vector<std::int64_t> times;  // in time_base units
  // Each plane is copied without the decoder's row padding, so row y of a plane starts at y times
  // its packed row length.
  std::vector<std::vector<std::vector<std::uint8_t>>> planes;  // frame, plane, bytes (rows packed)
  // Sound packets are kept as their stored bytes and are never decoded.
  std::vector<std::uint8_t> sound;
};

Played play(const std::string& path) {
  Played out;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot open " + path);
  avformat_find_stream_info(input, nullptr);
  const int v = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // When the file has no sound track this is negative, and no packet's stream index matches it, so
  // `sound` stays empty.
  const int a = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  out.video = *input->streams[v]->codecpar;
  // The struct copy is shallow, so its extradata would point into memory that closing the input
  // frees.
  out.video.extradata = nullptr;
  out.time_base = input->streams[v]->time_base;
  out.aspect = input->streams[v]->sample_aspect_ratio;
  AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(input->streams[v]->codecpar->codec_id));
  avcodec_parameters_to_context(decoder, input->streams[v]->codecpar);
  avcodec_open2(decoder, nullptr, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Drains every frame the decoder has ready. It runs after each video packet and once more after
  // the flush, so no frame is left behind.
  const auto take = [&] {
    while (avcodec_receive_frame(decoder, frame) >= 0) {
      out.times.push_back(frame->best_effort_timestamp);
      std::vector<std::vector<std::uint8_t>> planes;
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
      // Stops at the first absent plane, so a packed format gives one entry and a planar YUV
      // format gives three.
      for (int p = 0; p < 3 && frame->data[p] != nullptr; ++p) {
        // Chroma planes have fewer rows. With 4:2:0 and 1260 rows, log2_chroma_h is 1, so a chroma
        // plane has 630 rows.
        const int shift_y = p == 0 ? 0 : d->log2_chroma_h;
        // This is the plane's packed row length in bytes for the frame's width; linesize may be
        // larger because of padding, and only these bytes are copied.
        const int bytes = av_image_get_linesize(static_cast<AVPixelFormat>(frame->format), frame->width, p);
        std::vector<std::uint8_t> plane;
        for (int y = 0; y < (frame->height >> shift_y); ++y) {
          plane.insert(plane.end(), frame->data[p] + y * frame->linesize[p], frame->data[p] + y * frame->linesize[p] + bytes);
        }
        planes.push_back(std::move(plane));
      }
      out.planes.push_back(std::move(planes));
    }
  };
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == v) {
      avcodec_send_packet(decoder, packet);
      take();
    } else if (packet->stream_index == a) {
      out.sound.insert(out.sound.end(), packet->data, packet->data + packet->size);
    }
    av_packet_unref(packet);
  }
  // A null packet flushes the decoder, so frames it still holds come out in the final take().
  avcodec_send_packet(decoder, nullptr);
  take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&input);
  return out;
}

// Recorded times are measured from this origin: the archive test expects each stored time to be
// the frame's time minus it.
constexpr pc::Nanos kOrigin = 1'000'000'007;
// The arithmetic is 527 × 800 = 421,600 dots, and 421,600 / 25.175 MHz gives about 16,746,772 ns.
constexpr pc::Nanos kFrame60 = 16'746'772;  // 527 lines of 800 dots at 25.175 MHz
// The arithmetic is 449 × 800 = 359,200 dots, and 359,200 / 25.175 MHz gives about 14,268,123 ns.
constexpr pc::Nanos kFrame70 = 14'268'123;  // 449 lines

}  // namespace

TEST(Recorder, ArchiveGivesBackEveryFrameRowAndSoundSampleWithItsTime) {
  const std::string path = temp_path("archive.mkv");
  host::VideoRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.open(path, 336, error)) << error;
  recorder.start(kOrigin, false);
  std::vector<pc::Frame> frames;
  recorder.frame(patterned_frame(336, 252, kOrigin - 5, 99));  // before the start: not recorded
  for (int i = 0; i < 3; ++i) frames.push_back(patterned_frame(336, 252, kOrigin + 3 + i * kFrame60, i));
  // The second mode starts 1,001 ns after the last 60 Hz frame and has 210 rows instead of 252.
  for (int i = 0; i < 3; ++i) frames.push_back(patterned_frame(336, 210, frames[2].time + 1'001 + i * kFrame70, 10 + i));
  std::vector<std::int16_t> sound;
  // 14,000 samples form 7,000 pairs; `write` counts pairs. The product wraps when cast to int16,
  // so the values vary.
  for (int i = 0; i < 2 * 7000; ++i) sound.push_back(static_cast<std::int16_t>(i * 7919));
  std::size_t written = 0;
  for (const pc::Frame& f : frames) {
    recorder.frame(f);
    // Pieces are 1,234 pairs long. Five pieces cover 6,170 pairs and the sixth gets the remaining
    // 830, so the write after the loop adds nothing.
    const std::size_t count = std::min<std::size_t>(1234, sound.size() / 2 - written);  // sound in uneven pieces
    recorder.write(sound.data() + 2 * written, count);
    written += count;
  }
  recorder.write(sound.data() + 2 * written, sound.size() / 2 - written);
  ASSERT_TRUE(recorder.finish(error)) << error;
  // A successful finish leaves only the final name, with no .partial file.
  EXPECT_FALSE(fs::exists(path + ".partial"));

  const Played played = play(path);
  EXPECT_EQ(played.video.codec_id, AV_CODEC_ID_FFV1);
  EXPECT_EQ(played.video.width, 336);
  // Both heights fill 1,260 rows: 252 rows × 5 and 210 rows × 6.
  EXPECT_EQ(played.video.height, 1260);
  // 336 stored columns shown at 4:3 of 1,260 rows is 1,680 columns, and 1,680 / 336 = 5.
  EXPECT_EQ(av_cmp_q(played.aspect, AVRational{5, 1}), 0) << "shown 4:3";
  ASSERT_EQ(played.times.size(), frames.size());
  EXPECT_EQ(av_cmp_q(played.time_base, AVRational{1, 1'000'000'000}), 0);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    const pc::Frame& f = frames[n];
    EXPECT_EQ(played.times[n], f.time - kOrigin) << "frame " << n;
    const int repeat = 1260 / f.height;
    const std::vector<std::uint8_t>& picture = played.planes[n][0];
    int wrong_rows = 0;
    for (int y = 0; y < 1260; ++y) {
      // Pixels are stored as 4 bytes each, and play() packs rows, so row y starts at y × 336 × 4.
      const auto* row = reinterpret_cast<const std::uint32_t*>(picture.data() + static_cast<std::size_t>(y) * 336 * 4);
      for (int x = 0; x < 336; ++x) {
        // Only the low 24 bits are compared, so the fourth byte is ignored.
        if ((row[x] & 0xFFFFFF) != f.at(x, y / repeat)) {
          ++wrong_rows;
          break;
        }
      }
    }
    EXPECT_EQ(wrong_rows, 0) << "frame " << n << ", rows repeated " << repeat << " times";
  }
  // The stored sound must equal the written int16 buffer byte for byte, in the machine's byte
  // order.
  EXPECT_EQ(played.sound, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(sound.data()),
                                                    reinterpret_cast<const std::uint8_t*>(sound.data() + sound.size())));
  fs::remove(path);
}

TEST(Recorder, Mp4KeepsTheFrameClockTheColourTagsAndThePictureAsConverted) {
  const std::string path = temp_path("shared.mp4");
  host::VideoRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.open(path, 336, error)) << error;
  // Unlike the archive test, no sound is written here.
  recorder.start(kOrigin, true);
  constexpr std::uint32_t kColour = 0xC08040;
  for (int i = 0; i < 4; ++i) recorder.frame(flat_frame(336, 210, kOrigin + i * kFrame70, kColour));
  ASSERT_TRUE(recorder.finish(error)) << error;
  EXPECT_FALSE(fs::exists(path + ".partial"));

  const Played played = play(path);
  EXPECT_EQ(played.video.codec_id, AV_CODEC_ID_H264);
  // The picture is converted to 1,680 × 1,260, which is the 4:3 shape with square pixels.
  EXPECT_EQ(played.video.width, 1680);
  EXPECT_EQ(played.video.height, 1260);
  EXPECT_EQ(played.video.color_space, AVCOL_SPC_SMPTE170M);
  EXPECT_EQ(played.video.color_range, AVCOL_RANGE_MPEG);
  EXPECT_EQ(played.video.color_primaries, AVCOL_PRI_BT709);
  EXPECT_EQ(played.video.color_trc, AVCOL_TRC_IEC61966_2_1);
  // A 70 Hz frame is a whole number of ticks: 4 per line of 449 lines.
  EXPECT_EQ(av_cmp_q(played.time_base, AVRational{1, 125'875}), 0);
  ASSERT_EQ(played.times.size(), 4u);
  // Each line is 4 ticks at 1/125,875 s, and a frame is 449 lines, so consecutive frames are 449 ×
  // 4 = 1,796 ticks apart.
  for (std::size_t n = 1; n < played.times.size(); ++n) EXPECT_EQ(played.times[n] - played.times[n - 1], 1796);
  const host::Yuv expected = host::yuv_of(kColour);
  const auto& planes = played.planes[0];
  // This is the luma sample at the centre: row 630, column 840.
  EXPECT_NEAR(planes[0][1260 / 2 * 1680 + 840], expected.y, 1);
  // The chroma planes are 840 × 630, so their centre is row 315, column 420. Chroma values are
  // kept at 64 times the 8-bit scale, and adding 32 before dividing rounds to the nearest value.
  EXPECT_NEAR(planes[1][630 / 2 * 840 + 420], (expected.cb + 32) / 64, 1);
  EXPECT_NEAR(planes[2][630 / 2 * 840 + 420], (expected.cr + 32) / 64, 1);
  fs::remove(path);
}

TEST(YuvConverter, StandardColoursTakeTheirBt601Values) {
  struct Case {
    std::uint32_t rgb;
    int y, cb, cr;
  };
  // White and black land on 235 and 16 and grey chroma on 128, so values use the limited range.
  for (const Case& c : {Case{0xFFFFFF, 235, 128, 128}, Case{0x000000, 16, 128, 128}, Case{0xFF0000, 81, 90, 240},
                        Case{0x00FF00, 145, 54, 34}, Case{0x0000FF, 41, 240, 110}}) {
    const host::Yuv v = host::yuv_of(c.rgb);
    EXPECT_EQ(v.y, c.y) << std::hex << c.rgb;
    EXPECT_EQ((v.cb + 32) / 64, c.cb) << std::hex << c.rgb;
    EXPECT_EQ((v.cr + 32) / 64, c.cr) << std::hex << c.rgb;
  }
}

TEST(YuvConverter, EachFramePixelIsABlockAndChromaIsTheMeanOfItsFourPixels) {
  // A 4 x 4 frame in a 20 x 20 picture: blocks of 5 x 5, so the chroma
  // sample of picture pixels 4 and 5 (across and down) spans four frame pixels.
  pc::Frame f = patterned_frame(4, 4, 0, 3);
  host::YuvConverter converter(20, 20);
  std::vector<std::uint8_t> y(20 * 20), cb(10 * 10), cr(10 * 10);
  // The strides are 20 for luma and 10 for each chroma plane, matching the vector sizes.
  converter.convert(f, {y.data(), cb.data(), cr.data(), 20, 10, 10});
  for (int py = 0; py < 20; ++py) {
    for (int px = 0; px < 20; ++px) ASSERT_EQ(y[py * 20 + px], host::yuv_of(f.at(px / 5, py / 5)).y) << px << "," << py;
  }
  const auto mean = [&](int x0, int y0, std::uint16_t host::Yuv::*channel) {
    int sum = 0;
    const std::array<std::pair<int, int>, 4> pixels = {{{x0, y0}, {x0 + 1, y0}, {x0, y0 + 1}, {x0 + 1, y0 + 1}}};
    for (const auto& [x, y2] : pixels) sum += host::yuv_of(f.at(x, y2)).*channel;
    // The sum holds four values at 64× scale, so dividing by 256 averages and rescales at once,
    // and adding 128 rounds.
    return (sum + 128) / 256;
  };
  // Chroma sample 2 covers picture pixels 4 and 5; 4 / 5 = 0 and 5 / 5 = 1, so it straddles frame
  // pixels 0 and 1.
  EXPECT_EQ(cb[2 * 10 + 2], mean(0, 0, &host::Yuv::cb));  // picture pixels 4, 5: frame pixels 0 and 1 both ways
  EXPECT_EQ(cr[2 * 10 + 2], mean(0, 0, &host::Yuv::cr));
  // Chroma sample 0 covers picture pixels 0 and 1, both inside frame block 0.
  EXPECT_EQ(cb[0], (host::yuv_of(f.at(0, 0)).cb + 32) / 64);  // inside a block: its own colour
  // Chroma sample 7 covers picture pixels 14 and 15, which are frame pixels 14 / 5 = 2 and 15 / 5
  // = 3.
  EXPECT_EQ(cr[7 * 10 + 7], mean(2, 2, &host::Yuv::cr));     // picture pixels 14, 15: frame pixels 2 and 3
}

TEST(Recorder, RefusesWithOneLineAndLeavesNoFile) {
  struct Case {
    const char* name;
    std::string path;
    std::string codec;
    std::string said;
  };
  // This folder is never created, so writing anything inside it must fail.
  const std::string missing_folder = temp_path("no_such_folder") + "/x";
  for (const Case& c : {Case{"no H.264 encoder", temp_path("none.mp4"), "no-such-encoder", "no-such-encoder"},
                        Case{"no FFV1 encoder", temp_path("none.mkv"), "no-such-encoder", "no-such-encoder"},
                        Case{"MP4 in a missing folder", missing_folder + ".mp4", "", "cannot write '" + missing_folder + ".mp4'"},
                        Case{"MKV in a missing folder", missing_folder + ".mkv", "", "cannot write '" + missing_folder + ".mkv'"}}) {
    host::VideoRecorder recorder;
    std::string error;
    // The cases with an empty codec name expect the failure to come from creating the file, so the
    // message names the path.
    EXPECT_FALSE(recorder.open(c.path, host::make_encoder(c.path, 336, c.codec), error)) << c.name;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
    // The error must be a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(c.path)) << c.name;
    EXPECT_FALSE(fs::exists(c.path + ".partial")) << c.name;
  }
}

namespace {

// An encoder that writes its file and then fails at a chosen frame.
class FailingEncoder : public host::Encoder {
 public:
  explicit FailingEncoder(int fail_at) : fail_at_(fail_at) {}
  bool open_codecs(std::string&) override { return true; }
  bool create(const std::string& path, std::string&) override {
    // The path it gets is the .partial file, which is why that file exists after two frames.
    std::ofstream(path) << "header";
    return true;
  }
  bool frame(const pc::Frame&, pc::Nanos, std::string& error) override {
    // With fail_at 3, frames 1 and 2 succeed and frame 3 reports the error.
    if (++frames_ < fail_at_) return true;
    error = "No space left on device";
    return false;
  }
  bool sound(const std::int16_t*, std::size_t, std::string&) override { return true; }
  bool finish(pc::Nanos, std::string&) override { return true; }

 private:
  int fail_at_;
  int frames_ = 0;
};

}  // namespace

TEST(Recorder, AFailureMidwayStopsTheRunAndRemovesThePartialFile) {
  const std::string path = temp_path("failing.mp4");
  host::VideoRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.open(path, std::make_unique<FailingEncoder>(3), error));
  recorder.start(0, false);
  recorder.frame(flat_frame(336, 210, 0, 0));
  recorder.frame(flat_frame(336, 210, kFrame70, 0));
  EXPECT_TRUE(fs::exists(path + ".partial"));
  try {
    recorder.frame(flat_frame(336, 210, 2 * kFrame70, 0));
    FAIL() << "the failure did not stop the run";
  } catch (const std::runtime_error& e) {
    // The message joins the final path, not the .partial one, with the encoder's own error text.
    EXPECT_EQ(std::string(e.what()), "cannot write '" + path + "': No space left on device");
  }
  EXPECT_FALSE(fs::exists(path + ".partial"));
  EXPECT_FALSE(fs::exists(path));
}

TEST(Recorder, AFullDiskStopsEitherFormWithTheReason) {
  // Files may grow to 256 KB here: a write past that fails as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  small.rlim_cur = 256 * 1024;
  // Only the soft limit is lowered; the saved limits are restored after both formats.
  setrlimit(RLIMIT_FSIZE, &small);
  for (const char* name : {"full.mp4", "full.mkv"}) {
    const std::string path = temp_path(name);
    host::VideoRecorder recorder;
    std::string error, said;
    ASSERT_TRUE(recorder.open(path, 336, error)) << error;
    recorder.start(0, true);  // silence beside the frames, so both tracks go to the file as they come
    try {
      // The test expects these frames to pass 256 KB before finish; if nothing throws, `said`
      // stays empty and the check below fails.
      for (int i = 0; i < 100; ++i) recorder.frame(patterned_frame(336, 210, i * kFrame70, i));
      recorder.finish(error);
    } catch (const std::runtime_error& e) {
      said = e.what();
    }
    EXPECT_EQ(said, "cannot write '" + path + "': File too large") << name << " (finish: " << error << ")";
    EXPECT_FALSE(fs::exists(path + ".partial")) << name;
    EXPECT_FALSE(fs::exists(path)) << name;
  }
  setrlimit(RLIMIT_FSIZE, &before);
}

TEST(Recorder, AnInterruptedRecordingLeavesNothingBehind) {
  const std::string path = temp_path("interrupted.mkv");
  {
    host::VideoRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.open(path, 336, error)) << error;
    recorder.start(0, false);
    recorder.frame(flat_frame(336, 210, 0, 0x123456));
    EXPECT_TRUE(fs::exists(path + ".partial"));
  }  // Ctrl-C unwinds the run: the recorder goes without finishing
  // The destructor of a recorder that was never finished removed the .partial file and created no
  // final file.
  EXPECT_FALSE(fs::exists(path + ".partial"));
  EXPECT_FALSE(fs::exists(path));
}
