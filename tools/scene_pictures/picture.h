// Pictures as the generator builds them: full-colour images in 6-bit DAC
// units, and indexed pictures in the ColoRIX layout the show embeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Colour {
  double r = 0, g = 0, b = 0;  // 0..63 each
};

Colour mix(Colour a, Colour b, double t);  // a at t = 0, b at t = 1
Colour scale(Colour c, double f);

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::array<std::array<std::uint8_t, 3>, 256> palette{};
  std::vector<std::uint8_t> pixels;  // width x height, row by row

  void set_colour(int index, Colour c);
};

// "RIX3", width, height, 0xAF, 0x00, the palette, the pixels.
std::vector<std::uint8_t> rix_bytes(const IndexedPicture& picture);

// An 8-bit RGB preview of the picture, for looking at it: enlarged `zoom`
// times and repeated `repeat` x `repeat` times (to see the seams of a tile).
bool write_png(const IndexedPicture& picture, const std::string& path, int zoom = 1, int repeat = 1);
