// PNG files of RGB pictures (libpng).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vga/adapter/frame.h"

namespace host {

// Writes `pixels` (0x00RRGGBB, row by row) as an 8-bit RGB PNG. `aspect` is
// the displayed height of a pixel relative to its width, stored for viewers
// that honour it. Returns false (and says why in `error`) on failure.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels, double aspect,
               std::string& error);

// A picture of RGB pixels (0x00RRGGBB, row by row).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Each frame pixel becomes this many pixels across in a 4:3 picture.
inline constexpr int kPictureScale = 5;

// The frame as the monitor shows it, border included, as a 4:3 picture
// kPictureScale times its width: every pixel and every row is repeated a
// whole number of times where the sizes divide (5 x 6 for a 336 x 210 frame,
// 5 x 5 for 336 x 252, both 1680 x 1260), nearest-neighbour otherwise.
Picture picture_4x3(const pc::Frame& frame);
// The frame scaled to `width` x `height` by the same rule.
Picture scaled_picture(const pc::Frame& frame, int width, int height);

// A frame as PNG: the 4:3 picture, or with `raw` one pixel per pixel of the
// frame with the pixel aspect stored (pHYs).
bool write_frame_png(const std::string& path, const pc::Frame& frame, bool raw, std::string& error);

// Displayed height of one frame pixel over its width, for a 4:3 screen.
double pixel_aspect(const pc::Frame& frame);

}  // namespace host
