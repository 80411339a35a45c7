/*
 * Palette and strip lookups for the echo trails: plane_shade picks a nibble of a PlaneCycle entry,
 * plane_palette turns those shades into DAC bytes, and fade_shades with pack_shades moves the
 * shades toward white.
 */
#include "scenes/dot_cloud/echo_compositor.h"

#include "vga/palette.h"

namespace {

constexpr int kFadeWeightStep = 8;

}  // namespace

int plane_shade(int entry, int value) {
  const std::uint8_t pair = PlaneCycle[entry].shades[value >> 1];
  // Example: entry 0, value 5 reads shades[2] = 0x24 and, being odd, takes the low nibble 4.
  return (value & 1) ? pair & 0x0F : pair >> 4;
}

std::array<std::uint8_t, 48> plane_palette(const DotCloudState& state, int entry) {
  std::array<std::uint8_t, 48> colours{};
  for (int value = 0; value < 16; ++value) {
    const int shade = plane_shade(entry, value);
    for (int c = 0; c < 3; ++c) colours[3 * value + c] = state.ShadePalette[4 * shade + c];
  }
  return colours;
}

void pack_shades(DotCloudState& state) {
  for (int shade = 0; shade < kShadeCount; ++shade) {
    for (int c = 0; c < 3; ++c) state.ShadePalette[4 * shade + c] = state.ShadeWork[3 * shade + c];
    state.ShadePalette[4 * shade + 3] = 0;
  }
}

void fade_shades(DotCloudState& state) {
  mix_palette(state.ShadeWork.data(), WhiteShades.data(), BaseShades.data(), kShadeCount,
              state.white_fade * kFadeWeightStep);
  ++state.white_fade;
}

const std::uint8_t* echo_strip_source(const DotCloudState& state, int k) {
  // Strip k comes from slot echo_index + k, wrapping at 50, at byte offset 160k.
  return state.EchoRing[(state.echo_index + k) % kEchoSlots] + k * kStripBytes;
}
