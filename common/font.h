// The embedded bold 8 x 16 font: 256 characters of 16 rows, top row first,
// bit 7 the leftmost pixel. Made from assets/font/font.txt at build time.
#pragma once

#include <cstdint>

extern const std::uint8_t FontBitmap[4096];
