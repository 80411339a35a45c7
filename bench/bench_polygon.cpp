// The polygon filler per filled pixel with both row fillers, one frame of
// the twin cubes and one frame of the torus (rotation to the last polygon).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "block_picture/block_picture.h"
#include "render/polygon.h"
#include "scenes/torus/torus_frame.h"
#include "scenes/torus/torus_mesh.h"
#include "scenes/twin_cubes/cubes.h"
#include "tests/torus_on_buffer.h"

namespace {

// A shaded quadrilateral about 150 pixels wide and 120 rows tall in the
// torus scene's 208 x 194 buffer, drawn over and over (over its own equal
// bytes, the keep-brighter filler compares and stores every pixel).
void draw_polygons(benchmark::State& state, SpanFiller filler) {
  std::vector<std::uint8_t> buffer(208 * 194);
  RenderState render;
  set_render_target(render, buffer.data(), 208, 194);
  render.span_filler = filler;
  const std::array<PolygonVertex, 4> corners = {{{40, 20, 30}, {20, 140, 80}, {170, 150, 120}, {180, 30, 60}}};
  render.PolygonVertices = corners;
  draw_polygon(render);
  const auto pixels = static_cast<double>(std::count_if(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b != 0; }));
  for (auto _ : state) {
    render.PolygonVertices = corners;
    draw_polygon(render);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DrawPolygonFillSpans(benchmark::State& state) { draw_polygons(state, fill_spans); }
BENCHMARK(BM_DrawPolygonFillSpans);

void BM_DrawPolygonKeepBrighter(benchmark::State& state) { draw_polygons(state, fill_spans_keep_brighter); }
BENCHMARK(BM_DrawPolygonKeepBrighter);

// The ring buffer refilled from the picture, then both cubes drawn into it.
void BM_CubeFrame(benchmark::State& state) {
  std::vector<std::uint8_t> screen(320 * 200), ring(kDelayBufferBytes);
  expand_block_picture(BlockPicture, screen.data());
  TwinCubeState cubes;
  RenderState render;
  set_render_target(render, ring.data(), kDelayWidth, kDelayRows);
  render.span_filler = fill_spans_keep_brighter;
  Angles first{0, 0, 0};
  for (auto _ : state) {
    refill_delay_buffer(screen.data(), ring.data());
    cubes.cube_depth_offset = 170;
    project_cube(cubes, first);
    draw_cube(cubes, render);
    project_cube(cubes, cubes.SecondCubeAngles);
    draw_cube(cubes, render);
    first = {static_cast<std::uint16_t>(first.a1 + 2), static_cast<std::uint16_t>(first.a2 + 3),
             static_cast<std::uint16_t>(first.a3 + 1)};
    Angles& second = cubes.SecondCubeAngles;
    second = {static_cast<std::uint16_t>(second.a1 + 3), static_cast<std::uint16_t>(second.a2 + 1),
              static_cast<std::uint16_t>(second.a3 - 1)};
    benchmark::DoNotOptimize(ring.data());
  }
}
BENCHMARK(BM_CubeFrame);

// The torus at its resting place, turning: rotate, cull and shade, sort,
// project and draw.
void BM_TorusFrame(benchmark::State& state) {
  TorusOnBuffer f;
  TorusState& torus = f.torus;
  RenderState& render = f.render;
  Angles angles{0, 0, 0};
  advance_torus(torus, angles, 401);
  for (auto _ : state) {
    draw_torus_frame(torus, render, angles);
    advance_torus(torus, angles, 1);
    benchmark::DoNotOptimize(f.buffer.data());
  }
}
BENCHMARK(BM_TorusFrame);

}  // namespace
