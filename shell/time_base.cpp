/*
 * Installs the tick handler on IRQ0 at 70.19 Hz and the keyboard handler on IRQ1; ESC takes the
 * exit path from inside the interrupt.
 */
#include "shell/time_base.h"

#include "platform/keyboard.h"
#include "platform/pic.h"
#include "shell/exit.h"
#include "shell/show.h"
#include "shell/timer.h"

void tick_handler(Show& show) {
  // Acknowledging and re-enabling before counting lets the keyboard interrupt break in while the
  // counters are updated.
  show.machine.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
  show.machine.enable_interrupts();
  ++show.shell.frame_count;
  ++show.shell.scene_clock;
}

void keyboard_handler(Show& show) {
  pc::Machine& m = show.machine;
  m.enable_interrupts();
  m.out_byte(pc::PicPair::kPrimaryCommand, pc::PicPair::kEndOfInterrupt);
  // Reads the scan code. Keys other than an ESC press are acknowledged and ignored.
  if (m.in_byte(pc::Keyboard::kDataPort) == pc::Keyboard::kEscPress) {
    // Abandon whatever was interrupted: the exit path never returns here.
    show.shell.exit_reason = ExitReason::esc;
    exit_show(show);
  }
}

void install_tick_handler(Show& show) {
  show.machine.extender.set_irq_vector(0, pc::irq_handler<tick_handler>(show));
  // Sets the vector first, then the rate.
  program_timer_square_wave(show.machine, kTickDivisor);
}

void install_keyboard_handler(Show& show) {
  show.machine.extender.set_irq_vector(1, pc::irq_handler<keyboard_handler>(show));
}
