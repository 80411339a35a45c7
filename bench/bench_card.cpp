// Mixing speed of the card model: the show's module playing on 14 active
// voices, reported as frames per second (divide by 44,100 for times real time).
#include <benchmark/benchmark.h>

#include "assets/music/module_image.h"
#include "platform/machine.h"
#include "player/card/sound_card.h"
#include "player/module_player.h"

namespace {

class NullSink : public pc::AudioSink {
 public:
  void write(const std::int16_t* frames, std::size_t count) override {
    benchmark::DoNotOptimize(frames);
    benchmark::DoNotOptimize(count);
  }
};

void BM_CardMixesShowModule(benchmark::State& state) {
  pc::MachineConfig config;
  config.environment = {"ULTRASND=220,1,1,11,7"};
  config.display = false;  // as tessera-modplay: the card alone
  pc::Machine machine(config);
  pc::CurrentMachine current(machine);
  machine.console_sink = nullptr;
  NullSink sink;
  machine.card->set_output(&sink, 1024);
  start_module(ModuleImage, ModuleImageSize);
  const pc::Nanos slice = pc::kNanosPerSecond;  // one second of music per iteration
  for (auto _ : state) machine.advance_to(machine.now() + slice);
  state.SetItemsProcessed(state.iterations() * pc::SoundCard::kOutputHz);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CardMixesShowModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
