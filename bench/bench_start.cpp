// How long a start point takes to reach: the machine runs the show without
// drawing or sound output up to the start of the last scene.
#include <benchmark/benchmark.h>

#include "host/run.h"
#include "host/start_point.h"

namespace {

struct Reached {};

void BM_ReachTheClosingScene(benchmark::State& state) {
  host::Options options;
  options.environment = {std::string("ULTRASND=") + host::kDefaultUltrasnd};
  options.start_scene = "closing";
  for (auto _ : state) {
    pc::Pc pc(host::pc_config(options));
    pc.machine.console_sink = [](std::string_view) {};
    pc.vga->drawing = false;
    host::StartGate gate(pc, options, [] { throw Reached{}; });
    pc.machine.trace.observer = [&](pc::Nanos t, std::string_view event, std::initializer_list<pc::TraceField> f) {
      gate.observe(t, event, f);
    };
    try {
      host::run_show_on(pc);
      state.SkipWithError("the show has no closing scene");
    } catch (const Reached&) {
    }
  }
}
BENCHMARK(BM_ReachTheClosingScene)->Unit(benchmark::kMillisecond);

}  // namespace
