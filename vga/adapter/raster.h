// Turning one row of plane memory into RGB pixels.
#pragma once

#include <cstdint>

#include "vga/adapter/video_memory.h"

namespace pc {

// 256 colours: each character clock shows four pixels, one byte from each
// plane at the same address. `counter` is the CRTC address of the row's
// first character; `shift` scales it to a plane address.
void render_row_256(const VideoMemory& memory, std::uint32_t counter, int shift, int chars,
                    const std::uint32_t* lut, std::uint32_t* out);

// 16 colours: each character clock shows eight pixels, bit 7 leftmost, the
// four planes giving bits 0..3 of each pixel value.
void render_row_16(const VideoMemory& memory, std::uint32_t counter, int shift, int chars,
                   const std::uint32_t* lut16, std::uint32_t* out);

void fill_pixels(std::uint32_t* out, int count, std::uint32_t colour);

}  // namespace pc
