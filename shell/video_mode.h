// Video BIOS mode set through the real-mode video interrupt.
#pragma once

#include <cstdint>

#include "platform/machine.h"

inline constexpr std::uint16_t kTextMode = 0x03;
inline constexpr std::uint16_t kPlanarMode = 0x0D;  // 320 x 200, 16 colours
inline constexpr std::uint16_t kChunkyMode = 0x13;  // 320 x 200, 256 colours

// 0x13, 0x0D or 3: standard registers, default palette, cleared memory.
void set_video_mode(pc::Machine& m, std::uint16_t mode);

// Mode 0x0D, identity attribute palette, DAC colours 0..16 and the border
// black: the text pages' starting state.
void blank_screen(pc::Machine& m);
