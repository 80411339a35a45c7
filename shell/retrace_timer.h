// The retrace-locked timer: one IRQ0 just before every vertical retrace,
// re-locked each frame, with a per-frame step run at the retrace. Its state
// is in ShellState.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct Show;

// Saves the IRQ0 vector, hooks retrace_timer_handler and calibrates.
void start_retrace_timer(Show& show);
// Measures one frame in timer clocks and starts the timer a little short of it.
void calibrate_retrace_timer(Show& show);
// The same for any copy of the timer that keeps its own `period`.
void calibrate_retrace_timer(pc::Machine& m, std::uint16_t& period);
// The handler's re-lock: nudges `period` (+1, or -7 when the retrace has
// already begun), waits for the retrace and restarts the count.
void relock_retrace_timer(pc::Machine& m, std::uint16_t& period);
void retrace_timer_handler(Show& show);
// IRQ0 back to the saved vector, channel 0 back to 70.19 Hz.
void give_back_timer(Show& show);
