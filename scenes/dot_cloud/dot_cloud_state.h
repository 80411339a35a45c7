// The dot-cloud scene's state: the cloud, its spin, the plot tables, the
// ring of echo bitmaps and the plane/shade cycle. The member initialisers
// are a fresh show's values.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kDotCount = 900;
inline constexpr int kEchoSlots = 50;
inline constexpr int kShadeCount = 5;

struct Dot {
  std::int16_t x, y, z;  // each -192..191
};

struct SpinSteps {
  std::int16_t r1, r2, r3;  // added to the three rotation angles every pass
};

struct DotCloudState {
  std::array<Dot, kDotCount> DotCloud{};
  std::uint32_t dot_seed = 0x340;
  SpinSteps SpinRates = {3, 2, 2};
  // Entry y = 40y: the start of row y in a one-bit bitmap.
  std::array<std::uint32_t, 240> RowOffsetTable{};
  // Entry x = 0x80 >> (x & 7): pixel x's bit within its byte.
  std::array<std::uint16_t, 320> PixelBitTable{};

  // 50 one-bit 320 x 200 bitmaps of 8000 bytes, in ring order.
  std::array<std::uint8_t*, kEchoSlots> EchoRing{};
  std::uint16_t echo_index = 0;             // 0..49
  std::uint8_t* echo_current = nullptr;     // cleared and drawn this pass
  std::uint8_t plane_entry = 0;             // PlaneCycle entry, 0..3
  std::array<std::uint8_t, 3 * kShadeCount> ShadeWork{};
  // The shades as the DAC is loaded from them: red, green, blue, 0.
  std::array<std::uint8_t, 4 * kShadeCount> ShadePalette = {0, 0, 0, 0, 7, 6, 8, 0, 25, 17, 35, 0,
                                                            35, 22, 45, 0, 53, 55, 63, 0};
  std::uint16_t white_fade = 0;  // the scene ends once it passes 8
};
