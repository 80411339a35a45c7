/*
 * Builds the 900-dot cloud from a linear congruential generator, then turns and plots it each pass
 * in 16-bit fixed point. make_dot_cloud and build_plot_tables must run before draw_dot_cloud,
 * which reads DotCloud and both plot tables; spin_angles and spin_ramp change only the angles and
 * SpinRates.
 */
#include "scenes/dot_cloud/dot_renderer.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kSeedMultiplier = 0x41FBF0E7;
constexpr std::uint32_t kSeedIncrement = 0x17B99;
constexpr std::int16_t kViewDistance = 550;
constexpr std::int32_t kFocal = 160;
constexpr std::int16_t kCentreX = 160;
constexpr std::int16_t kCentreY = 100;
constexpr std::uint16_t kColumnLimit = 319;  // columns 0..318 are lit
constexpr std::uint16_t kRowLimit = 199;     // rows 0..198

// The signed product m * q shifted right by 9, as a 16-bit number.
std::int16_t term(std::int16_t m, std::int16_t q) { return static_cast<std::int16_t>((m * q) >> 9); }

std::int16_t sum16(std::int16_t a, std::int16_t b, std::int16_t c) { return static_cast<std::int16_t>(a + b + c); }

// (160 q) / d + centre: a 32-bit product, a division truncating toward
// zero, then 16-bit results.
std::int16_t project(std::int16_t q, std::int16_t d, std::int16_t centre) {
  return static_cast<std::int16_t>(static_cast<std::int16_t>((kFocal * q) / d) + centre);
}

}  // namespace

std::int16_t next_dot_coordinate(DotCloudState& state) {
  // Unsigned 32-bit arithmetic, so the seed wraps modulo 2^32.
  state.dot_seed = state.dot_seed * kSeedMultiplier + kSeedIncrement;
  // Bits 15..23 give 0..511, so r is -256..255; the arithmetic shift then maps -256 to -768 >> 2 =
  // -192 and 255 to 765 >> 2 = 191.
  const std::int32_t r = static_cast<std::int32_t>((state.dot_seed >> 15) & 0x1FF) - 256;
  return static_cast<std::int16_t>((r * 3) >> 2);
}

void make_dot_cloud(DotCloudState& state) {
  // Each call draws 2700 coordinates and leaves the seed advanced, so a second call gives a
  // different cloud.
  for (Dot& dot : state.DotCloud) {
    dot.x = next_dot_coordinate(state);
    dot.y = next_dot_coordinate(state);
    dot.z = next_dot_coordinate(state);
  }
}

void build_plot_tables(DotCloudState& state) {
  for (std::uint32_t y = 0; y < state.RowOffsetTable.size(); ++y) state.RowOffsetTable[y] = y * kBitmapPitch;
  // Example: x = 10 gives 0x80 >> 2 = 0x20, the third bit from the left of byte 1.
  for (std::uint32_t x = 0; x < state.PixelBitTable.size(); ++x)
    state.PixelBitTable[x] = static_cast<std::uint16_t>(0x80 >> (x & 7));
}

void spin_angles(const DotCloudState& state, Angles& angles) {
  // The mask wraps both ways: 510 + 3 gives 1, and 1 - 3 = -2 gives 510.
  angles.a1 = static_cast<std::uint16_t>((angles.a1 + state.SpinRates.r1) & 0x1FF);
  angles.a2 = static_cast<std::uint16_t>((angles.a2 + state.SpinRates.r2) & 0x1FF);
  angles.a3 = static_cast<std::uint16_t>((angles.a3 + state.SpinRates.r3) & 0x1FF);
}

void spin_ramp(DotCloudState& state) {
  SpinSteps& r = state.SpinRates;
  r.r2 = 3;
  // From {3, 2, 2}, r1 reaches 6 after three calls and r3 reaches -3 after five; later calls
  // change nothing.
  if (r.r1 < 6) ++r.r1;
  if (r.r3 > -3) --r.r3;
}

void draw_dot_cloud(const DotCloudState& state, const std::int32_t (&matrix)[9], std::uint8_t* bitmap) {
  std::int16_t m[9];
  // Each matrix entry keeps only its low 16 bits.
  std::transform(matrix, matrix + 9, m, [](std::int32_t e) { return static_cast<std::int16_t>(e); });
  for (const Dot& p : state.DotCloud) {
    const std::int16_t x = sum16(term(m[0], p.x), term(m[1], p.y), term(m[2], p.z));
    const std::int16_t y = sum16(term(m[3], p.x), term(m[4], p.y), term(m[5], p.z));
    const std::int16_t d =
        static_cast<std::int16_t>(sum16(term(m[6], p.x), term(m[7], p.y), term(m[8], p.z)) + kViewDistance);
    // Negative positions compare as large unsigned numbers and drop out.
    const auto column = static_cast<std::uint16_t>(project(x, d, kCentreX));
    // Example with an identity matrix (512 on the diagonal): a dot at x = 100, z = 0 gives 51200
    // >> 9 = 100, d = 550 and column 16000 / 550 + 160 = 189.
    const auto row = static_cast<std::uint16_t>(project(y, d, kCentreY));
    // The strict comparisons leave out column 319 and row 199; the OR keeps bits already set, so
    // the bitmap must start cleared.
    if (column < kColumnLimit && row < kRowLimit)
      bitmap[state.RowOffsetTable[row] + ColumnByteTable[column]] |= static_cast<std::uint8_t>(state.PixelBitTable[column]);
  }
}
