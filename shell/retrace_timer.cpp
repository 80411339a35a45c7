#include "shell/retrace_timer.h"

#include "platform/io.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "shell/time_base.h"
#include "vga/registers.h"

std::uint16_t retrace_period = 0;
pc::IrqHandler saved_timer_vector = nullptr;

namespace {
void no_frame_step() {}

constexpr std::uint8_t kTimerControlOneShot = 0x30;  // channel 0, low/high byte, mode 0
constexpr std::uint16_t kRetraceLead = 0xC0;          // clocks before the retrace

void wait_retrace_end() {
  while (in_vertical_retrace()) pc::idle_until_event();
}

void wait_retrace_start() {
  while (!in_vertical_retrace()) pc::idle_until_event();
}

void load_timer_count(std::uint16_t count) {
  pc::out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(count));
  pc::out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(count >> 8));
}
}  // namespace

void (*retrace_frame_step)() = no_frame_step;

void calibrate_retrace_timer() {
  pc::out_byte(pc::Pit::kControl, kTimerControlOneShot);
  wait_retrace_end();
  wait_retrace_start();
  load_timer_count(0);
  wait_retrace_end();
  wait_retrace_start();
  const std::uint8_t low = pc::in_byte(pc::Pit::kChannel0);
  const std::uint8_t high = pc::in_byte(pc::Pit::kChannel0);
  const auto frame_period = static_cast<std::uint16_t>(-(low | (high << 8)));
  retrace_period = static_cast<std::uint16_t>(frame_period - kRetraceLead);
  wait_retrace_end();
  load_timer_count(retrace_period);
  pc::enable_interrupts();
}

void start_retrace_timer() {
  saved_timer_vector = pc::get_irq_vector(0);
  pc::set_irq_vector(0, retrace_timer_handler);
  pc::disable_interrupts();
  calibrate_retrace_timer();
  pc::enable_interrupts();
}

void retrace_timer_handler() {
  // Came late (inside the retrace): pull back 7 clocks; else creep 1 closer.
  if (in_vertical_retrace())
    retrace_period = static_cast<std::uint16_t>(retrace_period - 7);
  else
    retrace_period = static_cast<std::uint16_t>(retrace_period + 1);
  wait_retrace_start();
  load_timer_count(retrace_period);
  ++frame_count;
  ++scene_clock;
  retrace_frame_step();
  pc::out_byte(pc::PicPair::kPrimaryCommand, 0x20);
}

void give_back_timer() {
  pc::set_irq_vector(0, saved_timer_vector);
  program_timer_square_wave(kTickDivisor);
}
