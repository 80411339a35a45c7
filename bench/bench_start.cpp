// How long a start point takes to reach: the machine runs the show without
// drawing or sound output up to the start of the last scene.
#include <benchmark/benchmark.h>

#include "host/session.h"

namespace {

struct Reached {};

void BM_ReachTheClosingScene(benchmark::State& state) {
  host::Options options;
  options.environment = {std::string("ULTRASND=") + host::kDefaultUltrasnd};
  options.start_scene = "closing";
  for (auto _ : state) {
    host::Session session(options, false);
    session.machine().console_sink = [](std::string_view) {};
    session.on_start([](pc::Nanos) { throw Reached{}; });
    try {
      session.run();
      state.SkipWithError("the show has no closing scene");
    } catch (const Reached&) {
    }
  }
}
BENCHMARK(BM_ReachTheClosingScene)->Unit(benchmark::kMillisecond);

}  // namespace
