/*
 * Builds the colour panel's pictures and palette images. It makes a zoom wave and a 64 KB texture
 * holding the pattern twice, then renders 256 turned and zoomed 44 x 44 frames by stepping 8.8
 * texture coordinates. Each frame the loop fills the back palette image in 176 units of 11
 * colours, taking red, green and blue from three different frames, and then swaps front and back.
 * The unit index must restart at 0 before the units of each image are built.
 */
#include "scenes/closing/panel.h"

#include <cstring>

#include "common/tables.h"

namespace {

constexpr int kScaleAmplitude = 250;
constexpr int kScaleMiddle = 512;
constexpr int kScaleOffset = 0x78;     // added to ScaleWave: scales 382..882
constexpr int kGridOrigin = 8;         // texel (0, 0) falls on pixel 7 of row 0
constexpr int kGreenFrameLead = 32;
constexpr std::uint32_t kPanelLeft = 20;  // the left edge's column
constexpr int kPanelPixelWidth = 4;

const std::uint8_t* frame_at(const ClosingState& s, std::uint16_t index) { return s.PanelFrames[index & 255]; }

}  // namespace

void build_scale_wave(ClosingState& s) {
  for (int i = 0; i < kScaleWaveSize; ++i)
    s.ScaleWave[i] = static_cast<std::int16_t>(((SineTable[4 * i] * kScaleAmplitude) >> 9) + kScaleMiddle);
}

void build_wrap_texture(std::uint8_t* wrap_texture, const std::uint8_t* pattern) {
  std::memcpy(wrap_texture, pattern, kPatternTextureBytes);
  std::memcpy(wrap_texture + kPatternTextureBytes, pattern, kPatternTextureBytes);
}

PanelFrameParams panel_frame_params(ClosingState& s, HalfSineView half_sine) {
  // Zoom phase 0 gives 762 + 120 = 882, so a half-sine entry h becomes a step of h * 882 >> 8.
  const std::int32_t scale = s.ScaleWave[s.zoom_phase & 127] + kScaleOffset;
  const auto du = static_cast<std::int16_t>((half_sine[s.panel_angle & 255] * scale) >> 8);
  const auto dv = static_cast<std::int16_t>((half_sine[(s.panel_angle + 64) & 255] * scale) >> 8);
  s.panel_angle = (s.panel_angle + 1) & 255;
  s.zoom_phase = (s.zoom_phase + 1) & 127;
  // The loop adds one step before it samples, so the first pixel reads at -7 steps from texel (0,
  // 0).
  return {du, dv, static_cast<std::int16_t>(-kGridOrigin * du), static_cast<std::int16_t>(-kGridOrigin * dv)};
}

void render_panel_frame(ClosingState& s, HalfSineView half_sine) {
  const PanelFrameParams p = panel_frame_params(s, half_sine);
  // Unsigned accumulators: the texel is bits 8..15, whatever the sign.
  auto row_u = static_cast<std::uint32_t>(p.u);
  auto row_v = static_cast<std::uint32_t>(p.v);
  const auto du = static_cast<std::uint32_t>(p.du);
  const auto dv = static_cast<std::uint32_t>(p.dv);
  std::uint8_t* out = s.current_frame;
  for (int r = 0; r < kPanelSize; ++r) {
    std::uint32_t u = row_u, v = row_v;
    for (int x = 0; x < kPanelSize; ++x) {
      u += du;
      v += dv;
      *out++ = s.WrapTexture[(v & 0xFF00) | ((u >> 8) & 0xFF)];
    }
    // Rows step at right angles to the pixels.
    row_v += du;
    row_u -= dv;
  }
}

void render_panel_frames(ClosingState& s, HalfSineView half_sine) {
  s.zoom_phase = 0;
  // red_frame is used as the loop counter, so the frame loop's red channel starts from where this
  // loop leaves it.
  for (s.red_frame = 0; s.red_frame < kPanelFrameCount; ++s.red_frame) {
    s.current_frame = s.PanelFrames[s.red_frame];
    render_panel_frame(s, half_sine);
  }
}

void build_panel_unit(ClosingState& s) {
  // 176 units fill the image; a further call would run past both buffers.
  if (s.unit_index >= kPanelUnits) return;
  std::uint8_t* back = s.PanelPalettes[1 - s.front].data();
  // frame_at masks to 0..255, so the decreasing green_frame and the lead of 32 wrap around the
  // frames.
  const std::uint8_t* green = frame_at(s, static_cast<std::uint16_t>(s.green_frame + kGreenFrameLead));
  const std::uint8_t* blue = frame_at(s, s.blue_frame);
  // Unit n covers colours 11n .. 11n + 10; for example unit 3 writes bytes 99..131. 176 units x 11
  // colours = 1,936 = 44 x 44.
  const int first = kUnitColours * s.unit_index;
  for (int k = first; k < first + kUnitColours; ++k) {
    back[3 * k] = s.current_frame[k];
    back[3 * k + 1] = green[k];
    back[3 * k + 2] = blue[k];
  }
  ++s.unit_index;
}

std::uint8_t* front_palette(ClosingState& s) { return s.PanelPalettes[s.front].data(); }

// Called once per pass, after the 176 units, so the bands never upload a half-built image.
void exchange_panel_palettes(ClosingState& s) { s.front = 1 - s.front; }

void draw_panel_row(ScreenWriter& screen, std::uint32_t y) {
  constexpr int kRowBytes = 2 + kPanelPixelWidth * kPanelSize;  // 178
  std::uint8_t row[kRowBytes];
  row[0] = row[kRowBytes - 1] = kPanelEdge;
  for (int j = 0; j < kPanelSize; ++j)
    std::memset(row + 1 + kPanelPixelWidth * j, kPanelFirstColour + j, kPanelPixelWidth);
  screen.write(y * kScreenPitch + kPanelLeft, row, kRowBytes);
  std::memset(row, kPanelEdge, kRowBytes);
  // The next call draws its row over this edge, so only the lowest row keeps its edge.
  screen.write((y + 1) * kScreenPitch + kPanelLeft, row, kRowBytes);
}
