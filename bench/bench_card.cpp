// Mixing speed of the card model: a module playing through the engine on the
// card, reported as frames per second and as a multiple of real time. The
// show's module, and ordinary modules made by modgen (build/modules).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/music/module_image.h"
#include "pc/pc.h"
#include "player/card/sound_card.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"

namespace {

class NullSink : public pc::AudioSink {
 public:
  void write(const std::int16_t* frames, std::size_t count) override {
    benchmark::DoNotOptimize(frames);
    benchmark::DoNotOptimize(count);
  }
};

void play(benchmark::State& state, const std::uint8_t* bytes, std::size_t size) {
  pc::PcConfig config;
  config.machine.environment = {"ULTRASND=220,1,1,11,7"};
  config.display = false;  // as tessera-modplay: the card alone
  pc::Pc pc(config);
  pc::Machine& machine = pc.machine;
  machine.console_sink = nullptr;
  NullSink sink;
  pc.card->set_output(&sink, 1024);
  const auto player = std::make_unique<Player>(machine);
  start_module(*player, bytes, size);
  const pc::Nanos slice = pc::kNanosPerSecond;  // one second of music per iteration
  for (auto _ : state) machine.advance_to(machine.now() + slice);
  state.SetItemsProcessed(state.iterations() * pc::SoundCard::kOutputHz);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CardMixesShowModule(benchmark::State& state) { play(state, ModuleImage, ModuleImageSize); }
BENCHMARK(BM_CardMixesShowModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// busy.mod: four channels restarting notes on every row, with effects.
void BM_CardMixesBusyModule(benchmark::State& state) {
  std::ifstream in(std::string(TESSERA_MODULE_DIR) + "/busy.mod", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    state.SkipWithError("build/modules/busy.mod is missing");
    return;
  }
  play(state, bytes.data(), bytes.size());
}
BENCHMARK(BM_CardMixesBusyModule)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
