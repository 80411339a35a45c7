/*
 * Converts frames into limited-range BT.601 Y'CbCr 4:2:0 planes of a fixed picture size, scaling
 * by nearest neighbour. Each distinct RGB colour is converted once through a small hash cache, and
 * each source row once into a Row of per-column luma and summed chroma pairs. convert() then
 * combines two such rows for each chroma line. Chroma is carried at 64 times its value so that
 * four samples are averaged with a single rounding.
 */
#include "host/yuv.h"

#include <cmath>
#include <cstring>

namespace host {

namespace {
constexpr double kKr = 0.299;  // BT.601 luma weights
constexpr double kKb = 0.114;
constexpr int kCacheBits = 12;
}  // namespace

Yuv yuv_of(std::uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const double luma = kKr * r + (1 - kKr - kKb) * g + kKb * b;  // 0..255
  Yuv c;
  // Luma 0..255 maps to 16..235: black gives 16, white 16 + 219 = 235.
  c.y = static_cast<std::uint8_t>(std::lround(16 + luma * 219 / 255));
  // For pure blue, luma is 29.07, (255 - 29.07) / 1.772 = 127.5, times 224/255 is 112, so Cb is
  // 240, stored as 15360.
  c.cb = static_cast<std::uint16_t>(std::lround(64 * (128 + (b - luma) / (2 * (1 - kKb)) * 224 / 255)));
  c.cr = static_cast<std::uint16_t>(std::lround(64 * (128 + (r - luma) / (2 * (1 - kKr)) * 224 / 255)));
  return c;
}

YuvConverter::YuvConverter(int width, int height)
    : width_(width), height_(height), columns_(static_cast<std::size_t>(width)), cache_(std::size_t{1} << kCacheBits) {
  // Only the two row buffers are sized here; columns_ and pixels_ are filled by convert() on the
  // first frame of each width.
  for (Row& r : rows_) {
    r.luma.resize(static_cast<std::size_t>(width));
    r.cb_pairs.resize(static_cast<std::size_t>(width / 2));
    r.cr_pairs.resize(static_cast<std::size_t>(width / 2));
  }
}

const Yuv& YuvConverter::colour(std::uint32_t rgb) {
  // The top kCacheBits bits of the product pick one of 4096 slots; a colliding colour overwrites
  // the slot and is recomputed when it comes back.
  Cached& c = cache_[(rgb * 0x9E3779B1u) >> (32 - kCacheBits)];
  if (c.rgb != rgb) {
    c.rgb = rgb;
    c.yuv = yuv_of(rgb);
  }
  return c.yuv;
}

const YuvConverter::Row& YuvConverter::row(const pc::Frame& frame, int source) {
  for (const Row& r : rows_) {
    if (r.source == source) return r;
  }
  // Rows come in order: the one with the lower source row is done with.
  Row& r = rows_[0].source < rows_[1].source ? rows_[0] : rows_[1];
  r.source = source;
  // Each frame pixel once, then spread over its picture columns.
  const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(source) * frame.width;
  for (int x = 0; x < frame.width; ++x) pixels_[static_cast<std::size_t>(x)] = colour(src[x]);
  // Steps two picture columns at a time, so width_ must be even; the vertical pair of sums is
  // added in convert().
  for (int x = 0; x < width_; x += 2) {
    const Yuv& a = pixels_[static_cast<std::size_t>(columns_[x])];
    const Yuv& b = pixels_[static_cast<std::size_t>(columns_[x + 1])];
    r.luma[x] = a.y;
    r.luma[x + 1] = b.y;
    r.cb_pairs[x / 2] = a.cb + b.cb;
    r.cr_pairs[x / 2] = a.cr + b.cr;
  }
  return r;
}

void YuvConverter::convert(const pc::Frame& frame, const YuvPlanes& out) {
  if (frame.width <= 0 || frame.height <= 0) {
    // Nothing to show: black, as the PNG of such a frame.
    for (int y = 0; y < height_; ++y) std::memset(out.y + static_cast<std::ptrdiff_t>(y) * out.y_stride, 16, width_);
    for (int y = 0; y < height_ / 2; ++y) {
      std::memset(out.cb + static_cast<std::ptrdiff_t>(y) * out.cb_stride, 128, width_ / 2);
      std::memset(out.cr + static_cast<std::ptrdiff_t>(y) * out.cr_stride, 128, width_ / 2);
    }
    return;
  }
  if (columns_for_ != frame.width) {
    // Flooring map: a 320-wide frame in a 640-wide picture sends x to x/2, so columns 0 and 1 both
    // read source column 0.
    for (int x = 0; x < width_; ++x) columns_[x] = static_cast<int>(static_cast<std::int64_t>(x) * frame.width / width_);
    pixels_.resize(static_cast<std::size_t>(frame.width));
    columns_for_ = frame.width;
  }
  for (Row& r : rows_) r.source = -1;  // a new frame: rows of the last one are stale
  int last_top = -1, last_bottom = -1;
  for (int j = 0; j < height_ / 2; ++j) {
    // For 200 rows into 480 lines, j = 0 gives rows 0 and 0, and j = 1 gives 0 and 1 (600 / 480 =
    // 1).
    const int top = static_cast<int>(static_cast<std::int64_t>(2 * j) * frame.height / height_);
    const int bottom = static_cast<int>(static_cast<std::int64_t>(2 * j + 1) * frame.height / height_);
    const Row& a = row(frame, top);
    const Row& b = row(frame, bottom);
    std::memcpy(out.y + static_cast<std::ptrdiff_t>(2 * j) * out.y_stride, a.luma.data(), a.luma.size());
    std::memcpy(out.y + static_cast<std::ptrdiff_t>(2 * j + 1) * out.y_stride, b.luma.data(), b.luma.size());
    std::uint8_t* cb = out.cb + static_cast<std::ptrdiff_t>(j) * out.cb_stride;
    std::uint8_t* cr = out.cr + static_cast<std::ptrdiff_t>(j) * out.cr_stride;
    if (top == last_top && bottom == last_bottom) {
      // Inside a block row: the chroma row above again.
      std::memcpy(cb, cb - out.cb_stride, static_cast<std::size_t>(width_ / 2));
      std::memcpy(cr, cr - out.cr_stride, static_cast<std::size_t>(width_ / 2));
      continue;
    }
    last_top = top;
    last_bottom = bottom;
    // Four pixels' chroma, each times 64: the mean, rounded.
    for (int i = 0; i < width_ / 2; ++i) {
      // Two pair sums hold four samples times 64, which is 256 times their mean; adding 128 before
      // the shift by 8 rounds to nearest. Four Cb of 240 give 61440, and (61440 + 128) >> 8 = 240.
      cb[i] = static_cast<std::uint8_t>((a.cb_pairs[i] + b.cb_pairs[i] + 128) >> 8);
      cr[i] = static_cast<std::uint8_t>((a.cr_pairs[i] + b.cr_pairs[i] + 128) >> 8);
    }
  }
}

}  // namespace host
