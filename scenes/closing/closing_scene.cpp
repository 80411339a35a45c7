#include "scenes/closing/closing_scene.h"

#include <algorithm>

#include "assets/caption/caption.h"
#include "common/glyph_bank.h"
#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "player/engine.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/closing/overlays.h"
#include "scenes/closing/panel.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/timer.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

namespace {

constexpr std::uint8_t kBorder = 0x80;
constexpr int kFadeSteps = 20;
constexpr int kBlackedColours = 58;          // 1..58: the panel and more
constexpr std::uint32_t kPanelLastRow = 0x84;  // 132: its bottom edge ends on row 133
constexpr std::uint16_t kBlueStep = 15000;
constexpr std::uint16_t kTickStep = 9000;
constexpr std::uint16_t kStopwatchStart = 0xFFFF;
constexpr std::uint16_t kBandClocks = 0x1EA;  // 490: the stopwatch falls by 2 per clock
constexpr std::uint8_t kLatchChannel0 = 0x00;
constexpr std::uint8_t kAllMasked = 0xFF;

// The window at 0xA0000 as the overlays' screen.
class VideoWindow final : public ScreenWriter {
 public:
  explicit VideoWindow(pc::Machine& m) : m_(m) {}
  void write(std::uint32_t offset, const std::uint8_t* bytes, std::size_t count) override {
    m_.video_write_block(offset, bytes, count);
  }

 private:
  pc::Machine& m_;
};

std::uint16_t stopwatch_count(pc::Machine& m) {
  m.out_byte(pc::Pit::kControl, kLatchChannel0);
  const std::uint8_t low = m.in_byte(pc::Pit::kChannel0);
  return static_cast<std::uint16_t>(low | m.in_byte(pc::Pit::kChannel0) << 8);
}

// 44 bands from the retrace: each restarts the stopwatch, uploads one row
// of the front image as colours 1..44, builds a unit of the back image and
// waits until the stopwatch has run 245 clocks.
void raster_panel(Show& show) {
  pc::Machine& m = show.machine;
  ClosingState& s = show.closing;
  for (int band = 0; band < kPanelSize; ++band) {
    // Mode 3 from 0xFFFF: a count that falls by 2 per timer clock.
    program_timer_square_wave(m, kStopwatchStart);
    set_palette(m, kPanelFirstColour, kPanelSize, front_palette(s) + 3 * kPanelSize * band);
    build_panel_unit(s);
    while (static_cast<std::uint16_t>(kStopwatchStart - stopwatch_count(m)) < kBandClocks) m.idle_for_io();
  }
}

// A 16-bit accumulator step that did not wrap past 65,535.
bool step_without_wrap(std::uint16_t& accumulator, std::uint16_t step) {
  const std::uint16_t before = accumulator;
  accumulator = static_cast<std::uint16_t>(accumulator + step);
  return accumulator > before;
}

}  // namespace

void closing_set_up(Show& show) {
  pc::Machine& m = show.machine;
  ClosingState& s = show.closing;
  build_scale_wave(s);
  s.WrapTexture = alloc_or_fatal(show, kWrapTextureBytes);
  build_wrap_texture(s.WrapTexture, PatternPicture + kRixPixels);
  for (std::uint8_t*& frame : s.PanelFrames) frame = alloc_or_fatal(show, kPanelFrameBytes);
  set_video_mode(m, kChunkyMode);
  set_colour(m, kBorder, 0, 0, 0);
  set_overscan(m, kBorder);
  for (int step = 0; step < kFadeSteps; ++step) {
    wait_retrace(m);
    wait_retrace(m);
    const auto level = [step](int top) { return static_cast<std::uint8_t>(std::min(top, step)); };
    set_colour(m, 0, level(3), level(15), level(19));
  }
  set_colour(m, kPanelEdge, 0, 11, 11);
  set_colour(m, kEmblemInk, 63, 63, 63);
  set_colour(m, kEmblemBackground, 0, 13, 16);
  set_colour(m, kGlyphInk, 63, 63, 63);
  m.out_byte(vga_port::kDacWriteIndex, kPanelFirstColour);
  for (int i = 0; i < 3 * kBlackedColours; ++i) m.out_byte(vga_port::kDacData, 0);
  render_panel_frames(s, show.common.HalfSineTable);
  m.out_byte(pc::PicPair::kPrimaryData, kAllMasked);
  m.out_byte(pc::PicPair::kSecondaryData, kAllMasked);
}

bool closing_pass(Show& show) {
  pc::Machine& m = show.machine;
  ClosingState& s = show.closing;
  VideoWindow screen(m);
  wait_retrace(m);
  s.unit_index = 0;
  raster_panel(show);
  ++s.red_frame;
  --s.green_frame;
  if (step_without_wrap(s.blue_phase, kBlueStep)) ++s.blue_frame;
  s.current_frame = s.PanelFrames[s.red_frame & 255];
  if (s.panel_rows <= kPanelLastRow) draw_panel_row(screen, s.panel_rows++);
  while (s.unit_index < kPanelUnits) build_panel_unit(s);
  exchange_panel_palettes(s);
  // The card's interrupt is masked: the loop runs its tick, as the interrupt would.
  if (step_without_wrap(s.tick_phase, kTickStep) && show.player.music_on == 1) player_tick(show.player);
  if (++s.closing_frames > kClosingLastFrame) return false;
  draw_caption_step(s, show.common.GlyphBank, Caption, screen);
  draw_emblem_box(s, screen);
  return m.in_byte(pc::Keyboard::kDataPort) != pc::Keyboard::kEscPress;
}

void closing_scene(Show& show) {
  closing_set_up(show);
  while (closing_pass(show)) {
  }
}

void rotate_emblems(Show& show) {
  ClosingState& s = show.closing;
  align_pools(show);
  for (std::uint8_t*& frame : s.EmblemFrames) frame = alloc_or_fatal(show, kEmblemFrameBytes);
  rotate_emblem_frames(s, show.common.HalfSineTable, EmblemPicture + kRixPixels);
}
