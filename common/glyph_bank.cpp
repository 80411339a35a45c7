#include "common/glyph_bank.h"

std::uint8_t* GlyphBank = nullptr;
