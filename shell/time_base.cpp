#include "shell/time_base.h"

#include "platform/extender.h"
#include "platform/io.h"
#include "platform/keyboard.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "shell/show.h"

std::uint32_t frame_count = 0;
std::uint32_t scene_clock = 0;

namespace {
constexpr std::uint8_t kEndOfInterrupt = 0x20;
}

void tick_handler() {
  pc::out_byte(pc::PicPair::kPrimaryCommand, kEndOfInterrupt);
  pc::enable_interrupts();
  ++frame_count;
  ++scene_clock;
}

void keyboard_handler() {
  pc::enable_interrupts();
  pc::out_byte(pc::PicPair::kPrimaryCommand, kEndOfInterrupt);
  if (pc::in_byte(pc::Keyboard::kDataPort) == pc::Keyboard::kEscPress) {
    // Abandon whatever was interrupted: the exit path never returns here.
    exit_reason = ExitReason::esc;
    exit_show();
  }
}

void program_timer_square_wave(std::uint16_t divisor) {
  pc::out_byte(pc::Pit::kControl, kTimerControlSquareWave);
  pc::out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(divisor));
  pc::out_byte(pc::Pit::kChannel0, static_cast<std::uint8_t>(divisor >> 8));
}

void install_tick_handler() {
  pc::set_irq_vector(0, tick_handler);
  program_timer_square_wave(kTickDivisor);
}

void install_keyboard_handler() { pc::set_irq_vector(1, keyboard_handler); }
