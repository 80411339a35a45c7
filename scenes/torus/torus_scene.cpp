/*
 * Runs the torus scene over the fifth scene's picture. Setup allocates the palettes, the frame
 * buffer and the work buffers, builds the mesh, and then hooks a retrace-locked handler on IRQ0.
 * Each tick the handler advances torus_ticks and scene_clock, and the main loop waits for that
 * change. The loop then shows the last frame, restores the background, draws the next frame and
 * applies the elapsed ticks. Once scene_clock reaches the scene length, frame_hook runs
 * fade_out_step inside the interrupt each tick, and the loop gives the timer back when the fade is
 * done.
 */
#include "scenes/torus/torus_scene.h"

#include <cstring>
#include <utility>

#include "platform/pic.h"
#include "render/polygon.h"
#include "scenes/torus/torus_frame.h"
#include "scenes/torus/torus_mesh.h"
#include "shell/memory.h"
#include "shell/retrace_timer.h"
#include "shell/show.h"
#include "shell/timer.h"
#include "vga/palette.h"
#include "vga/adapter/ports.h"

using namespace vga_port;

namespace {

constexpr int kScreenWidth = 320;
constexpr std::uint32_t kPaletteBytes = 768;
constexpr std::uint8_t kBlack[3] = {0, 0, 0};

// Sends red, green and blue as three data bytes. The VGA DAC moves to the next entry after each
// third byte, so repeated calls fill consecutive entries.
void write_colour(pc::Machine& m, int red, int green, int blue) {
  m.out_byte(kDacData, static_cast<std::uint8_t>(red));
  m.out_byte(kDacData, static_cast<std::uint8_t>(green));
  m.out_byte(kDacData, static_cast<std::uint8_t>(blue));
}

// The frame drawn in the last pass, to the screen.
void show_torus_frame(Show& show) {
  const std::uint8_t* buffer = show.torus.TorusBackBuffer;
  // Copies row by row, because the 208-byte rows of the frame buffer sit inside 320-byte screen
  // rows, offset to x 56, y 3.
  for (int v = 0; v < kTorusRows; ++v)
    show.machine.video_write_block(static_cast<std::uint32_t>((v + kTorusTop) * kScreenWidth + kTorusLeft),
                                   buffer + v * kTorusWidth, kTorusWidth);
}

void wait_for_torus_tick(Show& show) {
  const auto last = static_cast<std::uint8_t>(show.torus.torus_ticks);
  while (static_cast<std::uint8_t>(show.torus.torus_ticks) == last) show.machine.idle_until_event();
}

}  // namespace

void restore_torus_background(const std::uint8_t* screen, std::uint8_t* back_buffer) {
  for (int v = 0; v < kTorusRows; ++v)
    std::memcpy(back_buffer + v * kTorusWidth, screen + (v + kTorusTop) * kScreenWidth + kTorusLeft, kTorusWidth);
}

void set_torus_palette(pc::Machine& m) {
  // Fills 112 entries from 16: 64 ramp entries whose red and green are half the blue (63 gives 31,
  // 31, 63), then 16 entries with blue at 63, then 32 whites.
  m.out_byte(kDacWriteIndex, 16);
  for (int k = 0; k < 64; ++k) write_colour(m, k >> 1, k >> 1, k);
  for (int j = 0; j < 16; ++j) write_colour(m, 32 + 2 * j, 32 + 2 * j, 63);
  for (int i = 0; i < 32; ++i) write_colour(m, 63, 63, 63);
}

void start_torus_timer(Show& show) {
  pc::Extender& extender = show.machine.extender;
  // The replaced vector is kept so stop_torus_timer can put it back. The period is calibrated
  // before interrupts come back on, so the handler's first relock already has it.
  show.torus.saved_timer_vector = extender.get_irq_vector(0);
  show.machine.disable_interrupts();
  extender.set_irq_vector(0, pc::irq_handler<torus_timer_handler>(show));
  calibrate_retrace_timer(show.machine, show.torus.torus_retrace_period);
  show.machine.enable_interrupts();
}

void torus_timer_handler(Show& show) {
  TorusState& torus = show.torus;
  relock_retrace_timer(show.machine, torus.torus_retrace_period);
  ++torus.torus_ticks;
  ++show.shell.scene_clock;
  if (torus.frame_hook != nullptr) torus.frame_hook(show);
  // Sends end of interrupt to the primary controller last, after the tick counters and the hook
  // have run.
  show.machine.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

void stop_torus_timer(Show& show) {
  program_timer_square_wave(show.machine, 0);
  show.machine.extender.set_irq_vector(0, show.torus.saved_timer_vector);
}

void fade_out_step(Show& show) {
  TorusState& torus = show.torus;
  const std::uint16_t k = torus.torus_fade_step;
  // Step 0 only mixes. Steps 1..64 upload the mix made one step earlier, step 65 uploads the last
  // mix, and later steps only count.
  if (k >= 1 && k <= kTorusFadeSteps) set_palette(show.machine, 0, 256, torus.TorusFadePalette);
  // Weights past 64 would never be uploaded.
  if (k <= kTorusFadeSteps) mix_colour_palette(torus.TorusFadePalette, kBlack, torus.TorusSavedPalette, 256, k);
  ++torus.torus_fade_step;
}

void torus_set_up(Show& show) {
  pc::Machine& m = show.machine;
  TorusState& torus = show.torus;
  show.render.span_filler = fill_spans;
  // The palettes and the frame buffer must exist before set_render_target, the background copy and
  // read_palette use them.
  torus.TorusSavedPalette = alloc_or_fatal(show, kPaletteBytes);
  torus.TorusFadePalette = alloc_or_fatal(show, kPaletteBytes);
  show.common.RotationAngles = {0, 0, 0};
  torus.TorusBackBuffer = alloc_aligned_or_fatal(show, kTorusBackBufferBytes);
  set_render_target(show.render, torus.TorusBackBuffer, kTorusWidth, kTorusRows);
  restore_torus_background(show.shell.VirtualScreen, torus.TorusBackBuffer);
  set_torus_palette(m);
  // The palette is read back right after it is set, so the fade starts from the torus palette.
  read_palette(m, torus.TorusSavedPalette);
  std::uint8_t* work[3];
  for (std::uint8_t*& buffer : work) buffer = alloc_or_fatal(show, kTorusWorkBufferBytes);
  place_torus_work_buffers(torus, work[0], work[1], work[2]);
  build_torus(torus);
  compute_face_normals(torus);
  // The timer starts last, once the mesh and buffers are ready for the first tick. scene_clock is
  // zeroed after it so the scene length counts from here.
  start_torus_timer(show);
  show.shell.scene_clock = 0;
}

bool torus_pass(Show& show) {
  TorusState& torus = show.torus;
  show_torus_frame(show);
  restore_torus_background(show.shell.VirtualScreen, torus.TorusBackBuffer);
  draw_torus_frame(torus, show.render, show.common.RotationAngles);
  // std::exchange takes the ticks elapsed since the last pass and zeroes the counter in one step,
  // so the motion keeps pace with the retrace whatever the drawing time.
  advance_torus(torus, show.common.RotationAngles, std::exchange(torus.torus_ticks, 0));
  if (show.shell.scene_clock < kTorusSceneTicks) return false;
  // Interrupts are held off while the handler's hook pointer is written, so a tick never reads it
  // half-written.
  show.machine.disable_interrupts();
  torus.frame_hook = fade_out_step;
  show.machine.enable_interrupts();
  // Ends only once the step counter has passed 64, after the handler has uploaded the last mixed
  // palette.
  if (torus.torus_fade_step <= kTorusFadeSteps) return false;
  stop_torus_timer(show);
  return true;
}

void torus_scene(Show& show) {
  torus_set_up(show);
  do {
    wait_for_torus_tick(show);
  } while (!torus_pass(show));
}
