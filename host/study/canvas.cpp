/*
 * Drawing primitives over a Picture's row-major pixels, each holding three 8-bit channels in its
 * low 24 bits. Every routine checks bounds, so callers may pass rectangles, text or pictures lying
 * partly or wholly outside the target.
 */
#include "host/study/canvas.h"

#include <algorithm>

#include "common/font.h"

namespace host {

namespace {

// The part of a rectangle inside the picture; false when none is.
bool clip(const Picture& p, int& x, int& y, int& width, int& height) {
  // The right and bottom edges are found before x and y are raised to 0, so a rectangle at x = -5
  // with width 10 keeps 5 columns.
  const int x1 = std::min(p.width, x + width);
  const int y1 = std::min(p.height, y + height);
  x = std::max(0, x);
  y = std::max(0, y);
  width = x1 - x;
  height = y1 - y;
  return width > 0 && height > 0;
}

// Per channel, a + (b - a) * alpha >> 8: alpha 256 gives `over`, 0 gives `under`. The result's top
// byte is zero.
std::uint32_t mix(std::uint32_t under, std::uint32_t over, int alpha) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>((under >> shift) & 0xFF);
    const int b = static_cast<int>((over >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(a + ((b - a) * alpha >> 8)) << shift;
  }
  return out;
}

}  // namespace

Picture blank_picture(int width, int height, std::uint32_t colour) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(static_cast<std::size_t>(width) * height, colour);
  return p;
}

void fill_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour) {
  if (!clip(p, x, y, width, height)) return;
  for (int row = y; row < y + height; ++row) {
    std::fill_n(p.pixels.begin() + static_cast<std::ptrdiff_t>(row) * p.width + x, width, colour);
  }
}

void tint_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour, int alpha) {
  if (!clip(p, x, y, width, height)) return;
  for (int row = y; row < y + height; ++row) {
    std::uint32_t* line = p.pixels.data() + static_cast<std::ptrdiff_t>(row) * p.width;
    for (int col = x; col < x + width; ++col) line[col] = mix(line[col], colour, alpha);
  }
}

// Four one-pixel strips, each clipped on its own, so an outline partly off the picture keeps its
// visible sides.
void frame_rect(Picture& p, int x, int y, int width, int height, std::uint32_t colour) {
  fill_rect(p, x, y, width, 1, colour);
  fill_rect(p, x, y + height - 1, width, 1, colour);
  fill_rect(p, x, y, 1, height, colour);
  fill_rect(p, x + width - 1, y, 1, height, colour);
}

int draw_text(Picture& p, int x, int y, std::string_view text, std::uint32_t colour) {
  for (const char c : text) {
    // Each character indexes the font by its unsigned byte value, kGlyphHeight bytes per glyph;
    // each row byte holds its leftmost pixel in bit 7.
    const std::uint8_t* glyph = FontBitmap + static_cast<std::uint8_t>(c) * kGlyphHeight;
    for (int row = 0; row < kGlyphHeight; ++row) {
      const int py = y + row;
      if (py < 0 || py >= p.height) continue;
      for (int col = 0; col < kGlyphWidth; ++col) {
        const int px = x + col;
        // Only set bits are painted, so the background shows between the strokes.
        if (px < 0 || px >= p.width || (glyph[row] & (0x80 >> col)) == 0) continue;
        p.pixels[static_cast<std::size_t>(py) * p.width + px] = colour;
      }
    }
    // The pen advances even for characters drawn off the picture, so the returned x stays right
    // for text that runs past an edge.
    x += kGlyphWidth;
  }
  return x;
}

void blit(Picture& dst, const Picture& src, int x, int y) {
  for (int row = 0; row < src.height; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= dst.height) continue;
    for (int col = 0; col < src.width; ++col) {
      const int dx = x + col;
      if (dx >= 0 && dx < dst.width) {
        // A plain copy, no blending, with each pixel checked against the destination's bounds.
        dst.pixels[static_cast<std::size_t>(dy) * dst.width + dx] = src.pixels[static_cast<std::size_t>(row) * src.width + col];
      }
    }
  }
}

}  // namespace host
