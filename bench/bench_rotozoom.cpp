// One frame of the second scene's drawing: the turned picture, then the two
// balls. The scene needs both well within a 70 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/tables.h"
#include "scene_pictures/scene_pictures.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/roto_renderer.h"

namespace {

// The constructor points RotoState and LensState at these vectors, so a Buffers must outlive any
// use of its two states.
struct Buffers {
  std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(kTextureSize * kTextureSize);
  std::vector<std::uint8_t> roto_buffer = std::vector<std::uint8_t>(kRotoBufferBytes);
  std::vector<std::uint8_t> lens = std::vector<std::uint8_t>(kLensCells);
  std::int16_t half_sine[256];
  RotoState roto;
  LensState lenses;
  Buffers() {
    build_half_sine_table(half_sine);
    build_zoom_table(roto.ZoomTable);
    build_lens_table(lenses);
    build_lens_paths(lenses);
    // The tile texture is built from the mosaic's pixels, starting past its 778 header and palette
    // bytes.
    build_tile_texture(texture.data(), RotoPictureImage + kRixPixels);
    roto.TileTexture = texture.data();
    roto.RotoBuffer = roto_buffer.data();
    lenses.LensBuffer = lens.data();
  }
};

// Each iteration steps the roto state, then renders the turned picture into the roto buffer.
void BM_RenderRotozoom(benchmark::State& state) {
  Buffers buffers;
  for (auto _ : state) {
    update_roto(buffers.roto);
    render_rotozoom(buffers.roto, buffers.half_sine);
    benchmark::DoNotOptimize(buffers.roto_buffer.data());
  }
}
BENCHMARK(BM_RenderRotozoom);

void BM_DrawLenses(benchmark::State& state) {
  Buffers buffers;
  // One rotozoom frame is drawn first, so the lenses work over a filled picture; only the lens
  // steps are timed.
  update_roto(buffers.roto);
  render_rotozoom(buffers.roto, buffers.half_sine);
  for (auto _ : state) {
    update_lens_clocks(buffers.lenses);
    update_lens_x(buffers.lenses);
    draw_lenses(buffers.lenses, buffers.roto_buffer.data());
    benchmark::DoNotOptimize(buffers.roto_buffer.data());
  }
}
BENCHMARK(BM_DrawLenses);

}  // namespace
