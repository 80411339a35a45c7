// The 70 Hz tick and the keyboard handler. The tick counters themselves are
// in ShellState; programming the timer is in timer.h.
#pragma once

struct Show;

void tick_handler(Show& show);
void keyboard_handler(Show& show);

// IRQ0 to tick_handler and channel 0 to 70.19 Hz.
void install_tick_handler(Show& show);
// IRQ1 to keyboard_handler: from then on ESC ends the show.
void install_keyboard_handler(Show& show);
