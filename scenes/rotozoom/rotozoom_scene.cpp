/*
 * Runs the rotozoom scene: set_up allocates buffers, builds the tables, sets mode and palette,
 * then fades in through fade_in_step on the retrace-locked timer. Each loop pass waits for a tick,
 * shows the frame drawn last time, applies every elapsed tick and draws the next frame with its
 * two balls. Once rotozoom_finished holds, the timer is given back and the window is wiped.
 */
#include "scenes/rotozoom/rotozoom_scene.h"

#include <cstring>
#include <utility>

#include "player/control.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"
#include "shell/memory.h"
#include "shell/retrace_timer.h"
#include "shell/show.h"
#include "shell/song_sync.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

using namespace vga_port;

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
void load_scene_palette(pc::Machine& m) {
  const std::uint8_t* palette = RotoPictureImage + kRixPalette;
  set_palette(m, 0, kPictureColours, palette);
  // The DAC write index advances after every three data bytes, so colours 128..254 follow in
  // order.
  m.out_byte(kDacWriteIndex, kTintBase);
  for (int i = 0; i < kPictureColours; ++i) {
    // Red and green at 3/4, so 40 becomes 30; blue is kept. Ball pixels are written as v | 0x80,
    // so they show in these tinted copies.
    m.out_byte(kDacData, static_cast<std::uint8_t>((palette[3 * i] * 3) >> 2));
    m.out_byte(kDacData, static_cast<std::uint8_t>((palette[3 * i + 1] * 3) >> 2));
    m.out_byte(kDacData, palette[3 * i + 2]);
  }
  set_colour(m, kBorder, 0, 0, 0);
}

void fill_screen(pc::Machine& m, std::uint8_t colour) {
  for (std::uint32_t offset = 0; offset < kScreenBytes; ++offset) m.video_write(offset, colour);
}

void set_up(Show& show) {
  pc::Machine& m = show.machine;
  RotozoomState& s = show.rotozoom;
  s.FadeTargetPalette = alloc_or_fatal(show, kFadePaletteBytes);
  s.FadeWorkPalette = alloc_or_fatal(show, kFadePaletteBytes);
  show.shell.scene_clock = 0;
  s.roto.zoom_phase = 0;
  s.lenses.LensBuffer = alloc_aligned_or_fatal(show, kLensBufferBytes);
  // Cells outside the ball are never gathered, so they keep this 0 and scatter leaves the picture
  // there.
  std::memset(s.lenses.LensBuffer, 0, kLensCells);
  s.roto.TileTexture = alloc_aligned_or_fatal(show, kTileTextureBytes);
  s.lenses.lens_x[0] = 0;
  s.lenses.lens_dir[0] = s.lenses.lens_dir[1] = 0;
  build_tile_texture(s.roto.TileTexture, RotoPictureImage + kRixPixels);
  build_lens_paths(s.lenses);
  build_zoom_table(s.roto.ZoomTable);
  set_video_mode(m, kChunkyMode);
  for (int i = 0; i < 30; ++i) wait_retrace(m);
  load_scene_palette(m);
  set_overscan(m, kBorder);
  fill_screen(m, kBorder);
  s.roto.RotoBuffer = alloc_aligned_or_fatal(show, kRotoBufferBytes + 4);
  s.fade_step = 0;
  // Read back after load_scene_palette so the fade's target is the scene palette, then blacked out
  // before the timer starts mixing.
  read_palette(m, s.FadeTargetPalette);
  black_palette(m);
  show.shell.retrace_frame_step = fade_in_step;
  start_retrace_timer(show);
  show.shell.frame_count = 0;
}

void wait_for_tick(Show& show) {
  const auto last = static_cast<std::uint8_t>(show.shell.frame_count);
  while (static_cast<std::uint8_t>(show.shell.frame_count) == last) show.machine.idle_until_event();
}

// Bands of 48 columns from the right edge of the window leftwards.
void wipe(pc::Machine& m) {
  static constexpr std::uint8_t kClear[kWipeBand] = {};
  for (int k = 1; k <= 4; ++k) {
    wait_retrace(m);
    // k = 1..4 gives left = 240, 192, 144, 96, clearing columns 96..287 one band per frame.
    const int left = 288 - kWipeBand * k;
    for (int y = 0; y < kRotoHeight; ++y)
      m.video_write_block(static_cast<std::uint32_t>(y * kScreenWidth + left), kClear, kWipeBand);
  }
}

}  // namespace

void fade_in_step(Show& show) {
  RotozoomState& s = show.rotozoom;
  // After 127 calls the fade stops; the weight fade_step >> 1 runs 0..63, each value mixed on two
  // calls.
  if (s.fade_step >= kFadeSteps) return;
  if (s.fade_step != 0) set_palette(show.machine, 0, kFadedColours, s.FadeWorkPalette);
  mix_palette_colour(s.FadeWorkPalette, s.FadeTargetPalette, kBlack, kFadedColours, s.fade_step >> 1);
  ++s.fade_step;
}

void show_roto_buffer(Show& show) {
  const std::uint8_t* buffer = show.rotozoom.roto.RotoBuffer;
  for (int y = 0; y < kRotoHeight; ++y)
    show.machine.video_write_block(static_cast<std::uint32_t>(y * kScreenWidth + kWindowLeft), buffer + y * kRotoWidth,
                                   kRotoWidth);
}

void rotozoom_pass(Show& show) {
  RotozoomState& s = show.rotozoom;
  // The buffer drawn in the previous pass goes out first, right after the tick.
  show_roto_buffer(show);
  // The counter is cleared as it is read, and each elapsed tick gets one round of updates, so the
  // motion follows the timer however slow the drawing is.
  for (std::uint32_t ticks = std::exchange(show.shell.frame_count, 0); ticks > 0; --ticks) {
    update_roto(s.roto);
    update_lens_clocks(s.lenses);
    update_lens_x(s.lenses);
  }
  render_rotozoom(s.roto, show.common.HalfSineTable);
  // The lenses read the freshly rendered picture, so they must follow render_rotozoom.
  draw_lenses(s.lenses, s.roto.RotoBuffer);
}

bool rotozoom_finished(Show& show) {
  return show.shell.scene_clock >= kSceneTicks && song_released(show, kSceneSongPosition);
}

void rotozoom_scene(Show& show) {
  set_up(show);
  do {
    wait_for_tick(show);
    rotozoom_pass(show);
  } while (!rotozoom_finished(show));
  // The timer is given back before the wipe, which waits on the retrace itself.
  give_back_timer(show);
  wipe(show.machine);
}
