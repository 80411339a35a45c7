// The expanded font: 128 bytes per character code, kept for the whole show.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kGlyphBankBytes = 0x8000;

// Glyph ink as expand_font writes it.
inline constexpr std::uint8_t kGlyphInk = 0x72;

// Fills the 32 KB `glyph_bank` from FontBitmap: byte 128g + 16x + y is the
// pixel of column x and row y of character g, 0 or kGlyphInk. Column 0 is
// blank and column x = 1..7 takes bit 8 - x of the font row, so bit 0 is
// dropped.
void expand_font(std::uint8_t* glyph_bank);
