// Palette mixing and upload to the DAC. A palette is 3 bytes per colour
// (red, green, blue, 6 bits each); a weight k runs 0..64 (64 = all of the
// first operand).
#pragma once

#include <cstdint>

#include "platform/machine.h"

// destination[i] = ((a[i] * k) >> 6) + ((b[i] * (64 - k)) >> 6) for the 3n
// bytes, each product truncated on its own (two passes over destination).
void mix_palette(std::uint8_t* destination, const std::uint8_t* a, const std::uint8_t* b, int n, int k);
// As mix_palette with b the single colour q repeated.
void mix_palette_colour(std::uint8_t* destination, const std::uint8_t* a, const std::uint8_t* q, int n, int k);
// As mix_palette with a the single colour q repeated.
void mix_colour_palette(std::uint8_t* destination, const std::uint8_t* q, const std::uint8_t* b, int n, int k);

// n colours from `source` into the DAC from index `first` on.
void set_palette(pc::Machine& m, int first, int n, const std::uint8_t* source);
void set_colour(pc::Machine& m, int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// All 256 DAC colours black.
void black_palette(pc::Machine& m);
// DAC colours 0..n-1 read back into `destination` (3n bytes).
void read_palette(pc::Machine& m, std::uint8_t* destination, int n = 256);
