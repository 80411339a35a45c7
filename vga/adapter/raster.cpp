#include "vga/adapter/raster.h"

#include <array>
#include <cstring>

namespace pc {

namespace {

// Bit 7 - k of a byte moved to bit 0 of byte k: one plane's contribution to
// eight pixels.
constexpr std::array<std::uint64_t, 256> make_spread() {
  std::array<std::uint64_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 8; ++k)
      if (v & (0x80 >> k)) t[v] |= std::uint64_t{1} << (8 * k);
  return t;
}
constexpr std::array<std::uint64_t, 256> kSpread = make_spread();

}  // namespace

void render_row_256(const VideoMemory& memory, std::uint32_t counter, int shift, int chars,
                    const std::uint32_t* lut, std::uint32_t* out) {
  for (int c = 0; c < chars; ++c) {
    const std::uint8_t* q = memory.quad((counter + c) << shift);
    out[0] = lut[q[0]];
    out[1] = lut[q[1]];
    out[2] = lut[q[2]];
    out[3] = lut[q[3]];
    out += 4;
  }
}

void make_pixel_pairs(const std::uint32_t* lut16, PixelPairs& pairs) {
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t two[2] = {lut16[i & 0x0F], lut16[i >> 4]};
    std::memcpy(&pairs[i], two, sizeof two);
  }
}

void render_row_16(const VideoMemory& memory, std::uint32_t counter, int shift, int chars, const PixelPairs& pairs,
                   std::uint32_t* out) {
  for (int c = 0; c < chars; ++c) {
    const std::uint8_t* q = memory.quad((counter + c) << shift);
    // Byte k: the value of pixel k; then byte 2j: pixels 2j and 2j + 1.
    const std::uint64_t values = kSpread[q[0]] | kSpread[q[1]] << 1 | kSpread[q[2]] << 2 | kSpread[q[3]] << 3;
    const std::uint64_t pair_values = values | values >> 4;
    for (int j = 0; j < 4; ++j) std::memcpy(out + 2 * j, &pairs[(pair_values >> (16 * j)) & 0xFF], 8);
    out += 8;
  }
}

void fill_pixels(std::uint32_t* out, int count, std::uint32_t colour) {
  for (int i = 0; i < count; ++i) out[i] = colour;
}

}  // namespace pc
