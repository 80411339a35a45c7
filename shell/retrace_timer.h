// The retrace-locked timer: one IRQ0 just before every vertical retrace,
// re-locked each frame, with a per-frame step run at the retrace.
#pragma once

#include <cstdint>

#include "platform/extender.h"

extern std::uint16_t retrace_period;
extern pc::IrqHandler saved_timer_vector;

// Called once per frame at the start of the retrace, inside the interrupt
// with interrupts disabled. The second scene points it at its palette step.
extern void (*retrace_frame_step)();

void start_retrace_timer();
void calibrate_retrace_timer();
void retrace_timer_handler();
// IRQ0 back to saved_timer_vector, channel 0 back to 70.19 Hz.
void give_back_timer();
