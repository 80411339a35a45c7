#include <cmath>

#include "pictures.h"

namespace {

constexpr int kSize = 112;
constexpr int kCentre = 56;
constexpr double kDotRadius = 4.5;
constexpr double kRingWidth = 5.0;
constexpr double kRingPeriod = 10.0;  // ring plus the gap inside it
constexpr int kRings = 4;

// Ink within the central dot or within one of the four rings; edges at
// half pixels so that the outermost ink lies exactly 44 pixels out.
bool ink(int x, int y) {
  const double d = std::hypot(x - kCentre, y - kCentre);
  if (d <= kDotRadius) return true;
  for (int k = 1; k <= kRings; ++k) {
    const double outer = kDotRadius + k * kRingPeriod;
    if (d <= outer && d > outer - kRingWidth) return true;
  }
  return false;
}

}  // namespace

IndexedPicture make_ring_picture() {
  IndexedPicture p;
  p.width = p.height = kSize;
  p.set_colour(0, {8, 0, 12});
  p.set_colour(1, {48, 40, 58});
  p.pixels.resize(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) p.pixels[y * kSize + x] = ink(x, y) ? 1 : 0;
  return p;
}
