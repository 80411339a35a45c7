// The fifth scene: the block picture uncovered band by band, then two cubes
// turning inside a window shown as strips of 26 earlier frames.
#pragma once

#include <cstdint>

#include "platform/machine.h"

struct Show;

inline constexpr std::uint32_t kCubeSongStart = 0x1061;
inline constexpr std::uint32_t kCubeSongEnd = 0x12FC;
inline constexpr std::uint32_t kCubeTicks = 0x2BC;  // 700
inline constexpr std::uint16_t kVanishFrames = 32;
inline constexpr int kRevealFrames = 74;
inline constexpr int kDelayStrips = 26;
inline constexpr int kStripRows = 6;

// DAC 16..45 dark blue, 46..109 a ramp from dark blue to bright green,
// 230..254 green.
void load_cube_palette(pc::Machine& m);
// 74 frames, each copying the rows the reveal uncovers from VirtualScreen
// to the screen right after the retrace begins.
void reveal_picture(Show& show);
// Strip k of the window from ring buffer (delay_index + k) mod 32.
void show_delay_strips(Show& show);
// Mode, palettes, picture, reveal and the ring, up to the wait for the song.
void twin_cube_set_up(Show& show);
// One frame of the main loop; true when the scene is over.
bool twin_cube_pass(Show& show);
void twin_cube_scene(Show& show);
