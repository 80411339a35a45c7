// The expanded font: 128 bytes per character code, kept for the whole show.
#pragma once

#include <cstdint>

extern std::uint8_t* GlyphBank;
