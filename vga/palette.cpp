/*
 * Blends 6-bit RGB palettes and moves them to and from the DAC through its index and data ports.
 * The three mix functions share one two-pass helper and differ only in which operand repeats a
 * single colour. The DAC routines set a write or read index once, then stream red, green, blue
 * triples while the DAC advances its index after each third byte.
 */
#include "vga/palette.h"

#include <algorithm>

#include "vga/adapter/ports.h"

using vga_port::kDacData;
using vga_port::kDacReadIndex;
using vga_port::kDacWriteIndex;

namespace {

// The two passes: first the weighted a into destination, then the weighted
// b added on top; a "single" operand is one colour repeated.
void mix(std::uint8_t* destination, const std::uint8_t* a, bool a_single, const std::uint8_t* b, bool b_single, int n,
         int k) {
  // Each product truncates on its own: with k = 16 and 63 in both a and b, (63 * 16) >> 6 = 15 and
  // (63 * 48) >> 6 = 47, giving 62 rather than 63.
  const int bytes = 3 * n;
  // For a single colour, i % 3 picks its red, green or blue byte for byte i.
  for (int i = 0; i < bytes; ++i)
    destination[i] = static_cast<std::uint8_t>((a[a_single ? i % 3 : i] * k) >> 6);
  for (int i = 0; i < bytes; ++i)
    destination[i] = static_cast<std::uint8_t>(destination[i] + ((b[b_single ? i % 3 : i] * (64 - k)) >> 6));
}

}  // namespace

void mix_palette(std::uint8_t* destination, const std::uint8_t* a, const std::uint8_t* b, int n, int k) {
  mix(destination, a, false, b, false, n, k);
}

void mix_palette_colour(std::uint8_t* destination, const std::uint8_t* a, const std::uint8_t* q, int n, int k) {
  mix(destination, a, false, q, true, n, k);
}

void mix_colour_palette(std::uint8_t* destination, const std::uint8_t* q, const std::uint8_t* b, int n, int k) {
  mix(destination, q, true, b, false, n, k);
}

void set_palette(pc::Machine& m, int first, int n, const std::uint8_t* source) {
  m.out_byte(kDacWriteIndex, static_cast<std::uint8_t>(first));
  // Three bytes per colour; a negative n sends none.
  m.out_bytes(kDacData, source, static_cast<std::size_t>(3 * std::max(n, 0)));
}

void set_colour(pc::Machine& m, int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  m.out_byte(kDacWriteIndex, static_cast<std::uint8_t>(index));
  m.out_byte(kDacData, red);
  m.out_byte(kDacData, green);
  m.out_byte(kDacData, blue);
}

void black_palette(pc::Machine& m) {
  // 256 colours of three zero components.
  static constexpr std::uint8_t kBlack[768] = {};
  m.out_byte(kDacWriteIndex, 0);
  m.out_bytes(kDacData, kBlack, sizeof kBlack);
}

void read_palette(pc::Machine& m, std::uint8_t* destination, int n) {
  // Reading always starts at DAC index 0, whatever n is.
  m.out_byte(kDacReadIndex, 0);
  for (int i = 0; i < 3 * n; ++i) destination[i] = m.in_byte(kDacData);
}
