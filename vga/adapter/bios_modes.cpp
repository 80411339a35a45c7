#include "vga/adapter/bios_modes.h"

namespace pc {

namespace {

constexpr ModeRegisters kMode13{
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
     0x41, 0x00, 0x0F, 0x00, 0x00},
};

constexpr ModeRegisters kMode0D{
    0x63,
    {0x03, 0x09, 0x0F, 0x00, 0x06},
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
     0x01, 0x00, 0x0F, 0x00, 0x00},
};

constexpr ModeRegisters kMode03{
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
     0x0C, 0x00, 0x0F, 0x08, 0x00},
};

// One ring of 24 hues running blue, magenta, red, yellow, green, cyan, with
// components taken from the five `levels`.
void load_hue_ring(Dac& dac, int first, const std::array<std::uint8_t, 5>& levels) {
  // Each hue is three indices into `levels` (red, green, blue).
  static constexpr std::uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  for (int h = 0; h < 24; ++h) dac.set(first + h, levels[kRing[h][0]], levels[kRing[h][1]], levels[kRing[h][2]]);
}

// EGA colour i: bits 0-2 blue, green, red at 2/3, bits 3-5 the same at 1/3.
void load_ega_colours(Dac& dac) {
  for (int i = 0; i < 64; ++i) {
    const auto level = [i](int high, int low) {
      return static_cast<std::uint8_t>(((i >> high) & 1) * 42 + ((i >> low) & 1) * 21);
    };
    dac.set(i, level(2, 5), level(1, 4), level(0, 3));
  }
}

// The 200-line 16-colour modes' colours: bits 0-2 blue, green, red at 2/3
// and bit 4 adding 1/3 to all three, with colour 6 brown, not dark yellow.
void load_cga_colours(Dac& dac) {
  for (int i = 0; i < 64; ++i) {
    const std::uint8_t bright = ((i >> 4) & 1) * 21;
    const auto level = [&](int bit) { return static_cast<std::uint8_t>(((i >> bit) & 1) * 42 + bright); };
    dac.set(i, level(2), (i & 0x17) == 6 ? 21 : level(1), level(0));
  }
}

}  // namespace

const ModeRegisters* standard_mode(std::uint8_t mode) {
  switch (mode) {
    case 0x13: return &kMode13;
    case 0x0D: return &kMode0D;
    case 0x03: return &kMode03;
    default: return nullptr;
  }
}

void load_default_palette(Dac& dac, std::uint8_t mode) {
  for (int i = 0; i < 256; ++i) dac.set(i, 0, 0, 0);
  if (mode == 0x0D) return load_cga_colours(dac);
  if (mode != 0x13) return load_ega_colours(dac);
  // The 16 text colours, a grey ramp, nine hue rings (three intensities,
  // each fully, half and slightly saturated), and eight blacks.
  static constexpr std::uint8_t kText[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) dac.set(i, kText[i][0], kText[i][1], kText[i][2]);
  static constexpr std::uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) dac.set(16 + i, kGrey[i], kGrey[i], kGrey[i]);
  static constexpr std::array<std::uint8_t, 5> kRings[9] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (int r = 0; r < 9; ++r) load_hue_ring(dac, 32 + 24 * r, kRings[r]);
}

}  // namespace pc
