// The rasterizer: whole frames, border included, from plane memory and the
// DAC to RGB, in mode 0x13, the unchained 320 x 240 set and mode 0x0D; a
// frame of the beam over a settled picture; block copies into display
// memory and palette uploads.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/pc.h"
#include "vga/palette.h"
#include "vga/registers.h"

namespace {

struct Fixture {
  explicit Fixture(std::uint8_t mode) : pc(config()) {
    machine.set_video_mode(mode);
    // Every plane full of varied bytes, so no row is uniform.
    for (std::uint32_t a = 0; a < 0x10000; ++a)
      for (int p = 0; p < 4; ++p)
        pc.vga->memory.write(a, static_cast<std::uint8_t>(a * 7 + p * 61), static_cast<std::uint8_t>(1 << p),
                             pc.vga->graphics);
  }
  static pc::PcConfig config() {
    pc::PcConfig c;
    c.sound_card = false;
    return c;
  }
  pc::Pc pc;
  pc::Machine& machine = pc.machine;
};

void run(benchmark::State& state, Fixture& f) {
  for (auto _ : state) benchmark::DoNotOptimize(f.pc.vga->draw_frame_now().pixels.data());
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RasterMode13(benchmark::State& state) {
  Fixture f(0x13);
  run(state, f);
}
BENCHMARK(BM_RasterMode13);

void BM_RasterMode0D(benchmark::State& state) {
  Fixture f(0x0D);
  run(state, f);
}
BENCHMARK(BM_RasterMode0D);

void BM_RasterUnchained320x240(benchmark::State& state) {
  Fixture f(0x13);
  program_unchained_320x240(f.machine);
  run(state, f);
}
BENCHMARK(BM_RasterUnchained320x240);

}  // namespace

namespace {

// The show's block copies into display memory: a whole mode 0x13 screen.
void BM_WindowBlockChain4(benchmark::State& state) {
  Fixture f(0x13);
  std::vector<std::uint8_t> screen(64000);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 13);
  for (auto _ : state) f.machine.video_write_block(0, screen.data(), screen.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_WindowBlockChain4);

// One frame of the beam over a picture that has not changed: rows whose
// registers, palette and memory are as when drawn are kept.
void BM_SettledFrameMode13(benchmark::State& state) {
  Fixture f(0x13);
  for (auto _ : state) {
    const std::uint64_t before = f.machine.retraces();
    while (f.machine.retraces() == before) f.machine.idle_until_event();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SettledFrameMode13);

// A whole palette through the DAC data port: 768 port accesses.
void BM_PaletteUpload(benchmark::State& state) {
  Fixture f(0x13);
  std::vector<std::uint8_t> palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  for (auto _ : state) set_palette(f.machine, 0, 256, palette.data());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 768);
}
BENCHMARK(BM_PaletteUpload);

}  // namespace
