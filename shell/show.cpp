#include "shell/show.h"

#include <cstdint>
#include <string>

#include "common/glyph_bank.h"
#include "common/tables.h"
#include "platform/dos.h"
#include "platform/extender.h"
#include "platform/io.h"
#include "platform/machine.h"
#include "player/card_detect.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/module.h"
#include "scenes/opening/opening_scene.h"
#include "scenes/rotozoom/lenses.h"
#include "scenes/rotozoom/rotozoom_scene.h"
#include "shell/memory.h"
#include "shell/time_base.h"
#include "shell/video_mode.h"
#include "vga/palette.h"
#include "vga/ports.h"
#include "vga/registers.h"

ExitReason exit_reason = ExitReason::end;
std::uint8_t* VirtualScreen = nullptr;

namespace {

constexpr std::uint32_t kGlyphBankBytes = 0x8000;
constexpr std::uint32_t kVirtualScreenBytes = 0xFA00;

constexpr char kNoCardMessage[] = "GUS environment variable was not found!\r\n$";
constexpr char kBanner[] = "Tessera by Seed$";
constexpr char kFirstDot[] = "\r\n.$";
constexpr char kLastDot[] = ".\r\n$";
constexpr char kNoMemoryMessage[] = "Couldn't allocate memory for program!$";

constexpr std::uint16_t kTextMode = 0x03;
constexpr std::uint16_t kPlanarMode = 0x0D;

void print_char(char c) {
  pc::RealRegisters regs;
  regs.ax = 0x0200;
  regs.dx = static_cast<std::uint8_t>(c);
  pc::real_int(pc::Dos::kDosInterrupt, regs);
}

// Music off, timer to 18.2 Hz, back to DOS.
[[noreturn]] void leave(int code) {
  if (music_on == 1) stop_music();
  program_timer_square_wave(0);
  pc::extender_exit(code);
}

void start_up() {
  pc::enable_interrupts();
  GlyphBank = alloc_or_fatal(kGlyphBankBytes);
  expand_font();
  VirtualScreen = alloc_aligned_or_fatal(kVirtualScreenBytes + 3);
  build_lens_table();
  if (!detect_card()) report_no_sound_card();
  print_dos(kBanner);
  print_dos(kFirstDot);
  build_half_sine_table();
  print_char('.');
  print_dos(kLastDot);
  install_keyboard_handler();
  install_tick_handler();
  if (music_on == 1) {
    load_module();
    init_card();
    start_music();
  }
  mark_memory();
}

}  // namespace

void print_dos(const char* text) {
  pc::RealRegisters regs;
  regs.ax = 0x0900;
  regs.ds_dx = text;
  pc::real_int(pc::Dos::kDosInterrupt, regs);
}

// Mode 0x0D, identity attribute palette, DAC colours 0..16 and the border
// black: the text pages' starting state.
void blank_screen() {
  set_video_mode(kPlanarMode);
  reset_attribute_palette();
  pc::out_byte(vga_port::kDacWriteIndex, 0);
  for (int i = 0; i < 17 * 3; ++i) pc::out_byte(vga_port::kDacData, 0);
  set_overscan(16);
}

void report_no_sound_card() {
  print_dos(kNoCardMessage);
  music_on = 0;
}

void play_scene(const char* name, void (*scene)()) {
  release_to_mark();
  pc::Machine& m = pc::machine();
  const auto mark = [&](const char* event) {
    m.trace.event(m.now(), event,
                  {{"scene", std::string(name)},
                   {"frame", static_cast<std::int64_t>(m.retraces)},
                   {"song_position", std::int64_t{song_position}}});
  };
  mark("scene_start");
  scene();
  mark("scene_end");
}

void run_show() {
  start_up();
  play_scene("opening", opening_scene);
  play_scene("rotozoom", rotozoom_scene);
  install_tick_handler();  // the second scene gave IRQ0 back
  exit_show();
}

void exit_show() {
  set_video_mode(kTextMode);
  leave(exit_reason == ExitReason::fatal ? 1 : 0);
}

void fatal_no_memory() {
  exit_reason = ExitReason::fatal;
  set_video_mode(kTextMode);
  print_dos(kNoMemoryMessage);
  leave(1);
}

void reset_show_state() {
  exit_reason = ExitReason::end;
  VirtualScreen = nullptr;
  GlyphBank = nullptr;
  frame_count = 0;
  scene_clock = 0;
  reset_player_state();
}
