#include "relief.h"

#include <algorithm>
#include <cmath>

Relief make_relief(const TextLine& text, int width, int height, double bevel) {
  Relief r;
  r.width = width;
  r.height = height;
  r.cover.resize(width * height);
  r.light.resize(width * height);
  r.depth.resize(width * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) r.cover[y * width + x] = text.coverage(x, y);

  // Distance from each inked pixel to the nearest bare one, up to the bevel.
  const int reach = static_cast<int>(std::ceil(bevel)) + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (r.cover[y * width + x] < 0.5) continue;
      double best = reach;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
          if (r.at(r.cover, x + dx, y + dy) < 0.5) best = std::min(best, std::hypot(dx, dy) - 0.5);
      r.depth[y * width + x] = best;
    }

  // The bevel rises from the edge to the face; light from the upper left.
  const auto height_at = [&](int x, int y) {
    const double t = std::clamp(r.at(r.depth, x, y) / bevel, 0.0, 1.0);
    return std::sqrt(t);
  };
  const double lx = -0.6, ly = -0.75, lz = 0.6;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double gx = (height_at(x + 1, y) - height_at(x - 1, y)) * bevel * 0.9;
      const double gy = (height_at(x, y + 1) - height_at(x, y - 1)) * bevel * 0.9;
      const double n = std::sqrt(gx * gx + gy * gy + 1);
      r.light[y * width + x] = (-gx * lx - gy * ly + lz) / n - lz;
    }
  return r;
}
