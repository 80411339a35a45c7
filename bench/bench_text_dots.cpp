// One pass of the dot cloud (compose the strips into the adapter, clear the
// slot, turn and draw the cloud) and one particle frame of the credits page
// (clear the particle plane, move, draw particles and landed pixels, draw
// the rings) on a whole virtual PC. Each must fit well within a 70 Hz frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/glyph_bank.h"
#include "pc/pc.h"
#include "scenes/dot_cloud/dot_cloud_scene.h"
#include "scenes/dot_cloud/dot_renderer.h"
#include "scenes/text_pages/particles.h"
#include "scenes/text_pages/text_page.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/video_mode.h"
#include "texts/page_texts.h"
#include "vga/registers.h"

namespace {

pc::PcConfig no_card() {
  pc::PcConfig config;
  config.sound_card = false;
  return config;
}

void BM_DotCloudPass(benchmark::State& state) {
  pc::Pc pc(no_card());
  pc.machine.set_video_mode(0x0D);
  set_map_mask(pc.machine, 0x08);
  DotCloudState s;
  std::vector<std::uint8_t> ring(kEchoSlots * kBitmapBytes);
  for (int i = 0; i < kEchoSlots; ++i) s.EchoRing[i] = &ring[i * kBitmapBytes];
  s.echo_current = s.EchoRing[0];
  make_dot_cloud(s);
  build_plot_tables(s);
  Angles angles = {0, 0, 0};
  std::int32_t matrix[9];
  for (auto _ : state) {
    s.echo_index = static_cast<std::uint16_t>((s.echo_index + 1) % kEchoSlots);
    compose_echo(pc.machine, s);
    spin_angles(s, angles);
    build_rotation_matrix(angles, matrix);
    draw_dot_cloud(s, matrix, s.echo_current);
    s.echo_current = s.EchoRing[s.echo_index];
    benchmark::DoNotOptimize(ring.data());
  }
}
BENCHMARK(BM_DotCloudPass);

// The credits page from the start of its particle phase; it starts again
// when the phase ends.
struct CreditsPage {
  pc::Pc pc{no_card()};
  std::unique_ptr<Show> show = std::make_unique<Show>(pc.machine);
  TextPagesState& s = show->text_pages;
  CreditsPage() {
    show->common.GlyphBank = alloc_or_fatal(*show, kGlyphBankBytes);
    expand_font(show->common.GlyphBank);
    build_ring_images(*show);
    build_emitter_table(s);
    blank_screen(pc.machine);
    s.params.page_text = CreditsText;
    s.params.page_length = kCreditsLength;
    s.TargetList = reinterpret_cast<Target*>(alloc_aligned_or_fatal(*show, kCreditsLength * 512 + 3));
    s.LandedList = reinterpret_cast<Target*>(alloc_aligned_or_fatal(*show, 1800 + 3));
    restart();
  }
  void restart() {
    s.page_done = false;
    build_text_targets(s, show->common.GlyphBank);
    park_particles(s);
  }
};

void BM_ParticleFrame(benchmark::State& state) {
  CreditsPage page;
  for (auto _ : state) {
    start_particle_frame(*page.show);
    move_particles(page.s);
    draw_particles(*page.show);
    draw_landed(*page.show);
    animate_rings(*page.show);
    flip_pages(*page.show);
    if (page.s.page_done) {
      state.PauseTiming();
      page.restart();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ParticleFrame);

}  // namespace
