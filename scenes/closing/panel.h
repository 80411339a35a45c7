// The colour panel's pictures: 256 turned and zoomed views of the pattern,
// rendered before the frame loop, and the palette images the frame loop
// builds from three of them at a time. Nothing here touches the hardware.
#pragma once

#include <cstdint>
#include <span>

#include "scenes/closing/closing_state.h"
#include "scenes/closing/screen_writer.h"

using HalfSineView = std::span<const std::int16_t, 256>;

inline constexpr std::uint32_t kPatternTextureBytes = 256 * 128;
inline constexpr std::uint32_t kWrapTextureBytes = 0x10000;
inline constexpr std::uint16_t kPanelUnits = 176;  // of 11 colours: one palette image
inline constexpr int kUnitColours = 11;
inline constexpr std::uint8_t kPanelEdge = 0x3C;
inline constexpr std::uint8_t kPanelFirstColour = 1;  // panel column j shows colour 1 + j

// Entry i = ((SineTable[4i] * 250) >> 9) + 512: 762 at i = 0 down to 262 at 64.
void build_scale_wave(ClosingState& s);

// The 256 x 128 pattern twice, one copy below the other: 256 x 256 texels
// read at 256v + u with 8-bit u and v.
void build_wrap_texture(std::uint8_t* wrap_texture, const std::uint8_t* pattern);

// One frame's sampling grid, in 1/256 texel: the step per pixel along a row
// (du, dv) and the position before the first pixel of row 0 (u, v).
struct PanelFrameParams {
  std::int16_t du, dv, u, v;
};

// The grid for the current angle and zoom phase, which it then advances.
PanelFrameParams panel_frame_params(ClosingState& s, HalfSineView half_sine);
// panel_frame_params, then all 44 x 44 texels into s.current_frame.
void render_panel_frame(ClosingState& s, HalfSineView half_sine);
// Frames 0..255 in order, from zoom phase 0 and the angle where it stands;
// leaves current_frame at frame 255 and red_frame at 256.
void render_panel_frames(ClosingState& s, HalfSineView half_sine);

// Eleven colours of the back palette image, from the current frame (red),
// frame green_frame + 32 (green) and frame blue_frame (blue); then the next
// unit. Does nothing once the image is complete.
void build_panel_unit(ClosingState& s);
std::uint8_t* front_palette(ClosingState& s);
void exchange_panel_palettes(ClosingState& s);

// Row y of the panel (edge, 44 colours four pixels wide each, edge) and
// its bottom edge on row y + 1.
void draw_panel_row(ScreenWriter& screen, std::uint32_t y);
