// Mixing speed of the card model: the show's module playing on 14 active
// voices, reported as frames per second (divide by 44,100 for times real time).
#include <benchmark/benchmark.h>

#include <memory>

#include "assets/music/module_image.h"
#include "pc/pc.h"
#include "player/player.h"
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
  pc::PcConfig config;
  config.machine.environment = {"ULTRASND=220,1,1,11,7"};
  config.display = false;  // as tessera-modplay: the card alone
  pc::Pc pc(config);
  pc::Machine& machine = pc.machine;
  machine.console_sink = nullptr;
  NullSink sink;
  pc.card->set_output(&sink, 1024);
  const auto player = std::make_unique<Player>(machine);
  start_module(*player, ModuleImage, ModuleImageSize);
  const pc::Nanos slice = pc::kNanosPerSecond;  // one second of music per iteration
  for (auto _ : state) machine.advance_to(machine.now() + slice);
  state.SetItemsProcessed(state.iterations() * pc::SoundCard::kOutputHz);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CardMixesShowModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
