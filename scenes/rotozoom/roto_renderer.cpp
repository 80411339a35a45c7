#include "scenes/rotozoom/roto_renderer.h"

#include <cstring>

#include "common/tables.h"

std::uint8_t* RotoBuffer = nullptr;
std::uint8_t* TileTexture = nullptr;
std::int16_t ZoomTable[256];

std::uint16_t roto_angle = 0;
std::uint16_t zoom_phase = 0;
std::uint16_t zoom = 0;
std::int16_t drift = 0;
std::int16_t drift_step = 2;
std::int32_t step_u = 0, step_v = 0, start_u = 0, start_v = 0;

namespace {

// Bits 8..23 of a signed product, as a signed 16-bit number.
std::int32_t middle_word(std::int32_t product) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(product) >> 8);
}

// The low 16 bits of a product as a signed number, halved (arithmetic).
std::int32_t low_word_half(std::int32_t product) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(product)) >> 1;
}

}  // namespace

void build_tile_texture(std::uint8_t* texture, const std::uint8_t* picture) {
  for (int row = 0; row < kPictureSize; ++row) {
    std::uint8_t* out = texture + row * kTextureSize;
    std::memcpy(out, picture + row * kPictureSize, kPictureSize);
    std::memcpy(out + kPictureSize, picture + row * kPictureSize, kPictureSize);
  }
  const std::size_t half = kTextureSize * kTextureSize / 2;
  std::memcpy(texture + half, texture, half);
}

void build_zoom_table() {
  for (int k = 0; k < 256; ++k) ZoomTable[k] = static_cast<std::int16_t>(((SineTable[2 * k] * 300) >> 9) + 340);
}

void update_roto() {
  roto_angle = (roto_angle + 1) & 255;
  zoom_phase = (zoom_phase + 1) & 255;
  zoom = static_cast<std::uint16_t>(ZoomTable[zoom_phase] + 100);
  drift = static_cast<std::int16_t>(drift + drift_step);
  if (drift >= 200) {
    drift_step = static_cast<std::int16_t>(-drift_step);
    drift = 199;
  }
  if (drift <= -200) {
    drift_step = static_cast<std::int16_t>(-drift_step);
    drift = -199;
  }
}

void roto_params() {
  const std::int32_t z = static_cast<std::int16_t>(zoom);
  step_u = middle_word(HalfSineTable[roto_angle & 255] * z);
  step_v = middle_word(HalfSineTable[(roto_angle + 64) & 255] * z);
  start_v = low_word_half((drift - 128) * step_v);
  start_u = low_word_half((-128 - drift) * step_u);
}

void render_rotozoom() {
  roto_params();
  for (int pair = 0; pair < kRotoHeight / 2; ++pair) {
    std::uint8_t* upper = RotoBuffer + 2 * pair * kRotoWidth;
    std::uint8_t* lower = upper + kRotoWidth;
    // Unsigned accumulators: the texel is bits 8..15, whatever the sign.
    auto u = static_cast<std::uint32_t>(start_u);
    auto v = static_cast<std::uint32_t>(start_v);
    for (int t = 0; t < kRotoWidth / 2; ++t) {
      u += static_cast<std::uint32_t>(step_u);
      v += static_cast<std::uint32_t>(step_v);
      const std::uint8_t texel = TileTexture[(v & 0xFF00) | ((u >> 8) & 0xFF)];
      upper[2 * t] = upper[2 * t + 1] = texel;
      lower[2 * t] = lower[2 * t + 1] = texel;
    }
    start_v += step_u;
    start_u -= step_v;
  }
}

void reset_roto_motion() {
  roto_angle = 0;
  zoom_phase = 0;
  zoom = 0;
  drift = 0;
  drift_step = 2;
}
