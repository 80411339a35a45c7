// The expanded font: 128 bytes per character code, kept for the whole show.
#pragma once

#include <cstdint>

extern std::uint8_t* GlyphBank;

// Glyph ink as expand_font writes it.
inline constexpr std::uint8_t kGlyphInk = 0x72;

// Fills GlyphBank from FontBitmap: byte 128g + 16x + y is the pixel of
// column x and row y of character g, 0 or kGlyphInk. Column 0 is blank and
// column x = 1..7 takes bit 8 - x of the font row, so bit 0 is dropped.
void expand_font();
