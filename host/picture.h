// Pictures of RGB pixels, and frames made into them as the monitor shows
// them (4:3). Plain buffers: the PNG writer (host/png.h), the recorder and
// the study pictures all start from here.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/adapter/frame.h"

namespace host {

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

// Displayed height of one frame pixel over its width, for a 4:3 screen.
double pixel_aspect(const pc::Frame& frame);

}  // namespace host
