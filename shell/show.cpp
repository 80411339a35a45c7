/*
 * Sets up and runs the show. Start-up allocates the glyph bank and VirtualScreen, builds tables
 * and images while printing progress dots, and looks for the sound card. It installs the keyboard
 * and tick handlers, starts the music when a card was found, and sets the memory mark. run_show
 * plays the scenes in a fixed order through play_scene, which releases memory to the mark and
 * traces each scene's start and end, then takes the exit path. A Show constructor sends the
 * player's out-of-memory call to the fatal path.
 */
#include "shell/show.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/glyph_bank.h"
#include "common/tables.h"
#include "platform/dos.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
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
#include "shell/memory.h"
#include "shell/time_base.h"
#include "shell/video_mode.h"
#include "texts/page_texts.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"
#include "vga/registers.h"

namespace {

// 320 x 200 = 64,000 bytes.
constexpr std::uint32_t kVirtualScreenBytes = 0xFA00;

constexpr char kNoCardMessage[] = "GUS environment variable was not found!\r\n$";
constexpr char kBanner[] = "Tessera by Seed$";
constexpr char kFirstDot[] = "\r\n.$";
constexpr char kLastDot[] = ".\r\n$";
constexpr char kNoMemoryMessage[] = "Couldn't allocate memory for program!$";
// 35 retraces at about 70 Hz.
constexpr int kBlankFrames = 35;  // half a second of black before the second page

void print_char(pc::Machine& m, char c) {
  pc::RealRegisters regs;
  regs.ax = 0x0200;
  regs.dx = static_cast<std::uint8_t>(c);
  m.dos.real_int(pc::Dos::kDosInterrupt, regs);
}

// Music off, timer to 18.2 Hz, back to DOS.
[[noreturn]] void leave(Show& show, int code) {
  if (show.player.music_on == 1) stop_music(show.player);
  // Divisor 0 means 65,536, the 18.2 Hz rate.
  program_timer_square_wave(show.machine, 0);
  show.machine.extender.exit(code);
}

void start_up(Show& show) {
  pc::Machine& m = show.machine;
  m.enable_interrupts();
  show.common.GlyphBank = alloc_or_fatal(show, kGlyphBankBytes);
  expand_font(show.common.GlyphBank);
  // The 3 extra bytes pay for rounding the start up to a multiple of 4.
  show.shell.VirtualScreen = alloc_aligned_or_fatal(show, kVirtualScreenBytes + 3);
  build_lens_table(show.rotozoom.lenses);
  // Without a card music_on becomes 0, so the music is neither loaded nor started below.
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
  // Marked last, so every release to the mark keeps the start-up allocations.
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
  // The fade starts from black.
  s.IntroStartColours.fill(0);
  // The first 24 entries of the break-up target are zeroed.
  std::fill_n(s.break_up.BreakUpTarget.begin(), 24, 0);
  blank_screen(show.machine);
  for (int i = 0; i < kBlankFrames; ++i) wait_retrace(show.machine);
  show_text_page(show);
}

}  // namespace

Show::Show(pc::Machine& machine) : machine(machine), player(machine) {
  // The lambda keeps `this`; Show cannot be copied, so the pointer stays with the object.
  player.no_memory = [this] { fatal_no_memory(*this); };
}

void print_dos(pc::Machine& m, const char* text) {
  pc::RealRegisters regs;
  regs.ax = 0x0900;
  regs.ds_dx = text;
  m.dos.real_int(pc::Dos::kDosInterrupt, regs);
}

// Mode 0x0D, identity attribute palette, DAC colours 0..16 and the border
// black: the text pages' starting state.
void blank_screen(pc::Machine& m) {
  set_video_mode(m, kPlanarMode);
  reset_attribute_palette(m);
  m.out_byte(vga_port::kDacWriteIndex, 0);
  // 51 writes, three per entry, zero entries 0..16.
  for (int i = 0; i < 17 * 3; ++i) m.out_byte(vga_port::kDacData, 0);
  // Entry 16 was just zeroed, so the border is black.
  set_overscan(m, 16);
}

void report_no_sound_card(Show& show) {
  print_dos(show.machine, kNoCardMessage);
  show.player.music_on = 0;
}

bool song_released(Show& show, std::uint32_t position) {
  if (!song_reached(show.player, position)) return false;
  // Only a position above the highest one released is traced and recorded; asking again at that
  // position or a lower one returns true without a trace.
  if (position > show.shell.released_position) {
    show.shell.released_position = position;
    pc::Machine& m = show.machine;
    m.trace.event(m.now(), "song_sync",
                  {{"position", std::int64_t{position}},
                   {"frame", static_cast<std::int64_t>(m.retraces())},
                   {"song_position", std::int64_t{show.player.song_position}},
                   {"reached_ns", std::int64_t{show.player.song_position_ns}}});
  }
  return true;
}

void play_scene(Show& show, const char* name, void (*scene)(Show& show)) {
  // Each scene starts with the pools back at the start-up mark.
  release_to_mark(show);
  pc::Machine& m = show.machine;
  const auto mark = [&](const char* event) {
    m.trace.event(m.now(), event,
                  {{"scene", std::string(name)},
                   {"frame", static_cast<std::int64_t>(m.retraces())},
                   {"song_position", std::int64_t{show.player.song_position}}});
  };
  mark("scene_start");
  scene(show);
  mark("scene_end");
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
  exit_show(show);
}

void exit_show(Show& show) {
  set_video_mode(show.machine, kTextMode);
  // Only a fatal reason gives exit code 1.
  leave(show, show.shell.exit_reason == ExitReason::fatal ? 1 : 0);
}

void fatal_no_memory(Show& show) {
  show.shell.exit_reason = ExitReason::fatal;
  set_video_mode(show.machine, kTextMode);
  print_dos(show.machine, kNoMemoryMessage);
  leave(show, 1);
}
