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

// Calls draw(quad, c) for characters 0..chars-1: a pointer to the four plane
// bytes each shows. A row that does not wrap past the end of the planes
// walks memory at a fixed stride.
template <typename Draw>
void for_each_quad(const VideoMemory& memory, std::uint32_t counter, int shift, int chars, Draw draw) {
  if (chars <= 0) return;
  const std::uint32_t first = (counter << shift) & (VideoMemory::kPlaneBytes - 1);
  if (first + (static_cast<std::uint32_t>(chars - 1) << shift) < VideoMemory::kPlaneBytes) {
    const std::uint8_t* q = memory.quad(first);
    const std::size_t stride = std::size_t{4} << shift;
    for (int c = 0; c < chars; ++c, q += stride) draw(q, c);
    return;
  }
  for (int c = 0; c < chars; ++c) draw(memory.quad((counter + c) << shift), c);
}

void render_row_256(const VideoMemory& memory, std::uint32_t counter, int shift, int chars,
                    const std::uint32_t* lut, std::uint32_t* out) {
  for_each_quad(memory, counter, shift, chars, [&](const std::uint8_t* q, int c) {
    std::uint32_t planes;
    std::memcpy(&planes, q, 4);
    std::uint32_t* o = out + 4 * c;
    o[0] = lut[planes & 0xFF];
    o[1] = lut[(planes >> 8) & 0xFF];
    o[2] = lut[(planes >> 16) & 0xFF];
    o[3] = lut[planes >> 24];
  });
}

void make_pixel_pairs(const std::uint32_t* lut16, PixelPairs& pairs) {
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t two[2] = {lut16[i & 0x0F], lut16[i >> 4]};
    std::memcpy(&pairs[i], two, sizeof two);
  }
}

void render_row_16(const VideoMemory& memory, std::uint32_t counter, int shift, int chars, const PixelPairs& pairs,
                   std::uint32_t* out) {
  for_each_quad(memory, counter, shift, chars, [&](const std::uint8_t* q, int c) {
    // Byte k: the value of pixel k; then byte 2j: pixels 2j and 2j + 1.
    const std::uint64_t values = kSpread[q[0]] | kSpread[q[1]] << 1 | kSpread[q[2]] << 2 | kSpread[q[3]] << 3;
    const std::uint64_t pair_values = values | values >> 4;
    for (int j = 0; j < 4; ++j) std::memcpy(out + 8 * c + 2 * j, &pairs[(pair_values >> (16 * j)) & 0xFF], 8);
  });
}

void fill_pixels(std::uint32_t* out, int count, std::uint32_t colour) {
  for (int i = 0; i < count; ++i) out[i] = colour;
}

}  // namespace pc
