// The rotating picture: a floor of small stone tiles laid in a rosette
// pattern, in colours 1..69 and black stones (255). Everything repeats every 128 pixels in both directions, so the
// picture tiles without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pictures.h"
#include "quantize.h"

namespace {

constexpr int kSize = 128;
constexpr int kCells = 32;  // tiles per side
constexpr double kCell = static_cast<double>(kSize) / kCells;
constexpr std::uint8_t kGrout = 255;

// Stone colours.
constexpr Colour kCream = {58, 54, 44};
constexpr Colour kGold = {60, 44, 12};
constexpr Colour kWine = {40, 8, 18};
constexpr Colour kLapis = {10, 20, 50};
constexpr Colour kTerracotta = {48, 20, 10};
constexpr Colour kTeal = {8, 36, 34};
constexpr Colour kSlate = {20, 22, 28};
constexpr Colour kGroutColour = {30, 27, 22};
constexpr Colour kBlack = {0, 0, 0};  // stones of colour 255

std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t salt) {
  std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

double random01(int i, int j, std::uint32_t salt) {
  return (hash(static_cast<std::uint32_t>((i % kCells + kCells) % kCells),
               static_cast<std::uint32_t>((j % kCells + kCells) % kCells), salt) & 0xFFFF) / 65535.0;
}

struct Point {
  double x, y;
};

// Tile centre of cell (i, j), slightly jittered; cells repeat every kCells.
Point seed(int i, int j) {
  return {(i + 0.5 + 0.35 * (random01(i, j, 1) - 0.5)) * kCell, (j + 0.5 + 0.35 * (random01(i, j, 2) - 0.5)) * kCell};
}

// Offset from the nearest point of a lattice of period 128 with points at
// `ox`, `oy` and at `ox` + 64, `oy` + 64.
Point from_nearest(Point p, double ox, double oy) {
  Point best{1e9, 1e9};
  for (double cx : {ox - 128, ox - 64, ox, ox + 64, ox + 128})
    for (double cy : {oy - 128, oy - 64, oy, oy + 64, oy + 128}) {
      if (std::fmod(std::abs(cx - ox) + std::abs(cy - oy), 128) != 0) continue;  // same parity only
      const Point d{p.x - cx, p.y - cy};
      if (std::hypot(d.x, d.y) < std::hypot(best.x, best.y)) best = d;
    }
  return best;
}

// The pattern: a rosette with an eight-pointed star at (0, 0) and (64, 64),
// small diamonds between them at (64, 0) and (0, 64), on a cream field.
Colour design(Point p) {
  const Point d = from_nearest(p, 0, 0);
  const double r = std::hypot(d.x, d.y);
  const double angle = std::atan2(d.y, d.x);
  if (r < 4.5) return kGold;
  if (r < 15) return r < 5 + 10 * std::pow(std::abs(std::cos(4 * angle)), 0.7) ? kWine : kCream;
  if (r < 17.5) return kGold;
  const double square = std::max(std::abs(d.x), std::abs(d.y));
  const double diamond = (std::abs(d.x) + std::abs(d.y)) / std::sqrt(2.0);
  const double star = std::min(square, diamond);
  if (star < 22.5) return kLapis;
  if (star < 25.5) return kCream;
  if (r < 27.5) return kBlack;
  if (r < 31.5) return kTerracotta;
  if (r < 34) return kBlack;
  const Point s = from_nearest(p, 64, 0);
  const double rhomb = std::abs(s.x) + std::abs(s.y);
  if (rhomb < 5) return kGold;
  if (rhomb < 13) return std::abs(s.x) < 1.6 || std::abs(s.y) < 1.6 ? kCream : kTeal;
  if (rhomb < 16) return kTerracotta;
  if (r > 37 && r < 40) return kGold;
  return kCream;
}

}  // namespace

IndexedPicture make_roto_picture() {
  std::vector<Colour> tile_colour(kCells * kCells);
  std::vector<bool> black_stone(kCells * kCells);
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const Point s = seed(i, j);
      black_stone[j * kCells + i] = design(s).r == 0;
      // Stones vary a little in tone, as cut stone does.
      const double tone = 0.86 + 0.22 * random01(i, j, 3);
      const Colour c = scale(design(s), tone);
      tile_colour[j * kCells + i] = mix(c, {c.g, c.b, c.r}, 0.06 * (random01(i, j, 4) - 0.5));
    }

  IndexedPicture p;
  p.width = p.height = kSize;
  p.pixels.assign(kSize * kSize, kGrout);
  p.set_colour(kGrout, {0, 0, 0});
  std::vector<int> free;
  std::vector<Colour> wanted;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const Point q{x + 0.5, y + 0.5};
      const int ci = static_cast<int>(q.x / kCell), cj = static_cast<int>(q.y / kCell);
      // Nearest and second nearest tile centre: the tile and its edge.
      double d1 = 1e9, d2 = 1e9;
      Point s1{}, s2{};
      int owner = 0;
      for (int j = cj - 2; j <= cj + 2; ++j)
        for (int i = ci - 2; i <= ci + 2; ++i) {
          const Point s = seed(i, j);
          const double d = std::hypot(q.x - s.x, q.y - s.y);
          if (d < d1) {
            d2 = d1, s2 = s1;
            d1 = d, s1 = s;
            owner = ((j % kCells + kCells) % kCells) * kCells + (i % kCells + kCells) % kCells;
          } else if (d < d2) {
            d2 = d, s2 = s;
          }
        }
      // Distance to the bisector between the two tiles.
      const double edge = (d2 * d2 - d1 * d1) / (2 * std::hypot(s2.x - s1.x, s2.y - s1.y));
      if (black_stone[owner]) continue;
      // Grout takes on the stone's colour, darker, so the pattern stays
      // legible when the picture is shrunk.
      Colour c = scale(mix(tile_colour[owner], kGroutColour, 0.3), 0.72);
      if (edge >= 0.35) {
        const double rim = std::clamp((edge - 0.35) / 1.2, 0.0, 1.0);
        const double slope = ((s1.x - q.x) + (s1.y - q.y)) / kCell;  // upper left catches the light
        c = scale(tile_colour[owner], 0.66 + 0.34 * rim + 0.16 * slope);
      }
      free.push_back(y * kSize + x);
      wanted.push_back(c);
    }
  // Colour 0 is black and left unused: the scene wipes with it, and a ball
  // would let the picture show through where its source had colour 0.
  const Quantized q = quantize(wanted, 69);
  for (int j = 0; j < static_cast<int>(q.palette.size()); ++j) p.set_colour(j + 1, q.palette[j]);
  for (std::size_t i = 0; i < free.size(); ++i) p.pixels[free[i]] = static_cast<std::uint8_t>(q.index_of_pixel[i] + 1);
  return p;
}
