#include "host/scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// `a` mixed with `b` by weight / 256, per channel.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, int weight) {
  const std::uint32_t w = static_cast<std::uint32_t>(weight), v = 256 - w;
  const std::uint32_t red_blue = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
  const std::uint32_t green = (((a & 0x00FF00) * v + (b & 0x00FF00) * w) >> 8) & 0x00FF00;
  return red_blue | green;
}

// Two rows of `count` pixels mixed by weight / 256, byte by byte, so the
// compiler can do many at once (with AVX2 where the processor has it).
__attribute__((target_clones("avx2", "default"))) void mix_rows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out, int count, int weight) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto w = static_cast<std::uint16_t>(weight), v = static_cast<std::uint16_t>(256 - weight);
  for (int i = 0; i < 4 * count; ++i) o[i] = static_cast<std::uint8_t>((a[i] * v + b[i] * w) >> 8);
}

// Each of `count` pixels `times` times over; a fixed count the compiler can
// turn into whole-register shuffles.
template <int times>
void widen(const std::uint32_t* source, std::uint32_t* out, int count) {
  for (int x = 0; x < count; ++x)
    for (int k = 0; k < times; ++k) out[x * times + k] = source[x];
}

void widen_any(const std::uint32_t* source, std::uint32_t* out, int count, int times) {
  switch (times) {
    case 2: return widen<2>(source, out, count);
    case 3: return widen<3>(source, out, count);
    case 4: return widen<4>(source, out, count);
    default:
      for (int x = 0; x < count; ++x)
        for (int k = 0; k < times; ++k) *out++ = source[x];
  }
}

}  // namespace

std::vector<Scaler::Tap> Scaler::taps(int out, int source, int scale) {
  // Picture pixel o samples the whole-number enlargement (source * scale
  // pixels) at its centre, (o + 1/2) * source * scale / out - 1/2, linearly
  // between the two nearest enlarged pixels; only where those two come from
  // different source pixels does anything mix.
  std::vector<Tap> result(static_cast<std::size_t>(out));
  const std::int64_t enlarged = static_cast<std::int64_t>(source) * scale;
  const std::int64_t den = 2 * static_cast<std::int64_t>(out);
  for (int o = 0; o < out; ++o) {
    const std::int64_t num = std::max<std::int64_t>((2 * o + 1) * enlarged - out, 0);
    const std::int64_t p = num / den;
    const int weight = static_cast<int>(((num - p * den) * 256 + den / 2) / den);
    const int from = static_cast<int>(std::min<std::int64_t>(p / scale, source - 1));
    const int next = static_cast<int>(std::min<std::int64_t>((p + 1) / scale, source - 1));
    result[static_cast<std::size_t>(o)] = next == from ? Tap{from, 0} : weight == 256 ? Tap{next, 0} : Tap{from, weight};
  }
  return result;
}

void Scaler::configure(int width, int height, int frame_width, int frame_height, int scale_x, int scale_y) {
  width_ = width;
  height_ = height;
  frame_width_ = frame_width;
  frame_height_ = frame_height;
  columns_ = taps(width, frame_width, scale_x);
  whole_columns_ = width == frame_width * scale_x ? scale_x : 0;
  rows_ = taps(height, frame_height, scale_y);
  mixed_.assign(static_cast<std::size_t>(frame_width), 0);
  changed_.assign(static_cast<std::size_t>(frame_height), 1);
  drawn_ = false;
}

void Scaler::expand_row(const std::uint32_t* source, std::uint32_t* out) const {
  if (whole_columns_ > 0) {
    widen_any(source, out, frame_width_, whole_columns_);
    return;
  }
  for (int x = 0; x < width_; ++x) {
    const Tap t = columns_[x];
    out[x] = t.weight == 0 ? source[t.from] : mix(source[t.from], source[t.from + 1], t.weight);
  }
}

const std::vector<RowRun>& Scaler::draw(const pc::Frame& frame, const pc::Frame* before, std::uint32_t* target,
                                        int pitch) {
  runs_.clear();
  const std::size_t size = static_cast<std::size_t>(frame_width_) * frame_height_;
  if (frame.width != frame_width_ || frame.height != frame_height_ || frame.pixels.size() != size || width_ <= 0 ||
      height_ <= 0) {
    return runs_;
  }
  const bool all = !drawn_ || before == nullptr || before->pixels.size() != size;
  drawn_ = true;
  const std::size_t row_bytes = static_cast<std::size_t>(frame_width_) * sizeof(std::uint32_t);
  for (int y = 0; y < frame_height_; ++y) {
    const std::size_t offset = static_cast<std::size_t>(y) * frame_width_;
    changed_[y] = all || std::memcmp(frame.pixels.data() + offset, before->pixels.data() + offset, row_bytes) != 0;
  }
  for (int y = 0; y < height_; ++y) {
    const Tap t = rows_[y];
    if (!changed_[t.from] && (t.weight == 0 || !changed_[t.from + 1])) continue;
    std::uint32_t* out = target + static_cast<std::size_t>(y) * pitch;
    const bool after_drawn_row = !runs_.empty() && runs_.back().end == y;
    if (after_drawn_row && t.weight == 0 && rows_[y - 1].from == t.from && rows_[y - 1].weight == 0) {
      // The same source row as the picture row above: a copy of it.
      std::memcpy(out, out - pitch, static_cast<std::size_t>(width_) * sizeof(std::uint32_t));
    } else {
      // Rows mixed at the frame's width, then widened: the same colours as
      // mixing widened rows, for a third of the work at three times across.
      const std::uint32_t* source = frame.pixels.data() + static_cast<std::size_t>(t.from) * frame_width_;
      if (t.weight != 0) {
        mix_rows(source, source + frame_width_, mixed_.data(), frame_width_, t.weight);
        source = mixed_.data();
      }
      expand_row(source, out);
    }
    if (after_drawn_row) {
      runs_.back().end = y + 1;
    } else {
      runs_.push_back({y, y + 1});
    }
  }
  return runs_;
}

}  // namespace host
