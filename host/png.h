// PNG files of RGB pictures (libpng).
#pragma once

#include <cstdint>
#include <string>

#include "host/picture.h"
#include "vga/adapter/frame.h"

namespace host {

// Writes `pixels` (0x00RRGGBB, row by row) as an 8-bit RGB PNG. `aspect` is
// the displayed height of a pixel relative to its width, stored for viewers
// that honour it. Returns false (and says why in `error`) on failure.
bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels, double aspect,
               std::string& error);

// A frame as PNG: the 4:3 picture, or with `raw` one pixel per pixel of the
// frame with the pixel aspect stored (pHYs).
bool write_frame_png(const std::string& path, const pc::Frame& frame, bool raw, std::string& error);

}  // namespace host
