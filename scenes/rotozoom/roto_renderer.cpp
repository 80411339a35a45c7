/*
 * Renders the turning, zooming picture: a tiled 256 x 256 texture is sampled along rotated 8.8
 * fixed-point steps, one texel per 2 x 2 block of RotoBuffer. update_roto advances angle, zoom and
 * sway per tick; render_rotozoom derives the frame's steps through roto_params and fills the
 * buffer.
 */
#include "scenes/rotozoom/roto_renderer.h"

#include <cstring>

#include "common/tables.h"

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
  // The top 128 rows, already doubled across, are copied below, so both texture coordinates wrap
  // at 256 and the picture repeats 2 x 2.
  std::memcpy(texture + half, texture, half);
}

void build_zoom_table(std::int16_t* zoom_table) {
  for (int k = 0; k < 256; ++k) zoom_table[k] = static_cast<std::int16_t>(((SineTable[2 * k] * 300) >> 9) + 340);
}

void update_roto(RotoState& r) {
  r.roto_angle = (r.roto_angle + 1) & 255;
  r.zoom_phase = (r.zoom_phase + 1) & 255;
  r.zoom = static_cast<std::uint16_t>(r.ZoomTable[r.zoom_phase] + 100);
  r.drift = static_cast<std::int16_t>(r.drift + r.drift_step);
  // Bounce: with drift 198 and step 3 the sum 201 flips the step and sets drift to 199.
  if (r.drift >= 200) {
    r.drift_step = static_cast<std::int16_t>(-r.drift_step);
    r.drift = 199;
  }
  if (r.drift <= -200) {
    r.drift_step = static_cast<std::int16_t>(-r.drift_step);
    r.drift = -199;
  }
}

void roto_params(RotoState& r, const std::int16_t* half_sine_table) {
  const std::int32_t z = static_cast<std::int16_t>(r.zoom);
  r.step_u = middle_word(half_sine_table[r.roto_angle & 255] * z);
  // Index + 64 is a quarter of the table's 256 steps further on, so the two steps are the same
  // wave a quarter turn apart, both scaled by zoom.
  r.step_v = middle_word(half_sine_table[(r.roto_angle + 64) & 255] * z);
  r.start_v = low_word_half((r.drift - 128) * r.step_v);
  r.start_u = low_word_half((-128 - r.drift) * r.step_u);
}

void render_rotozoom(RotoState& r, const std::int16_t* half_sine_table) {
  roto_params(r, half_sine_table);
  for (int pair = 0; pair < kRotoHeight / 2; ++pair) {
    std::uint8_t* upper = r.RotoBuffer + 2 * pair * kRotoWidth;
    std::uint8_t* lower = upper + kRotoWidth;
    // Unsigned accumulators: the texel is bits 8..15, whatever the sign.
    auto u = static_cast<std::uint32_t>(r.start_u);
    auto v = static_cast<std::uint32_t>(r.start_v);
    for (int t = 0; t < kRotoWidth / 2; ++t) {
      u += static_cast<std::uint32_t>(r.step_u);
      v += static_cast<std::uint32_t>(r.step_v);
      // v's high byte picks the texture row and u's high byte the column; the discarded higher
      // bits make both wrap.
      const std::uint8_t texel = r.TileTexture[(v & 0xFF00) | ((u >> 8) & 0xFF)];
      upper[2 * t] = upper[2 * t + 1] = texel;
      lower[2 * t] = lower[2 * t + 1] = texel;
    }
    // Each row pair starts one step along the perpendicular: (step_u, step_v) turned a quarter.
    r.start_v += r.step_u;
    r.start_u -= r.step_v;
  }
}
