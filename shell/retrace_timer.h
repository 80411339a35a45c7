// The retrace-locked timer: one IRQ0 just before every vertical retrace,
// re-locked each frame, with a per-frame step run at the retrace. Its state
// is in ShellState.
#pragma once

struct Show;

// Saves the IRQ0 vector, hooks retrace_timer_handler and calibrates.
void start_retrace_timer(Show& show);
// Measures one frame in timer clocks and starts the timer a little short of it.
void calibrate_retrace_timer(Show& show);
void retrace_timer_handler(Show& show);
// IRQ0 back to the saved vector, channel 0 back to 70.19 Hz.
void give_back_timer(Show& show);
