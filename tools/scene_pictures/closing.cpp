// The closing scene's pictures: the pattern its colour panel samples and
// the group's emblem that turns in the box.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pictures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Pattern ---------------------------------------------------------------

constexpr int kPatternWidth = 256;
constexpr int kPatternHeight = 128;
constexpr int kCell = 32;            // shapes sit on a 32-texel grid: 8 x 4 cells
constexpr int kPatternTop = 31;      // texel values are colour components 0..31
constexpr int kPatternSamples = 4;   // per side, for smooth edges

// Brightness 0..1 of a shape at offset (dx, dy) from its centre.
double ball(double dx, double dy) {
  const double r = std::hypot(dx, dy) / 14.5;
  if (r >= 1) return 0;
  // Lit from the upper left, as a sphere.
  const double z = std::sqrt(1 - r * r);
  return std::clamp(0.45 + 0.55 * (z * 0.8 - (dx + dy) / 14.5 * 0.25), 0.0, 1.0);
}

double ring(double dx, double dy) {
  const double d = std::abs(std::hypot(dx, dy) - 11.5) / 3.8;
  return d >= 1 ? 0 : std::sqrt(1 - d * d);
}

double diamond(double dx, double dy) {
  const double d = (std::abs(dx) + std::abs(dy)) / 16.5;
  return d >= 1 ? 0 : 0.4 + 0.6 * (1 - d);
}

double cross(double dx, double dy) {
  const double arm = std::min(std::abs(dx), std::abs(dy));
  const double reach = std::max(std::abs(dx), std::abs(dy));
  if (arm >= 4.2 || reach >= 14.5) return 0;
  return 0.6 + 0.4 * (1 - arm / 4.2);
}

// A small dot in each empty cell.
double dot(double dx, double dy) {
  const double r = std::hypot(dx, dy) / 3.0;
  return r >= 1 ? 0 : 1 - r * r;
}

// Shapes in every other cell, as on the black squares of a board: balls,
// diamonds, rings and crosses in turn along each row, each row one shape on
// from the row above, so every view of the tile meets all four.
double pattern_at(double x, double y) {
  const int i = static_cast<int>(x) / kCell, j = static_cast<int>(y) / kCell;
  const double dx = x - (i + 0.5) * kCell, dy = y - (j + 0.5) * kCell;
  if ((i + j) % 2 != 0) return 0.8 * dot(dx, dy);
  double (*const shapes[])(double, double) = {ball, diamond, ring, cross};
  return shapes[(i / 2 + j) % 4](dx, dy);
}

// ---- Emblem ----------------------------------------------------------------

constexpr int kEmblemSize = 40;
constexpr int kEmblemRows = 42;       // the stored picture; rows 40 and 41 are background
constexpr int kEmblemSamples = 5;
constexpr std::uint8_t kInk = 0x70;
constexpr std::uint8_t kBackground = 0x71;

// Inside a leaf shaped as two circle arcs from `base` to `tip` (a lens),
// `width` across at the middle.
bool in_leaf(double x, double y, double bx, double by, double tx, double ty, double width) {
  const double lx = tx - bx, ly = ty - by;
  const double length = std::hypot(lx, ly);
  // Along and across the leaf's axis, from its middle.
  const double a = ((x - bx) * lx + (y - by) * ly) / length - length / 2;
  const double c = (-(x - bx) * ly + (y - by) * lx) / length;
  const double half = length / 2, w = width / 2;
  const double radius = (half * half + w * w) / (2 * w);
  return std::hypot(a, std::abs(c) + radius - w) < radius;
}

// A seed in a ring: a sprouting seed whose stem carries two leaves, drawn
// in the emblem's 40 x 40 square (y down, centre at 20, 20). Every part is
// at least three pixels thick, so it stays whole while it turns.
bool emblem_ink(double x, double y) {
  const double r = std::hypot(x - 20, y - 20);
  if (r > 16.3 && r < 19.1) return true;
  // A clear margin inside the ring.
  if (r > 14.1) return false;
  // The seed: an oval lying at the bottom, tipped a little.
  const double tilt = 0.2;
  const double ox = x - 20.5, oy = y - 28;
  const double sx = (ox * std::cos(tilt) + oy * std::sin(tilt)) / 7.6;
  const double sy = (-ox * std::sin(tilt) + oy * std::cos(tilt)) / 4.6;
  if (sx * sx + sy * sy < 1) return true;
  // The stem: a slight curve from the seed up to the leaves.
  const double stem_x = 20 + 1.0 * std::sin((y - 25) / 20 * kPi);
  if (y > 14 && y < 25 && std::abs(x - stem_x) < 1.6) return true;
  // Two leaves opening from the stem's top, the right one larger.
  return in_leaf(x, y, 20.4, 15.2, 30.0, 9.2, 8.2) || in_leaf(x, y, 19.6, 16.6, 9.4, 12.2, 6.6);
}

// The mean of `f` over pixel (x, y), sampled on an n x n grid.
template <typename F>
double pixel_mean(F f, int x, int y, int n) {
  double sum = 0;
  for (int sy = 0; sy < n; ++sy)
    for (int sx = 0; sx < n; ++sx) sum += f(x + (sx + 0.5) / n, y + (sy + 0.5) / n);
  return sum / (n * n);
}

}  // namespace

IndexedPicture make_pattern_texture() {
  IndexedPicture p;
  p.width = kPatternWidth;
  p.height = kPatternHeight;
  // The scene reads the values as colour components; the palette only
  // shows them, as a grey ramp at twice their brightness.
  for (int v = 0; v <= kPatternTop; ++v) p.set_colour(v, {2.0 * v, 2.0 * v, 2.0 * v});
  p.pixels.resize(kPatternWidth * kPatternHeight);
  for (int y = 0; y < kPatternHeight; ++y)
    for (int x = 0; x < kPatternWidth; ++x) {
      const double level = pixel_mean(pattern_at, x, y, kPatternSamples);
      p.pixels[y * kPatternWidth + x] = static_cast<std::uint8_t>(std::lround(level * kPatternTop));
    }
  return p;
}

IndexedPicture make_emblem_image() {
  IndexedPicture p;
  p.width = kEmblemSize;
  p.height = kEmblemRows;
  p.set_colour(kInk, {63, 63, 63});
  p.set_colour(kBackground, {0, 13, 16});
  p.pixels.assign(kEmblemSize * kEmblemRows, kBackground);
  for (int y = 0; y < kEmblemSize; ++y)
    for (int x = 0; x < kEmblemSize; ++x)
      // Two colours only: ink where most of the pixel is ink.
      if (pixel_mean(emblem_ink, x, y, kEmblemSamples) > 0.5) p.pixels[y * kEmblemSize + x] = kInk;
  return p;
}
