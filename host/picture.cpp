/*
 * Turns frames into pictures by nearest-neighbour sampling: picture_4x3 sets the width to
 * kPictureScale times the frame's and the height to three quarters of that, and scaled_picture
 * maps each output pixel back to one source pixel.
 */
#include "host/picture.h"

#include <algorithm>

namespace host {

double pixel_aspect(const pc::Frame& frame) {
  return (static_cast<double>(frame.width) * 3.0) / (static_cast<double>(frame.height) * 4.0);
}

Picture picture_4x3(const pc::Frame& frame) {
  const int width = frame.width * kPictureScale;
  return scaled_picture(frame, width, width * 3 / 4);
}

Picture scaled_picture(const pc::Frame& frame, int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  // An empty frame gives an all-black picture of the asked size.
  if (frame.width <= 0 || frame.height <= 0) return p;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(p.width));
  int source_row = -1;
  for (int y = 0; y < p.height; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * frame.height / p.height);
    // Output rows that share a source row are sampled once and copied.
    if (sy != source_row) {
      const std::uint32_t* src = frame.pixels.data() + static_cast<std::size_t>(sy) * frame.width;
      for (int x = 0; x < p.width; ++x) row[x] = src[static_cast<std::int64_t>(x) * frame.width / p.width];
      source_row = sy;
    }
    std::copy(row.begin(), row.end(), p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width);
  }
  return p;
}

}  // namespace host
