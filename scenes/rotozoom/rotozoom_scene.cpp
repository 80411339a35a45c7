#include "scenes/rotozoom/rotozoom_scene.h"

#include <cstring>
#include <utility>

#include "platform/extender.h"
#include "platform/io.h"
#include "player/control.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"
#include "shell/retrace_timer.h"
#include "shell/show.h"
#include "shell/time_base.h"
#include "shell/memory.h"
#include "shell/video_mode.h"
#include "vga/adapter/window.h"
#include "vga/palette.h"
#include "vga/ports.h"
#include "vga/registers.h"

using namespace vga_port;

std::uint8_t* FadeTargetPalette = nullptr;
std::uint8_t* FadeWorkPalette = nullptr;
std::uint16_t fade_step = 0;

namespace {

constexpr int kPictureColours = 127;  // 0..126; 128..254 are their tinted copies
constexpr int kTintBase = 128;
constexpr int kFadedColours = 255;
constexpr std::uint8_t kBlack[3] = {0, 0, 0};
constexpr std::uint8_t kBorder = 255;
constexpr int kScreenWidth = 320;
constexpr int kWindowLeft = 32;
constexpr std::uint32_t kScreenBytes = 64000;
constexpr int kWipeBand = 48;

// Colours 0..126 of the picture, then their copies with red and green at
// three quarters, then black.
void load_scene_palette() {
  const std::uint8_t* palette = RotoPictureImage + kRixPalette;
  set_palette(0, kPictureColours, palette);
  pc::out_byte(kDacWriteIndex, kTintBase);
  for (int i = 0; i < kPictureColours; ++i) {
    pc::out_byte(kDacData, static_cast<std::uint8_t>((palette[3 * i] * 3) >> 2));
    pc::out_byte(kDacData, static_cast<std::uint8_t>((palette[3 * i + 1] * 3) >> 2));
    pc::out_byte(kDacData, palette[3 * i + 2]);
  }
  set_colour(kBorder, 0, 0, 0);
}

void read_dac(std::uint8_t* palette) {
  pc::out_byte(kDacReadIndex, 0);
  for (int i = 0; i < 768; ++i) palette[i] = pc::in_byte(kDacData);
}

void fill_screen(std::uint8_t colour) {
  for (std::uint32_t offset = 0; offset < kScreenBytes; ++offset) pc::video_write(offset, colour);
}

void set_up() {
  FadeTargetPalette = alloc_or_fatal(kFadePaletteBytes);
  FadeWorkPalette = alloc_or_fatal(kFadePaletteBytes);
  scene_clock = 0;
  zoom_phase = 0;
  LensBuffer = alloc_aligned_or_fatal(kLensBufferBytes);
  std::memset(LensBuffer, 0, kLensCells);
  TileTexture = alloc_aligned_or_fatal(kTileTextureBytes);
  lens_x[0] = 0;
  lens_dir[0] = lens_dir[1] = 0;
  build_tile_texture(TileTexture, RotoPictureImage + kRixPixels);
  build_lens_paths();
  build_zoom_table();
  set_video_mode(0x13);
  for (int i = 0; i < 30; ++i) wait_retrace();
  load_scene_palette();
  set_overscan(kBorder);
  fill_screen(kBorder);
  RotoBuffer = alloc_aligned_or_fatal(kRotoBufferBytes + 4);
  fade_step = 0;
  read_dac(FadeTargetPalette);
  black_palette();
  retrace_frame_step = fade_in_step;
  start_retrace_timer();
  frame_count = 0;
}

void wait_for_tick() {
  const auto last = static_cast<std::uint8_t>(frame_count);
  while (static_cast<std::uint8_t>(frame_count) == last) pc::idle_until_event();
}

// Bands of 48 columns from the right edge of the window leftwards.
void wipe() {
  static constexpr std::uint8_t kClear[kWipeBand] = {};
  for (int k = 1; k <= 4; ++k) {
    wait_retrace();
    const int left = 288 - kWipeBand * k;
    for (int y = 0; y < kRotoHeight; ++y)
      pc::video_write_block(static_cast<std::uint32_t>(y * kScreenWidth + left), kClear, kWipeBand);
  }
}

}  // namespace

void fade_in_step() {
  if (fade_step >= kFadeSteps) return;
  if (fade_step != 0) set_palette(0, kFadedColours, FadeWorkPalette);
  mix_palette_colour(FadeWorkPalette, FadeTargetPalette, kBlack, kFadedColours, fade_step >> 1);
  ++fade_step;
}

void show_roto_buffer() {
  for (int y = 0; y < kRotoHeight; ++y)
    pc::video_write_block(static_cast<std::uint32_t>(y * kScreenWidth + kWindowLeft), RotoBuffer + y * kRotoWidth,
                          kRotoWidth);
}

void rotozoom_pass() {
  show_roto_buffer();
  for (std::uint32_t ticks = std::exchange(frame_count, 0); ticks > 0; --ticks) {
    update_roto();
    update_lens_clocks();
    update_lens_x();
  }
  render_rotozoom();
  draw_lenses();
}

bool rotozoom_finished() { return scene_clock >= kSceneTicks && song_reached(kSceneSongPosition); }

void rotozoom_scene() {
  set_up();
  do {
    wait_for_tick();
    rotozoom_pass();
  } while (!rotozoom_finished());
  give_back_timer();
  wipe();
}
