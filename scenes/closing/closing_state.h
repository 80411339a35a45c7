// The closing scene's state: the colour panel, the typed caption and the
// rising emblem. The default values are a fresh show's.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kPanelSize = 44;                                    // panel pixels per side
inline constexpr std::uint32_t kPanelFrameBytes = kPanelSize * kPanelSize;  // 1,936
inline constexpr int kPanelFrameCount = 256;
inline constexpr std::uint32_t kPanelPaletteBytes = 3 * kPanelFrameBytes;   // 5,808
inline constexpr int kScaleWaveSize = 128;

inline constexpr int kEmblemSize = 40;                 // emblem pixels per side
inline constexpr int kEmblemFramePitch = 42;           // a background byte each side
inline constexpr std::uint32_t kEmblemFrameBytes = 0x6E4;  // 1,764: 42 rows of 42
inline constexpr int kEmblemFrameCount = 256;

struct ClosingState {
  // Built at start-up and kept for the whole show (rotate_emblems).
  std::array<std::uint16_t, kEmblemSize> EmblemRowOffsets{};
  std::array<std::uint8_t*, kEmblemFrameCount> EmblemFrames{};
  std::uint16_t emblem_angle = 0;

  // The panel's frames, made in the scene's set-up.
  std::array<std::int16_t, kScaleWaveSize> ScaleWave{};
  std::uint8_t* WrapTexture = nullptr;  // 65,536 bytes: 256 x 256 texels
  std::array<std::uint8_t*, kPanelFrameCount> PanelFrames{};
  std::uint8_t* current_frame = nullptr;
  std::uint16_t panel_angle = 0;  // render_panel_frame's turn, 256 per turn; never reset
  std::uint16_t zoom_phase = 0;   // 0..127, index into ScaleWave

  // Front and back palette images: colour k is panel row k / 44, column
  // k mod 44. `front` picks the buffer the bands upload from.
  std::array<std::array<std::uint8_t, kPanelPaletteBytes>, 2> PanelPalettes{};
  int front = 0;

  // The frame loop's counters; frame indices count mod 256.
  std::uint16_t red_frame = 0;
  std::uint16_t green_frame = 0;
  std::uint16_t blue_frame = 64;
  std::uint16_t blue_phase = 0;
  std::uint16_t tick_phase = 0;
  std::uint16_t closing_frames = 0;
  std::uint32_t panel_rows = 0;
  std::uint16_t unit_index = 0;

  // The overlays.
  std::int16_t box_rise = 50;
  std::int16_t emblem_rise = 50;
  std::uint16_t emblem_frame = 0;
  std::uint16_t caption_count = 0;
};
