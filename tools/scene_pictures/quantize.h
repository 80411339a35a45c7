// Reduces a set of full-colour pixels to a small palette (median cut, then
// a few rounds of nearest-colour refinement). Deterministic.
#pragma once

#include <vector>

#include "picture.h"

struct Quantized {
  std::vector<Colour> palette;     // at most the asked number of colours
  std::vector<int> index_of_pixel;  // one palette index per input colour
};

Quantized quantize(const std::vector<Colour>& pixels, int colours);
