// Raised letters: per pixel coverage, and the light on a bevelled edge.
#pragma once

#include <vector>

#include "letters.h"

struct Relief {
  int width = 0, height = 0;
  std::vector<double> cover;  // 0..1 ink coverage
  std::vector<double> light;  // -1..1 light on the surface (0 = flat face)
  std::vector<double> depth;  // distance into the ink, pixels

  double at(const std::vector<double>& v, int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return v[y * width + x];
  }
};

// Bevel of `bevel` pixels around every letter, lit from the upper left.
Relief make_relief(const TextLine& text, int width, int height, double bevel);
