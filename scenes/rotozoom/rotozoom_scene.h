// The second scene: the mosaic turns, zooms and sways in a 256 x 200
// window while two glass balls hop over it, on the retrace-locked timer.
#pragma once

#include <cstdint>

struct Show;

inline constexpr std::uint32_t kFadePaletteBytes = 868;  // asked for; 768 used
inline constexpr std::uint16_t kFadeSteps = 127;
inline constexpr std::uint32_t kSceneTicks = 0x460;  // 1120
inline constexpr std::uint32_t kSceneSongPosition = 0x680;

// Per-frame step of the retrace-locked timer: uploads the palette mixed at
// the previous tick and mixes the next, k = fade_step / 2.
void fade_in_step(Show& show);
// Copies RotoBuffer into screen columns 32..287.
void show_roto_buffer(Show& show);
// One pass of the frame loop after a tick: show the last frame, run every
// elapsed tick's updates, draw the next frame.
void rotozoom_pass(Show& show);
// At least 1120 ticks and the song at 0x680 (at once without music).
bool rotozoom_finished(Show& show);
void rotozoom_scene(Show& show);
