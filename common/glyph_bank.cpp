/*
 * Turns the 1-bit font into one byte per pixel, with each glyph stored column by column.
 */
#include "common/glyph_bank.h"

#include "common/font.h"

void expand_font(std::uint8_t* glyph_bank) {
  for (int g = 0; g < 256; ++g)
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 16; ++y) {
        const bool ink = x >= 1 && (FontBitmap[16 * g + y] >> (8 - x)) & 1;
        glyph_bank[128 * g + 16 * x + y] = ink ? kGlyphInk : 0;
      }
}
