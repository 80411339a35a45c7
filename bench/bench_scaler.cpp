// The window's CPU scaler: a frame of each kind of mode into a 1008 x 756
// picture (three times the 4:3 frame), every row changed, and a frame where
// nothing changed.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/scaler.h"

namespace {

pc::Frame varied_frame(int width, int height, std::uint32_t seed) {
  pc::Frame f;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u + seed) & 0xFFFFFF;
  return f;
}

void scale(benchmark::State& state, int frame_height, bool changed) {
  constexpr int kWidth = 1008, kHeight = 756;
  host::Scaler scaler;
  scaler.configure(kWidth, kHeight, 336, frame_height, 3, kHeight / frame_height);
  const pc::Frame frames[2] = {varied_frame(336, frame_height, 1), varied_frame(336, frame_height, 2)};
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight);
  scaler.draw(frames[0], nullptr, picture.data(), kWidth);
  int i = 0;
  for (auto _ : state) {
    const int next = changed ? 1 - i : i;
    benchmark::DoNotOptimize(scaler.draw(frames[next], &frames[i], picture.data(), kWidth).size());
    i = next;
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// 336 x 252: three times exactly.
void BM_ScaleSquarePixelsAllRowsChanged(benchmark::State& state) { scale(state, 252, true); }
BENCHMARK(BM_ScaleSquarePixelsAllRowsChanged);
// 336 x 210: rows 1.2 times as tall, sharp-bilinear.
void BM_ScaleTallRowsAllRowsChanged(benchmark::State& state) { scale(state, 210, true); }
BENCHMARK(BM_ScaleTallRowsAllRowsChanged);
void BM_ScaleUnchangedFrame(benchmark::State& state) { scale(state, 210, false); }
BENCHMARK(BM_ScaleUnchangedFrame);

}  // namespace
