// The closing scene's work outside the hardware: the 256 panel frames its
// set-up renders, and the copying one pass of its frame loop does (a whole
// palette image, a panel row, a caption glyph, the box and the emblem).
// A pass must leave room in a 70 Hz frame for the 44 timed bands.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/caption/caption.h"
#include "common/glyph_bank.h"
#include "common/tables.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/closing/overlays.h"
#include "scenes/closing/panel.h"

namespace {

struct Closing {
  ClosingState s;
  std::int16_t half_sine[256] = {};
  std::vector<std::uint8_t> wrap = std::vector<std::uint8_t>(kWrapTextureBytes);
  std::vector<std::uint8_t> frames = std::vector<std::uint8_t>(kPanelFrameCount * kPanelFrameBytes);
  std::vector<std::uint8_t> emblems = std::vector<std::uint8_t>(kEmblemFrameCount * kEmblemFrameBytes);
  std::vector<std::uint8_t> glyphs = std::vector<std::uint8_t>(0x8000);
  std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(kWindowBytes);
  PlainScreen target{screen};
  Closing() {
    build_half_sine_table(half_sine);
    expand_font(glyphs.data());
    build_scale_wave(s);
    build_wrap_texture(wrap.data(), PatternPicture + kRixPixels);
    s.WrapTexture = wrap.data();
    for (int i = 0; i < kPanelFrameCount; ++i) s.PanelFrames[i] = frames.data() + i * kPanelFrameBytes;
    for (int i = 0; i < kEmblemFrameCount; ++i) s.EmblemFrames[i] = emblems.data() + i * kEmblemFrameBytes;
    rotate_emblem_frames(s, half_sine, EmblemPicture + kRixPixels);
    render_panel_frames(s, half_sine);
  }
};

void BM_RenderPanelFrames(benchmark::State& state) {
  Closing c;
  for (auto _ : state) {
    render_panel_frames(c.s, c.half_sine);
    benchmark::DoNotOptimize(c.frames.data());
  }
}
BENCHMARK(BM_RenderPanelFrames)->Unit(benchmark::kMicrosecond);

// The counters move as in the scene; the panel row, caption and emblem run
// through all their phases over the iterations.
void BM_FrameLoopCopying(benchmark::State& state) {
  Closing c;
  ClosingState& s = c.s;
  for (auto _ : state) {
    s.unit_index = 0;
    ++s.red_frame;
    --s.green_frame;
    s.current_frame = s.PanelFrames[s.red_frame & 255];
    draw_panel_row(c.target, s.panel_rows % 133);
    ++s.panel_rows;
    while (s.unit_index < kPanelUnits) build_panel_unit(s);
    exchange_panel_palettes(s);
    draw_caption_step(s, c.glyphs.data(), Caption, c.target);
    draw_emblem_box(s, c.target);
    if (s.box_rise == 0 && s.emblem_rise == 0) s.box_rise = s.emblem_rise = 50;
    s.caption_count &= 15;
    benchmark::DoNotOptimize(c.screen.data());
  }
}
BENCHMARK(BM_FrameLoopCopying);

}  // namespace
