// A finished picture as the monitor shows it: the active area with the
// overscan border around it, one row per row of pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace pc {

struct Frame {
  int width = 0;   // pixels per row, border included
  int height = 0;  // rows, border included
  int active_x = 0;
  int active_y = 0;
  int active_width = 0;
  int active_height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  Nanos time = 0;                     // start of the retrace that ended it
  std::uint64_t number = 0;           // retraces since power-on

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // The pixel of the active area at (x, y).
  std::uint32_t active_at(int x, int y) const { return at(active_x + x, active_y + y); }
};

}  // namespace pc
