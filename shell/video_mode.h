// Video BIOS mode set through the real-mode video interrupt.
#pragma once

#include <cstdint>

// 0x13, 0x0D or 3: standard registers, default palette, cleared memory.
void set_video_mode(std::uint16_t mode);
