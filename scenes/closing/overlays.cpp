#include "scenes/closing/overlays.h"

#include <cstring>

namespace {

constexpr std::uint16_t kEmblemCentre = 0x1400;  // 20.0 in 8.8
constexpr std::uint16_t kEmblemExtent = 0x2800;  // 40.0 in 8.8
constexpr int kHalfEmblem = 20;

constexpr std::uint32_t kBoxLeft = 222;
constexpr std::uint32_t kBoxWidth = 78;          // 222..299
constexpr std::uint32_t kBoxTop = 150;           // where the top edge comes to rest
constexpr std::uint32_t kEmblemTop = 156;        // emblem rows once it has risen
constexpr std::uint32_t kEmblemLeft = 240;
constexpr std::uint8_t kBoxEdge = 0x3C;

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kGlyphBytes = 128;
constexpr std::uint32_t kCaptionStart = 320 * 161 + 43;

}  // namespace

void fill_emblem_row_offsets(ClosingState& s) {
  for (int i = 0; i < kEmblemSize; ++i) s.EmblemRowOffsets[i] = static_cast<std::uint16_t>(kEmblemSize * i);
}

void rotate_emblem(ClosingState& s, HalfSineView half_sine, const std::uint8_t* emblem, std::uint8_t* frame) {
  s.emblem_angle = (s.emblem_angle + 1) & 255;
  // Along a row u moves by `along` and v by -`across`; from row to row u
  // moves by `across` and v by `along`.
  const int along = half_sine[s.emblem_angle];
  const int across = half_sine[(s.emblem_angle + 64) & 255];
  for (int y = 0; y < kEmblemSize; ++y) {
    // 8.8 emblem coordinates in 16 bits, wrapping: whatever lies outside
    // the emblem, negative or past it, compares above its extent.
    const int dy = y - kHalfEmblem;
    auto u = static_cast<std::uint16_t>(kEmblemCentre + dy * across - kHalfEmblem * along);
    auto v = static_cast<std::uint16_t>(kEmblemCentre + dy * along + kHalfEmblem * across);
    std::uint8_t* out = frame + y * kEmblemFramePitch;
    *out++ = kEmblemBackground;
    for (int x = 0; x < kEmblemSize; ++x) {
      *out++ = u < kEmblemExtent && v < kEmblemExtent ? emblem[s.EmblemRowOffsets[v >> 8] + (u >> 8)]
                                                      : kEmblemBackground;
      u = static_cast<std::uint16_t>(u + along);
      v = static_cast<std::uint16_t>(v - across);
    }
    *out = kEmblemBackground;
  }
}

void rotate_emblem_frames(ClosingState& s, HalfSineView half_sine, const std::uint8_t* emblem) {
  fill_emblem_row_offsets(s);
  for (std::uint8_t* frame : s.EmblemFrames) rotate_emblem(s, half_sine, emblem, frame);
}

void draw_emblem_box(ClosingState& s, ScreenWriter& screen) {
  std::uint8_t row[kBoxWidth];
  std::memset(row, kBoxEdge, kBoxWidth);
  const auto top = static_cast<std::uint32_t>(static_cast<std::int32_t>(kBoxTop) + s.box_rise);
  screen.write(top * kScreenPitch + kBoxLeft, row, kBoxWidth);
  const int risen = kEmblemSize - s.emblem_rise;
  const std::uint8_t* frame = s.EmblemFrames[s.emblem_frame & 255];
  const auto first = static_cast<std::uint32_t>(static_cast<std::int32_t>(kEmblemTop) + s.emblem_rise);
  for (int r = 0; r < risen; ++r)
    screen.write((first + r) * kScreenPitch + kEmblemLeft, frame + r * kEmblemFramePitch, kEmblemFramePitch);
  // The row below the edge: the box's sides and its inside.
  std::memset(row + 1, kEmblemBackground, kBoxWidth - 2);
  screen.write((top + 1) * kScreenPitch + kBoxLeft, row, kBoxWidth);
  s.emblem_frame = (s.emblem_frame + 1) & 255;
  if (s.box_rise > 0) --s.box_rise;
  if (s.box_rise <= 10 && s.emblem_rise > 0) --s.emblem_rise;
}

void draw_glyph(const std::uint8_t* glyph_bank, std::uint8_t code, std::uint32_t offset, ScreenWriter& screen) {
  // The bank keeps a glyph column by column; the screen wants rows.
  const std::uint8_t* glyph = glyph_bank + kGlyphBytes * code;
  for (int y = 0; y < kGlyphHeight; ++y) {
    std::uint8_t row[kGlyphWidth];
    for (int x = 0; x < kGlyphWidth; ++x) row[x] = glyph[kGlyphHeight * x + y];
    screen.write(offset + y * kScreenPitch, row, kGlyphWidth);
  }
}

void draw_caption_step(ClosingState& s, const std::uint8_t* glyph_bank, const char* caption, ScreenWriter& screen) {
  if (s.caption_count < kCaptionLength)
    draw_glyph(glyph_bank, static_cast<std::uint8_t>(caption[s.caption_count]),
               kCaptionStart + kGlyphWidth * s.caption_count, screen);
  ++s.caption_count;
}
