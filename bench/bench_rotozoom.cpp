// One frame of the second scene's drawing: the turned picture, then the two
// balls. The scene needs both well within a 70 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/tables.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"

namespace {

struct Buffers {
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(kTextureSize * kTextureSize);
  std::vector<std::uint8_t> roto = std::vector<std::uint8_t>(kRotoBufferBytes);
  std::vector<std::uint8_t> lens = std::vector<std::uint8_t>(kLensCells);
  Buffers() {
    build_half_sine_table();
    build_zoom_table();
    build_lens_table();
    build_lens_paths();
    reset_roto_motion();
    reset_lens_state();
    build_tile_texture(texture.data(), RotoPictureImage + kRixPixels);
    TileTexture = texture.data();
    RotoBuffer = roto.data();
    LensBuffer = lens.data();
  }
};

void BM_RenderRotozoom(benchmark::State& state) {
  Buffers buffers;
  for (auto _ : state) {
    update_roto();
    render_rotozoom();
    benchmark::DoNotOptimize(buffers.roto.data());
  }
}
BENCHMARK(BM_RenderRotozoom);

void BM_DrawLenses(benchmark::State& state) {
  Buffers buffers;
  update_roto();
  render_rotozoom();
  for (auto _ : state) {
    update_lens_clocks();
    update_lens_x();
    draw_lenses();
    benchmark::DoNotOptimize(buffers.roto.data());
  }
}
BENCHMARK(BM_DrawLenses);

}  // namespace
