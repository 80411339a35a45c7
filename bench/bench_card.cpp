// Mixing speed of the card model: a module playing through the engine on the
// card, reported as frames per second and as a multiple of real time. The
// show's module, and ordinary modules made by modgen (build/modules); and 14
// voices that play all the time, through each mixer path.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/music/module_image.h"
#include "pc/pc.h"
#include "player/card/registers.h"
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

// 14 voices looping over noise at pitches from a quarter to five samples a
// frame, every pan, through the mixer path given as the argument.
void BM_CardMixesFourteenVoices(benchmark::State& state, pc::MixPath path) {
  using namespace pc::card_reg;
  pc::PcConfig config;
  config.machine.environment = {"ULTRASND=220,1,1,11,7"};
  config.display = false;
  pc::Pc pc(config);
  pc::Machine& m = pc.machine;
  if (!pc.card->set_mix_path(path)) {
    state.SkipWithError("this processor cannot run the path");
    return;
  }
  NullSink sink;
  pc.card->set_output(&sink, 1024);
  constexpr std::uint16_t kBase = 0x220;
  const auto reg8 = [&m](std::uint8_t reg, std::uint8_t value) {
    m.out_byte(kBase + pc::card_port::kRegisterSelect, reg);
    m.out_byte(kBase + pc::card_port::kDataHigh, value);
  };
  const auto reg16 = [&m](std::uint8_t reg, std::uint16_t value) {
    m.out_byte(kBase + pc::card_port::kRegisterSelect, reg);
    m.out_word(kBase + pc::card_port::kDataLow, value);
  };
  const auto address = [&reg16](std::uint8_t high, std::uint32_t a) {
    reg16(high, static_cast<std::uint16_t>(a >> 7));
    reg16(static_cast<std::uint8_t>(high + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
  };
  std::uint32_t x = 1;
  for (std::uint16_t byte = 0; byte < 8192; ++byte) {
    x = x * 1103515245 + 12345;
    reg16(kMemoryLow, byte);
    m.out_byte(kBase + pc::card_port::kMemoryData, static_cast<std::uint8_t>(x >> 24));
  }
  m.out_byte(kBase + pc::card_port::kMixControl, 0x09);  // line output on
  reg8(kReset, 0x03);
  for (int n = 0; n < 14; ++n) {
    m.out_byte(kBase + pc::card_port::kVoiceSelect, static_cast<std::uint8_t>(n));
    address(kCurrentAddress, 16 * n);
    address(kLoopStart, 0);
    address(kEndAddress, 8000);
    reg16(kFrequency, static_cast<std::uint16_t>(256 + 370 * n));
    reg16(kLevel, 0xE000);
    reg8(kPan, static_cast<std::uint8_t>(n));
    reg8(kVoiceControl, 0x08);  // looping
  }
  for (auto _ : state) m.advance_to(m.now() + pc::kNanosPerSecond);
  state.SetItemsProcessed(state.iterations() * pc::SoundCard::kOutputHz);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_CardMixesFourteenVoices, reference, pc::MixPath::reference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMixesFourteenVoices, sse2, pc::MixPath::sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMixesFourteenVoices, sse41, pc::MixPath::sse41)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CardMixesFourteenVoices, avx2, pc::MixPath::avx2)->Unit(benchmark::kMillisecond);

}  // namespace
