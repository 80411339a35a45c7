// The whole show headless, as the executable runs it: start-up to the first
// finished frame (goal: under 20 ms), and the whole show with the card and
// every frame rasterized as a multiple of real time (goal: 300 times).
#include <benchmark/benchmark.h>

#include <string>

#include "host/options.h"
#include "host/run.h"
#include "pc/pc.h"

namespace {

struct FirstFrame {};

host::Options headless() {
  std::string error;
  return *host::parse_options({"--headless"}, error);
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  const host::Options options = headless();
  for (auto _ : state) {
    pc::Pc pc(host::pc_config(options));
    pc.vga->frame_sink = [](const pc::Frame&) { throw FirstFrame{}; };
    try {
      host::run_show_on(pc);
    } catch (const FirstFrame&) {
    }
  }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_WholeShowWithTheCard(benchmark::State& state) {
  const host::Options options = headless();
  double show_seconds = 0;
  for (auto _ : state) {
    pc::Pc pc(host::pc_config(options));
    std::int64_t frames = 0;
    pc.vga->frame_sink = [&](const pc::Frame&) { ++frames; };
    benchmark::DoNotOptimize(host::run_show_on(pc));
    show_seconds += static_cast<double>(pc.machine.now()) / 1e9;
    state.counters["frames"] = static_cast<double>(frames);
  }
  // Seconds of show per second of this process's CPU time.
  state.counters["x_real_time"] = benchmark::Counter(show_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeShowWithTheCard)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly();

}  // namespace
