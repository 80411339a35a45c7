/*
 * Runs the show's fixed order. Start-up builds the shared data, installs the handlers, starts the
 * music when a card was found and sets the memory mark. Each scene then runs through play_scene,
 * which releases memory to the mark and, at the scene's start and end, builds a SceneChange,
 * traces it and passes it to scene_observer when one is set. The show ends on the exit path.
 */
#include "show/sequence.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/glyph_bank.h"
#include "common/tables.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/module.h"
#include "scenes/closing/closing_scene.h"
#include "scenes/dot_cloud/dot_cloud_scene.h"
#include "scenes/opening/opening_scene.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/rotozoom_scene.h"
#include "scenes/text_pages/particles.h"
#include "scenes/text_pages/text_page.h"
#include "scenes/torus/torus_scene.h"
#include "scenes/twin_cubes/twin_cubes_scene.h"
#include "shell/console.h"
#include "shell/exit.h"
#include "shell/memory.h"
#include "shell/show.h"
#include "shell/time_base.h"
#include "shell/video_mode.h"
#include "texts/page_texts.h"
#include "vga/registers.h"

namespace {

constexpr std::uint32_t kVirtualScreenBytes = 0xFA00;

constexpr char kNoCardMessage[] = "GUS environment variable was not found!\r\n$";
constexpr char kBanner[] = "Tessera by Seed$";
constexpr char kFirstDot[] = "\r\n.$";
constexpr char kLastDot[] = ".\r\n$";
constexpr int kBlankFrames = 35;  // half a second of black before the second page

void start_up(Show& show) {
  pc::Machine& m = show.machine;
  // Set first, so any player allocation failure during start-up takes the fatal path.
  show.player.no_memory = [&show] { fatal_no_memory(show); };
  m.enable_interrupts();
  show.common.GlyphBank = alloc_or_fatal(show, kGlyphBankBytes);
  expand_font(show.common.GlyphBank);
  // The 3 extra bytes pay for rounding the start up to a multiple of 4.
  show.shell.VirtualScreen = alloc_aligned_or_fatal(show, kVirtualScreenBytes + 3);
  build_lens_table(show.rotozoom.lenses);
  // Without a card music_on becomes 0, and the music below is skipped.
  if (!detect_card(show.player)) report_no_sound_card(show);
  print_dos(m, kBanner);
  print_dos(m, kFirstDot);
  build_half_sine_table(show.common.HalfSineTable);
  build_ring_images(show);
  print_char(m, '.');
  rotate_emblems(show);
  print_dos(m, kLastDot);
  install_keyboard_handler(show);
  install_tick_handler(show);
  build_emitter_table(show.text_pages);
  if (show.player.music_on == 1) {
    load_module(show.player);
    init_card(show.player);
    start_music(show.player);
  }
  // Marked last, so every scene's release keeps the start-up allocations.
  mark_memory(show);
}

// The credits page after the dot cloud, in the mode and cleared screen that
// scene leaves.
void first_text_page(Show& show) {
  TextPageParams& page = show.text_pages.params;
  page.page_text = CreditsText;
  page.page_length = kCreditsLength;
  page.page_hold = 160;
  page.intro_hold = 280;
  show_text_page(show);
}

// The greetings page: fading in from black onto a blanked screen after half
// a second of black.
void second_text_page(Show& show) {
  TextPagesState& s = show.text_pages;
  s.params.page_text = GreetingsText;
  s.params.page_length = kGreetingsLength;
  s.params.page_hold = 210;
  s.params.intro_hold = 70;
  s.params.intro_step = 1;
  s.IntroStartColours.fill(0);
  std::fill_n(s.break_up.BreakUpTarget.begin(), 24, 0);
  // The greetings page starts from a blanked planar screen with black colours 0..16.
  blank_screen(show.machine);
  for (int i = 0; i < kBlankFrames; ++i) wait_retrace(show.machine);
  show_text_page(show);
}

}  // namespace

void report_no_sound_card(Show& show) {
  print_dos(show.machine, kNoCardMessage);
  show.player.music_on = 0;
}

void play_scene(Show& show, const char* name, void (*scene)(Show& show)) {
  release_to_mark(show);
  pc::Machine& m = show.machine;
  const auto mark = [&](SceneChange::Kind kind) {
    // The frame counts retraces, and song_position is in player ticks.
    const SceneChange change{kind, name, m.now(), m.retraces(), show.player.song_position};
    m.trace.event(change.time, kind == SceneChange::start ? "scene_start" : "scene_end",
                  {{"scene", std::string(name)},
                   {"frame", static_cast<std::int64_t>(change.frame)},
                   {"song_position", std::int64_t{change.song_position}}});
    // The observer is optional; the trace event is emitted either way.
    if (show.scene_observer) show.scene_observer(change);
  };
  mark(SceneChange::start);
  scene(show);
  mark(SceneChange::end);
}

void run_show(Show& show) {
  start_up(show);
  play_scene(show, "opening", opening_scene);
  play_scene(show, "rotozoom", rotozoom_scene);
  install_tick_handler(show);  // the second scene gave IRQ0 back
  play_scene(show, "dot_cloud", dot_cloud_scene);
  play_scene(show, "text_page_1", first_text_page);
  play_scene(show, "twin_cubes", twin_cube_scene);
  play_scene(show, "torus", torus_scene);  // leaves the timer at 18.2 Hz
  play_scene(show, "text_page_2", second_text_page);
  play_scene(show, "closing", closing_scene);
  // Reached only when no scene has ended the show by ESC or a fatal error.
  exit_show(show);
}
