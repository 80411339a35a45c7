// Turning one row of plane memory into RGB pixels.
#pragma once

#include <array>
#include <cstdint>

#include "vga/adapter/video_memory.h"

namespace pc {

// 256 colours: each character clock shows four pixels, one byte from each
// plane at the same address. `counter` is the CRTC address of the row's
// first character; `shift` scales it to a plane address.
void render_row_256(const VideoMemory& memory, std::uint32_t counter, int shift, int chars,
                    const std::uint32_t* lut, std::uint32_t* out);

// The colours of two neighbouring 16-colour pixels, a then b, at index
// a | b << 4, so a row is drawn two pixels at a time.
using PixelPairs = std::array<std::uint64_t, 256>;
void make_pixel_pairs(const std::uint32_t* lut16, PixelPairs& pairs);

// 16 colours: each character clock shows eight pixels, bit 7 leftmost, the
// four planes giving bits 0..3 of each pixel value.
void render_row_16(const VideoMemory& memory, std::uint32_t counter, int shift, int chars, const PixelPairs& pairs,
                   std::uint32_t* out);

void fill_pixels(std::uint32_t* out, int count, std::uint32_t colour);

}  // namespace pc
