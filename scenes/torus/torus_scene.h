// The sixth scene: a lit torus flies in over the fifth scene's picture,
// spins, and the screen fades to black, on its own retrace-locked timer.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct Show;

inline constexpr std::uint32_t kTorusBackBufferBytes = 0x9E70;  // asked for; aligned up to 4
inline constexpr int kTorusWidth = 208;
inline constexpr int kTorusRows = 194;
inline constexpr int kTorusLeft = 56;
inline constexpr int kTorusTop = 3;
inline constexpr std::uint32_t kTorusSceneTicks = 0x604;  // 1540, then the fade
inline constexpr std::uint16_t kTorusFadeSteps = 64;

// The picture's window x 56..263, y 3..196 from the screen buffer into the
// frame buffer.
void restore_torus_background(const std::uint8_t* screen, std::uint8_t* back_buffer);
// DAC 16..79 a blue-grey ramp, 80..95 pale blue, 96..127 white.
void set_torus_palette(pc::Machine& m);

// Hooks torus_timer_handler on IRQ0 and locks it to the retrace.
void start_torus_timer(Show& show);
// One tick per frame at the retrace: torus_ticks and scene_clock, then
// frame_hook.
void torus_timer_handler(Show& show);
// Channel 0 back to 18.2 Hz and the replaced IRQ0 handler back.
void stop_torus_timer(Show& show);
// The fade, one step per tick: uploads the palette mixed at the previous
// step (steps 1..64), then mixes the next one.
void fade_out_step(Show& show);

// Buffers, background, palette, mesh and timer.
void torus_set_up(Show& show);
// One pass after a tick: show the last frame, draw the next, apply the
// elapsed ticks; true when the fade is over and the timer given back.
bool torus_pass(Show& show);
void torus_scene(Show& show);
