/*
 * Locks IRQ0 to the vertical retrace. Calibration times one frame with channel 0 in one-shot mode,
 * then loads a count 0xC0 clocks shorter, so the interrupt comes just before the retrace. Each
 * interrupt re-locks: it nudges the period by whether the retrace has begun, waits for the retrace
 * start and reloads the count. It then advances both tick counters, runs the optional frame step
 * and acknowledges the PIC.
 */
#include "shell/retrace_timer.h"

#include "platform/pic.h"
#include "platform/pit.h"
#include "shell/show.h"
#include "shell/timer.h"
#include "vga/registers.h"

namespace {

constexpr std::uint8_t kTimerControlOneShot = 0x30;  // channel 0, low/high byte, mode 0
constexpr std::uint16_t kRetraceLead = 0xC0;          // clocks before the retrace

}  // namespace

void calibrate_retrace_timer(Show& show) { calibrate_retrace_timer(show.machine, show.shell.retrace_period); }

void calibrate_retrace_timer(pc::Machine& m, std::uint16_t& period) {
  m.out_byte(pc::Pit::kControl, kTimerControlOneShot);
  // Waiting for the end and then the start lines up on a full retrace start before loading the
  // count.
  wait_retrace_end(m);
  wait_retrace_start(m);
  // A count of 0 counts down from 65,536.
  load_timer_count(m, 0);
  wait_retrace_end(m);
  wait_retrace_start(m);
  const std::uint8_t low = m.in_byte(pc::Pit::kChannel0);
  const std::uint8_t high = m.in_byte(pc::Pit::kChannel0);
  // The counter ran down from 65,536, so the clocks elapsed are the reading negated at 16 bits: a
  // reading of 0xB000 gives 0x5000.
  const auto frame_period = static_cast<std::uint16_t>(-(low | (high << 8)));
  // 0xC0 clocks short of a frame makes the next interrupt fall before the retrace.
  period = static_cast<std::uint16_t>(frame_period - kRetraceLead);
  wait_retrace_end(m);
  load_timer_count(m, period);
  m.enable_interrupts();
}

void start_retrace_timer(Show& show) {
  pc::Extender& extender = show.machine.extender;
  show.shell.saved_timer_vector = extender.get_irq_vector(0);
  extender.set_irq_vector(0, pc::irq_handler<retrace_timer_handler>(show));
  // Calibration starts with interrupts off and turns them on when it ends; the enable after it
  // repeats that.
  show.machine.disable_interrupts();
  calibrate_retrace_timer(show);
  show.machine.enable_interrupts();
}

void relock_retrace_timer(pc::Machine& m, std::uint16_t& period) {
  // Came late (inside the retrace): pull back 7 clocks; else creep 1 closer.
  period = static_cast<std::uint16_t>(in_vertical_retrace(m) ? period - 7 : period + 1);
  wait_retrace_start(m);
  load_timer_count(m, period);
}

void retrace_timer_handler(Show& show) {
  pc::Machine& m = show.machine;
  ShellState& shell = show.shell;
  relock_retrace_timer(m, shell.retrace_period);
  ++shell.frame_count;
  ++shell.scene_clock;
  // The frame step runs inside the interrupt, before the PIC is acknowledged.
  if (shell.retrace_frame_step != nullptr) shell.retrace_frame_step(show);
  m.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
}

void give_back_timer(Show& show) {
  show.machine.extender.set_irq_vector(0, show.shell.saved_timer_vector);
  // 17,000 gives the 70.19 Hz tick.
  program_timer_square_wave(show.machine, kTickDivisor);
}
