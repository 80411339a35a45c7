/*
 * Builds palette colours and turns indexed pictures into bytes or previews. mix and scale work on
 * colours in 6-bit DAC units, and set_colour rounds and clamps one such colour into a palette
 * entry. rix_bytes packs the header, palette and pixels into one byte vector. write_png enlarges
 * and tiles the picture through libpng into an RGB file, mapping the 0..63 components onto 0..255.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>

Colour mix(Colour a, Colour b, double t) {
  // t is not clamped, so a t outside 0..1 extrapolates; set_colour's clamp is what brings such
  // results back into range.
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scale(Colour c, double f) { return {c.r * f, c.g * f, c.b * f}; }

void IndexedPicture::set_colour(int index, Colour c) {
  // lround rounds halves away from zero, then the clamp keeps 0..63: 63.6 becomes 64 and then 63,
  // and -0.4 becomes 0.
  const auto dac = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
  palette[index] = {dac(c.r), dac(c.g), dac(c.b)};
}

std::vector<std::uint8_t> rix_bytes(const IndexedPicture& picture) {
  std::vector<std::uint8_t> out = {'R', 'I', 'X', '3'};
  // Width and height each go out as a little-endian 16-bit value: 320 gives 0x40 then 0x01. Bits
  // above 16 are dropped.
  for (int v : {picture.width, picture.height}) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  out.push_back(0xAF);
  out.push_back(0x00);
  // All 256 entries are written, 768 bytes, even when the picture uses fewer colours.
  for (const auto& c : picture.palette) out.insert(out.end(), c.begin(), c.end());
  out.insert(out.end(), picture.pixels.begin(), picture.pixels.end());
  return out;
}

bool write_png(const IndexedPicture& picture, const std::string& path, int zoom, int repeat) {
  // For example a 128-pixel tile with zoom 2 and repeat 3 gives a 768-pixel preview.
  const int width = picture.width * zoom * repeat, height = picture.height * zoom * repeat;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any write error, and the structures and file are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(width * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // x / zoom undoes the enlargement and % width wraps each repeat back onto the tile: with
      // width 128 and zoom 2, x = 300 reads column 22.
      const int px = x / zoom % picture.width, py = y / zoom % picture.height;
      const auto& c = picture.palette[picture.pixels[py * picture.width + px]];
      // Integer scaling with truncation: 63 gives 255 and 32 gives 129.
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<png_byte>(c[k] * 255 / 63);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}
